// The module Radial: effects that change an image more and more from its
// centre towards its edges, ring by ring of the radial weight.
#pragma once

#include "kivo/framework/ImageHelpers.h"
#include "kivo/sieve/SimplifierPanel.h"

namespace kivo::radial {

inline constexpr auto kRadialSimplifierParameters = sieve::simplifierParameters(sieve::kModeSinglePass);
inline constexpr EffectDescription kRadialSimplifier =
    describeEffect("Radial Simplifier", 118, kRadialSimplifierParameters);
inline constexpr EffectDescription kRadialScreen{"Radial Screen", 119, 0, nullptr};
inline constexpr EffectDescription kRadialBlur{"Radial Blur", 101, 0, nullptr};

// The ring mask M and the work copy S of a source, M holding the radial weight.
struct RingCopies {
    WorkingCopy mask;
    WorkingCopy work;
    int16_t make(const FilterRecord* record, const PixelMap& source, bool preview, const PreviewInfo* previewInfo);
};

// The sieve with areas growing ring by ring: ring i shows the work copy
// after i sieves at i eighths of the area (the full area is never used).
class RadialSimplifier : public sieve::SimplifierPanelEffect {
public:
    RadialSimplifier(int32_t width, int32_t height, int32_t flags)
        : SimplifierPanelEffect(kRadialSimplifier, width, height, flags, sieve::kOneAreaCaptions) {}
    int16_t process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                    const PreviewInfo* previewInfo, int32_t reserved) override;
};

// Fades towards white at the edges: every plane becomes at least 255 − weight.
class RadialScreen : public Effect {
public:
    RadialScreen(int32_t, int32_t, int32_t flags) : Effect(kRadialScreen, flags) {}
    int16_t process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                    const PreviewInfo* previewInfo, int32_t reserved) override;
};

// Ring i shows the work copy blurred i times.
class RadialBlur : public Effect {
public:
    RadialBlur(int32_t, int32_t, int32_t flags) : Effect(kRadialBlur, flags) {}
    int16_t process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                    const PreviewInfo* previewInfo, int32_t reserved) override;
};

// One blur pass over the interior pixels of every colour plane of image, in
// place through a copy; the border keeps its values. The final render uses a
// five-point cross (centre 0.5, edge neighbours 0.125), the preview a 3 × 3
// kernel (centre and edge neighbours 0.14, corners 0.075). Reports progress
// (row, rows − 2) after each row. Answers 0 or the copy's allocation error.
int16_t blurPass(const FilterRecord* record, const PixelMap& image, bool preview);

}  // namespace kivo::radial
