// The module Tonemono registers Highlights White, then Lowlights Black.
#include "MonoToneEffect.h"
#include "kivo/framework/Module.h"

namespace kivo {

void registerEffects() {
    registerEffect(tonemono::kHighlightsWhite, &createEffect<tonemono::HighlightsWhite>);
    registerEffect(tonemono::kLowlightsBlack, &createEffect<tonemono::LowlightsBlack>);
}

}  // namespace kivo
