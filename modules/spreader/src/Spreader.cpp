// The module Spreader: its effects in their registration order.
#include "SpreadEffects.h"
#include "kivo/framework/Module.h"

namespace kivo {

void registerEffects() {
    registerEffect(SpreadBlack::kName, createEffect<SpreadBlack>);
    registerEffect(SpreadWhite::kName, createEffect<SpreadWhite>);
}

}  // namespace kivo
