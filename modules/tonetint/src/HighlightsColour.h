// Highlights Colour: small details more saturated than their surroundings,
// shown in their own colours on white. A working copy of the image is
// turned into hue, saturation and value planes; its saturation is sieved up
// to the small and the large area, the positive part of the difference
// times the gain becomes a strength per pixel, and the image is painted from
// it: white where the strength is below the threshold, the source colour
// faded toward white by the strength elsewhere.
#pragma once

#include "kivo/framework/ParameterControls.h"
#include "kivo/sieve/AreaPairPanel.h"
#include "kivo/sieve/ToneEffect.h"

namespace kivo::tonetint {

// "Filter type": item 0 "Mid-tones" ('m'), item 1 "White" ('o').
inline constexpr KindTable kHighlightsColourKinds{"moc", "moc"};

// The panel's own controls beside the area pair's.
enum HighlightsColourControl : int32_t {
    kLockSlidersCheckBox = 1027,
    kThresholdGroup = 1034,
    kThresholdTrackbar = 1020,
    kThresholdEdit = 1024,
    kGainGroup = 1035,
    kGainTrackbar = 1021,
    kGainEdit = 1026,
};
// The tone parameters, then threshold and gain, their thumbs at the value itself.
inline constexpr auto kToneParameters = sieve::toneParameters(sieve::kKindBoth, "m=mid-tones, o=white");
inline constexpr std::array<ParameterDescription, kToneParameters.size() + 2> kHighlightsColourParameters = {
    kToneParameters[0], kToneParameters[1], kToneParameters[2], kToneParameters[3], kToneParameters[4],
    {.name = "threshold", .meaning = "percent of full strength below which a pixel turns white",
     .codec = ParameterCodec::number, .lower = 0, .upper = 100, .defaultValue = 1,
     .control = ParameterControl::slider, .mapping = SliderMapping::exact, .trackbar = kThresholdTrackbar,
     .edit = kThresholdEdit, .upDown = -1},
    {.name = "gain", .meaning = "strength per unit of saturation above the surroundings",
     .codec = ParameterCodec::number, .lower = 1, .upper = 100, .defaultValue = 10,
     .control = ParameterControl::slider, .mapping = SliderMapping::exact, .trackbar = kGainTrackbar,
     .edit = kGainEdit, .upDown = -1},
};
inline constexpr EffectDescription kHighlightsColour =
    describeEffect("Highlights Colour", 117, kHighlightsColourParameters);

class HighlightsColour : public sieve::ToneEffect {
public:
    HighlightsColour(int32_t width, int32_t height, int32_t flags);

    int16_t process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                    const PreviewInfo* previewInfo, int32_t reserved) override;
    int initPanel(ui::WindowHandle panelWindow, ui::WParam wParam, ui::LParam lParam) override;
    int onCommand(ui::WParam wParam, ui::LParam lParam) override;
    int onNotify(ui::WParam wParam, ui::NotifyHeader* notification) override;
    int onHScroll(ui::WParam wParam, ui::WindowHandle trackbar) override;

    int32_t threshold;
    int32_t gain;

private:
    sieve::AreaPairPanel areaPair_;
    // Threshold and gain, their thumbs at the value itself.
    ParameterPanel strength_;
};

}  // namespace kivo::tonetint
