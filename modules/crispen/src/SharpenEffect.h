// "Unsharp Mask": sharpens by pushing every colour byte away from a blurred
// version of itself, by a contrast factor, where the difference reaches the
// threshold. The kernel length grows by 2 for every 2 units of radius.
#pragma once

#include <array>

#include "SharpenPanel.h"
#include "kivo/framework/ParameterPanelEffect.h"

namespace kivo {

// Every thumb position is a value: the thumbs stand at the value itself.
inline constexpr std::array<ParameterDescription, 3> kUnsharpMaskParameters = {{
    {.name = "contrast", .meaning = "sharpening factor", .codec = ParameterCodec::number, .lower = 1, .upper = 10,
     .defaultValue = 1, .control = ParameterControl::slider, .mapping = SliderMapping::exact,
     .trackbar = kContrastTrackbar, .edit = kContrastEdit, .upDown = kContrastUpDown},
    {.name = "radius", .meaning = "blur radius: the kernel reaches radius / 2 pixels each side, so radii step by 2", .codec = ParameterCodec::number, .lower = 0, .upper = 10,
     .control = ParameterControl::slider, .mapping = SliderMapping::exact, .trackbar = kRadiusTrackbar,
     .edit = kRadiusEdit, .upDown = kRadiusUpDown},
    {.name = "threshold", .meaning = "smallest difference that is sharpened", .codec = ParameterCodec::number,
     .lower = 1, .upper = 100, .defaultValue = 1, .control = ParameterControl::slider,
     .mapping = SliderMapping::exact, .trackbar = kThresholdTrackbar, .edit = kThresholdEdit,
     .upDown = kThresholdUpDown},
}};
inline constexpr EffectDescription kUnsharpMask = describeEffect("Unsharp Mask", 118, kUnsharpMaskParameters);

class SharpenEffect final : public ParameterPanelEffect {
public:
    SharpenEffect(int32_t width, int32_t height, int32_t flags);

    // A preview below 100 % scales the radius down (contrast and threshold
    // never); at 100 % and above it stays.
    int16_t process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                    const PreviewInfo* previewInfo, int32_t reserved) override;

    int32_t contrast;
    int32_t radius;
    int32_t threshold;
};

}  // namespace kivo
