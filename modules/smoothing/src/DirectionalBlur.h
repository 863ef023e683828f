// "Directional Blur": separate amounts along rows (Horizontal)
// and along columns (Vertical), each picking its own kernel.
#pragma once

#include "kivo/framework/ParameterPanelEffect.h"

namespace kivo {

class DirectionalBlur final : public ParameterPanelEffect {
public:
    static constexpr const char* kName = "Directional Blur";
    static constexpr int16_t kDialogId = 115;

    DirectionalBlur(int32_t width, int32_t height, int32_t flags);

    // Settings text: horizontalRadius, verticalRadius.
    bool loadSettings() override;
    bool saveSettings() override;
    // A preview scales both radii at every scale, so a magnified preview gets
    // a proportionally longer kernel.
    int16_t process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                    const PreviewInfo* previewInfo, int32_t reserved) override;

    int32_t horizontalRadius = 0;
    int32_t verticalRadius = 0;
    // One pair of bounds for both radii.
    int32_t radiusMinimum = 0;
    int32_t radiusMaximum = 100;
};

}  // namespace kivo
