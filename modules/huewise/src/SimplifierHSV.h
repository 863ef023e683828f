// Simplifier HSV: Simplifier Two in hue–saturation–value space. The first
// three planes are converted to HSV, sieved, and converted back; sieving the
// value keeps hue edges, sieving hue and saturation flattens colour blotches.
#pragma once

#include "kivo/sieve/Sieve.h"
#include "kivo/sieve/SimplifierPanel.h"

namespace kivo::huewise {

inline constexpr auto kSimplifierHsvParameters = sieve::simplifierParameters(sieve::kModeSmallBack);
inline constexpr EffectDescription kSimplifierHsv = describeEffect("Simplifier HSV", 117, kSimplifierHsvParameters);

// simplifyImage in HSV: the round trip runs whatever the sieve answers (so
// even when it changes nothing). Images with fewer than three colour planes
// have no hue or saturation: their planes are sieved as they are.
int16_t simplifyHSV(const PixelMap& source, const PixelMap& destination, const sieve::SieveSettings& settings,
                    const RunHost& host);

class SimplifierHSV : public sieve::SimplifierPanelEffect {
public:
    SimplifierHSV(int32_t width, int32_t height, int32_t flags)
        : SimplifierPanelEffect(kSimplifierHsv, width, height, flags, sieve::kTwoAreaCaptions) {}

    int16_t process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                    const PreviewInfo* previewInfo, int32_t reserved) override;
};

}  // namespace kivo::huewise
