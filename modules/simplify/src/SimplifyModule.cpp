// The module Simplify registers Simplifier Two, then Simplifier One.
#include "Simplifier.h"
#include "kivo/framework/Module.h"

namespace kivo {

void registerEffects() {
    registerEffect("Simplifier Two", &createEffect<simplify::SimplifierTwo>);
    registerEffect("Simplifier One", &createEffect<simplify::SimplifierOne>);
}

}  // namespace kivo
