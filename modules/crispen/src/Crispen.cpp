// The module Crispen: its one effect.
#include "SharpenEffect.h"
#include "kivo/framework/Module.h"

namespace kivo {

void registerEffects() { registerEffect(kUnsharpMask, createEffect<SharpenEffect>); }

}  // namespace kivo
