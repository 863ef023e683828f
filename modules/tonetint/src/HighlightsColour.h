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

inline constexpr int16_t kHighlightsColourTemplate = 117;
inline constexpr int32_t kDefaultThreshold = 1;  // percent of full strength
inline constexpr int32_t kDefaultGain = 10;

// "Filter type": item 0 "Mid-tones" ('m'), item 1 "White" ('o').
inline constexpr sieve::KindTable kHighlightsColourKinds{"moc", "moc"};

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
// The trackbars' ranges.
inline constexpr int32_t kThresholdMinimum = 0, kThresholdMaximum = 100;
inline constexpr int32_t kGainMinimum = 1, kGainMaximum = 100;

class HighlightsColour : public sieve::ToneEffect {
public:
    HighlightsColour(int32_t width, int32_t height, int32_t flags);

    bool loadSettings() override;
    bool saveSettings() override;
    int16_t process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                    const PreviewInfo* previewInfo, int32_t reserved) override;
    int initPanel(ui::WindowHandle panelWindow, ui::WParam wParam, ui::LParam lParam) override;
    int onCommand(ui::WParam wParam, ui::LParam lParam) override;
    int onNotify(ui::WParam wParam, ui::NotifyHeader* notification) override;
    int onHScroll(ui::WParam wParam, ui::WindowHandle trackbar) override;

    int32_t threshold = kDefaultThreshold;
    int32_t gain = kDefaultGain;

private:
    sieve::AreaPairPanel areaPair_;
    // Threshold and gain, their thumbs at the value itself.
    ParameterPanel strength_;
};

}  // namespace kivo::tonetint
