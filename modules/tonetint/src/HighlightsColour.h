// Highlights Colour: small details more saturated than their surroundings,
// shown in their own colours on white. A working copy of the image is
// turned into hue, saturation and value planes; its saturation is sieved up
// to the small and the large area, the positive part of the difference
// times the gain becomes a strength per pixel, and the image is painted from
// it: white where the strength is below the threshold, the source colour
// faded toward white by the strength elsewhere.
#pragma once

#include "kivo/sieve/ToneEffect.h"

namespace kivo::tonetint {

inline constexpr int16_t kHighlightsColourTemplate = 117;
inline constexpr int32_t kDefaultThreshold = 1;  // percent of full strength
inline constexpr int32_t kDefaultGain = 10;

// "Filter type": item 0 "Mid-tones" ('m'), item 1 "White" ('o').
inline constexpr sieve::KindTable kHighlightsColourKinds{"moc", "moc"};

class HighlightsColour : public sieve::ToneEffect {
public:
    HighlightsColour(int32_t width, int32_t height, int32_t flags);

    bool loadSettings() override;
    bool saveSettings() override;
    int16_t process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                    const PreviewInfo* previewInfo, int32_t reserved) override;

    int32_t threshold = kDefaultThreshold;
    int32_t gain = kDefaultGain;
};

}  // namespace kivo::tonetint
