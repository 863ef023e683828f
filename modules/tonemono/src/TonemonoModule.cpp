// The module Tonemono registers Highlights White, then Lowlights Black.
#include "MonoToneEffect.h"
#include "kivo/framework/Module.h"

namespace kivo {

void registerEffects() {
    registerEffect("Highlights White", &createEffect<tonemono::HighlightsWhite>);
    registerEffect("Lowlights Black", &createEffect<tonemono::LowlightsBlack>);
}

}  // namespace kivo
