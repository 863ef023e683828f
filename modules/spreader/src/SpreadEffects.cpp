#include "SpreadEffects.h"

#include "SpreadPanels.h"
#include "kivo/separable/PreviewRadius.h"

namespace kivo {

SpreadEffect::SpreadEffect(const char* effectName, int16_t templateId, int32_t flags, Extremum extremum)
    : ParameterPanelEffect(effectName, templateId, flags), extremum_(extremum) {
    controls.numeric = {
        {&radius, radiusMinimum, radiusMaximum, kRadiusTrackbar, kRadiusEdit, kRadiusUpDown, SliderMapping::linear}};
}

bool SpreadEffect::loadSettings() {
    radius = static_cast<int32_t>(readInt());
    return true;
}

bool SpreadEffect::saveSettings() {
    writeInt(static_cast<uint32_t>(radius), true);
    return true;
}

int16_t SpreadEffect::process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                              const PreviewInfo* previewInfo, int32_t) {
    const int32_t r = previewRadius(radius, preview, previewInfo);
    return spreadImage(record, *source, *destination, r, extremum_);
}

SpreadWhite::SpreadWhite(int32_t, int32_t, int32_t flags) : SpreadEffect(kName, kDialogId, flags, Extremum::maximum) {}

SpreadBlack::SpreadBlack(int32_t, int32_t, int32_t flags) : SpreadEffect(kName, kDialogId, flags, Extremum::minimum) {}

}  // namespace kivo
