// Simplifier Three: detail kept in the subject area near the centre
// ("Inner"), simplified more around it ("Middle") and most towards the edges
// ("Outer"). The zones follow regions of similar brightness that reach into
// central boxes; "Regions" shows them in the preview.
#pragma once

#include <cstdint>

#include "kivo/framework/ParameterPanelEffect.h"

namespace kivo::banded {

inline constexpr int16_t kSimplifierThreeTemplate = 119;
inline constexpr uint8_t kDefaultSensitivity = 4;
// The default areas as shares of the filter area.
inline constexpr double kInnerShare = 0.0001;
inline constexpr double kMiddleShare = 0.001;
inline constexpr double kOuterShare = 0.01;

class SimplifierThree : public ParameterPanelEffect {
public:
    SimplifierThree(int32_t width, int32_t height, int32_t flags);

    bool loadSettings() override;
    bool saveSettings() override;
    // The final image never shows the zone colours; the preview scales the
    // three areas by the square of the preview scale for this call.
    int16_t process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                    const PreviewInfo* previewInfo, int32_t reserved) override;
    int initPanel(ui::WindowHandle panelWindow, ui::WParam wParam, ui::LParam lParam) override;
    int onCommand(ui::WParam wParam, ui::LParam lParam) override;

    // Settings, in their order; mode is kept for the settings text only.
    uint8_t mode = 'l';
    uint8_t sensitivity = kDefaultSensitivity;
    int32_t innerArea;
    int32_t middleArea;
    int32_t outerArea;
    // Not saved.
    int32_t maxArea;
    int32_t showRegions = 0;
};

}  // namespace kivo::banded
