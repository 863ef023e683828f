// The module Radial registers Radial Simplifier, Radial Screen, Radial Blur.
#include "RadialEffects.h"
#include "kivo/framework/Module.h"

namespace kivo {

void registerEffects() {
    registerEffect("Radial Simplifier", &createEffect<radial::RadialSimplifier>);
    registerEffect("Radial Screen", &createEffect<radial::RadialScreen>);
    registerEffect("Radial Blur", &createEffect<radial::RadialBlur>);
}

}  // namespace kivo
