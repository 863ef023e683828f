// Simplifier One and Simplifier Two: one effect class, two defaults and two
// panels. Both remove details up to `area` pixels; Simplifier Two starts in
// mode 's', which puts the details below `smallArea` back.
#pragma once

#include "kivo/sieve/SimplifierPanel.h"

namespace kivo::simplify {

inline constexpr auto kSimplifierOneParameters = sieve::simplifierParameters(sieve::kModeSinglePass);
inline constexpr auto kSimplifierTwoParameters = sieve::simplifierParameters(sieve::kModeSmallBack);
inline constexpr EffectDescription kSimplifierOne = describeEffect("Simplifier One", 118, kSimplifierOneParameters);
inline constexpr EffectDescription kSimplifierTwo = describeEffect("Simplifier Two", 117, kSimplifierTwoParameters);
// Below this main area the final image (or the preview) is left unchanged.
inline constexpr int32_t kSmallestArea = 2;

class Simplifier : public sieve::SimplifierPanelEffect {
public:
    int16_t process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                    const PreviewInfo* previewInfo, int32_t reserved) override;

protected:
    using SimplifierPanelEffect::SimplifierPanelEffect;
};

class SimplifierOne : public Simplifier {
public:
    SimplifierOne(int32_t width, int32_t height, int32_t flags)
        : Simplifier(kSimplifierOne, width, height, flags, sieve::kOneAreaCaptions) {}
};

class SimplifierTwo : public Simplifier {
public:
    SimplifierTwo(int32_t width, int32_t height, int32_t flags)
        : Simplifier(kSimplifierTwo, width, height, flags, sieve::kTwoAreaCaptions) {}
};

}  // namespace kivo::simplify
