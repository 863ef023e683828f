/*
 * Puts both spread effects behind one process: it first adapts the radius to the preview scale,
 * then hands it to spreadImage with the extremum chosen at construction. The subclasses differ
 * only in their description and extremum.
 */
#include "SpreadEffects.h"

#include "kivo/separable/PreviewRadius.h"

namespace kivo {

SpreadEffect::SpreadEffect(const EffectDescription& description, int32_t flags, Extremum extremum)
    : RadiusEffect(description, flags), extremum_(extremum) {}

int16_t SpreadEffect::process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                              const PreviewInfo* previewInfo, int32_t) {
    const int32_t r = previewRadius(radius, preview, previewInfo);
    return spreadImage(record, *source, *destination, r, extremum_);
}

SpreadWhite::SpreadWhite(int32_t, int32_t, int32_t flags) : SpreadEffect(kSpreadWhite, flags, Extremum::maximum) {}

SpreadBlack::SpreadBlack(int32_t, int32_t, int32_t flags) : SpreadEffect(kSpreadBlack, flags, Extremum::minimum) {}

}  // namespace kivo
