// The module Simplify registers Simplifier Two, then Simplifier One.
#include "Simplifier.h"
#include "kivo/framework/Module.h"

namespace kivo {

void registerEffects() {
    registerEffect(simplify::kSimplifierTwo, &createEffect<simplify::SimplifierTwo>);
    registerEffect(simplify::kSimplifierOne, &createEffect<simplify::SimplifierOne>);
}

}  // namespace kivo
