#include "kivo/separable/RadiusEffect.h"

namespace kivo {

RadiusEffect::RadiusEffect(const char* effectName, int16_t templateId, int32_t flags, RadiusRow row)
    : ParameterPanelEffect(effectName, templateId, flags) {
    controls.numeric = {
        {&radius, radiusMinimum, radiusMaximum, row.trackbar, row.edit, row.upDown, SliderMapping::linear}};
}

bool RadiusEffect::loadSettings() {
    radius = static_cast<int32_t>(readInt());
    return true;
}

bool RadiusEffect::saveSettings() {
    writeInt(static_cast<uint32_t>(radius), true);
    return true;
}

}  // namespace kivo
