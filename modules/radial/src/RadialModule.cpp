// The module Radial registers Radial Simplifier, Radial Screen, Radial Blur.
#include "RadialEffects.h"
#include "kivo/framework/Module.h"

namespace kivo {

void registerEffects() {
    registerEffect(radial::kRadialSimplifier, &createEffect<radial::RadialSimplifier>);
    registerEffect(radial::kRadialScreen, &createEffect<radial::RadialScreen>);
    registerEffect(radial::kRadialBlur, &createEffect<radial::RadialBlur>);
}

}  // namespace kivo
