/*
 * Binds five parameters with the image's pixel count as maxArea, then hands each run its settings:
 * the stored areas, or for a preview with info both areas rescaled.
 */
#include "kivo/sieve/SieveEffect.h"

namespace kivo::sieve {

SieveEffect::SieveEffect(const EffectDescription& description, int32_t width, int32_t height, int32_t flags)
    : Effect(description, flags), maxArea(width * height) {
    bindParameters({mode, kind, smallKind, area, smallArea}, maxArea);
}

SieveSettings SieveEffect::settingsForRun(bool preview, const PreviewInfo* previewInfo) const {
    if (!preview || !previewInfo) return settingsWith(area, smallArea);
    return settingsWith(areaForPreview(area, previewInfo->scale), areaForPreview(smallArea, previewInfo->scale));
}

}  // namespace kivo::sieve
