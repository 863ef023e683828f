// The module Spreader: its effects in their registration order.
#include "SpreadEffects.h"
#include "kivo/framework/Module.h"

namespace kivo {

void registerEffects() {
    registerEffect(kSpreadBlack, createEffect<SpreadBlack>);
    registerEffect(kSpreadWhite, createEffect<SpreadWhite>);
}

}  // namespace kivo
