// "Unsharp Mask": sharpens by pushing every colour byte away from a blurred
// version of itself, by a contrast factor, where the difference reaches the
// threshold. The kernel length grows by 2 for every 2 units of radius.
#pragma once

#include "kivo/framework/ParameterPanelEffect.h"

namespace kivo {

class SharpenEffect final : public ParameterPanelEffect {
public:
    static constexpr const char* kName = "Unsharp Mask";
    static constexpr int16_t kDialogId = 118;

    SharpenEffect(int32_t width, int32_t height, int32_t flags);

    // Settings text: contrast, radius, threshold.
    bool loadSettings() override;
    bool saveSettings() override;
    // A preview below 100 % scales the radius down (contrast and threshold
    // never); at 100 % and above it stays.
    int16_t process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                    const PreviewInfo* previewInfo, int32_t reserved) override;

    int32_t radius = 0;
    int32_t radiusMinimum = 0;
    int32_t radiusMaximum = 10;
    int32_t contrastMinimum = 1;
    int32_t contrastMaximum = 10;
    int32_t contrast = 1;
    int32_t thresholdMinimum = 1;
    int32_t thresholdMaximum = 100;
    int32_t threshold = 1;
};

}  // namespace kivo
