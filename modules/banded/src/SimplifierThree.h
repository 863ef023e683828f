// Simplifier Three: detail kept in the subject area near the centre
// ("Inner"), simplified more around it ("Middle") and most towards the edges
// ("Outer"). The bands follow regions of similar brightness that reach into
// central boxes; "Regions" shows them in the preview.
#pragma once

#include <array>
#include <cstdint>

#include "SimplifierThreePanel.h"
#include "kivo/framework/ParameterPanelEffect.h"

namespace kivo::banded {

// The default areas are shares of the filter area; mode is kept for the
// settings text only.
inline constexpr std::array<ParameterDescription, 5> kSimplifierThreeParameters = {{
    {.name = "mode", .meaning = "kept for the settings text", .codec = ParameterCodec::byte, .letters = "l=kept",
     .defaultValue = 'l', .control = ParameterControl::none},
    {.name = "sensitivity", .meaning = "how closely the bands follow brightness, 2 (Low) to 6 (High)",
     .codec = ParameterCodec::byte, .lower = 2, .upper = 6, .defaultValue = 4, .control = ParameterControl::itemCombo,
     .combo = kSensitivityCombo},
    {.name = "innerArea", .meaning = "largest detail removed near the centre, in pixels",
     .codec = ParameterCodec::number, .upper = resources::kFilterAreaBound, .defaultShare = 0.0001,
     .control = ParameterControl::slider, .mapping = SliderMapping::area, .trackbar = kInnerTrackbar,
     .edit = kInnerEdit, .upDown = kInnerUpDown},
    {.name = "middleArea", .meaning = "largest detail removed around the centre, in pixels",
     .codec = ParameterCodec::number, .upper = resources::kFilterAreaBound, .defaultShare = 0.001,
     .control = ParameterControl::slider, .mapping = SliderMapping::area, .trackbar = kMiddleTrackbar,
     .edit = kMiddleEdit, .upDown = kMiddleUpDown},
    {.name = "outerArea", .meaning = "largest detail removed towards the edges, in pixels",
     .codec = ParameterCodec::number, .upper = resources::kFilterAreaBound, .defaultShare = 0.01,
     .control = ParameterControl::slider, .mapping = SliderMapping::area, .trackbar = kOuterTrackbar,
     .edit = kOuterEdit, .upDown = kOuterUpDown},
}};
inline constexpr EffectDescription kSimplifierThree =
    describeEffect("Simplifier Three", 119, kSimplifierThreeParameters);

class SimplifierThree : public ParameterPanelEffect {
public:
    SimplifierThree(int32_t width, int32_t height, int32_t flags);

    // The final image never shows the band colours; the preview scales the
    // three areas by the square of the preview scale for this call.
    int16_t process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                    const PreviewInfo* previewInfo, int32_t reserved) override;
    int initPanel(ui::WindowHandle panelWindow, ui::WParam wParam, ui::LParam lParam) override;
    int onCommand(ui::WParam wParam, ui::LParam lParam) override;

    // Settings, in their order.
    uint8_t mode;
    uint8_t sensitivity;
    int32_t innerArea;
    int32_t middleArea;
    int32_t outerArea;
    // Not saved.
    int32_t maxArea;
    int32_t showRegions = 0;
};

}  // namespace kivo::banded
