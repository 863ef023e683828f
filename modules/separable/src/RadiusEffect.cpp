/*
 * Registers one radius as the effect's parameter, then binds the described controls to that list.
 */
#include "kivo/separable/RadiusEffect.h"

namespace kivo {

RadiusEffect::RadiusEffect(const EffectDescription& description, int32_t flags)
    : ParameterPanelEffect(description, flags) {
    bindParameters({radius}, 0);
    bindDescribedControls(controls, parameters());
}

}  // namespace kivo
