// "Directional Blur": separate amounts along rows (Horizontal)
// and along columns (Vertical), each picking its own kernel.
#pragma once

#include <array>

#include "SmoothingPanels.h"
#include "kivo/framework/ParameterPanelEffect.h"

namespace kivo {

// One pair of bounds for both radii.
inline constexpr std::array<ParameterDescription, 2> kDirectionalBlurParameters = {{
    {.name = "horizontalRadius", .meaning = "blur radius along rows: the kernel reaches radius / 4 pixels each side, so radii step by 4", .codec = ParameterCodec::number, .lower = 0,
     .upper = 100, .control = ParameterControl::slider, .mapping = SliderMapping::linear, .trackbar = kRadiusTrackbar,
     .edit = kRadiusEdit, .upDown = kRadiusUpDown},
    {.name = "verticalRadius", .meaning = "blur radius along columns: the kernel reaches radius / 4 pixels each side, so radii step by 4", .codec = ParameterCodec::number, .lower = 0,
     .upper = 100, .control = ParameterControl::slider, .mapping = SliderMapping::linear,
     .trackbar = kVerticalTrackbar, .edit = kVerticalEdit, .upDown = kVerticalUpDown},
}};
inline constexpr EffectDescription kDirectionalBlur =
    describeEffect("Directional Blur", 115, kDirectionalBlurParameters);

class DirectionalBlur final : public ParameterPanelEffect {
public:
    DirectionalBlur(int32_t width, int32_t height, int32_t flags);

    // A preview scales both radii at every scale, so a magnified preview gets
    // a proportionally longer kernel.
    int16_t process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                    const PreviewInfo* previewInfo, int32_t reserved) override;

    int32_t horizontalRadius;
    int32_t verticalRadius;
};

}  // namespace kivo
