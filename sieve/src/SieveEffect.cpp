#include "kivo/sieve/SieveEffect.h"

namespace kivo::sieve {

SieveEffect::SieveEffect(const EffectDescription& description, int32_t width, int32_t height, int32_t flags)
    : Effect(description, flags), maxArea(width * height) {
    bindParameters({mode, kind, smallKind, area, smallArea}, maxArea);
}

SieveEffect::Areas SieveEffect::areasForRun(bool preview, const PreviewInfo* previewInfo) const {
    if (!preview || !previewInfo) return {area, smallArea};
    return {areaForPreview(area, previewInfo->scale), areaForPreview(smallArea, previewInfo->scale)};
}

}  // namespace kivo::sieve
