// The module Huewise registers Simplifier HSV.
#include "SimplifierHSV.h"
#include "kivo/framework/Module.h"

namespace kivo {

void registerEffects() { registerEffect(huewise::kSimplifierHsv, &createEffect<huewise::SimplifierHSV>); }

}  // namespace kivo
