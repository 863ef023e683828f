// The module Banded registers Simplifier Three.
#include "SimplifierThree.h"
#include "kivo/framework/Module.h"

namespace kivo {

void registerEffects() { registerEffect(banded::kSimplifierThree, &createEffect<banded::SimplifierThree>); }

}  // namespace kivo
