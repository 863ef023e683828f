// The module Smoothing: its effects in their registration order.
#include "DirectionalBlur.h"
#include "GaussianBlur.h"
#include "kivo/framework/Module.h"

namespace kivo {

void registerEffects() {
    registerEffect(kDirectionalBlur, createEffect<DirectionalBlur>);
    registerEffect(kGaussianBlur, createEffect<GaussianBlur>);
}

}  // namespace kivo
