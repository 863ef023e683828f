// The module Tonetint registers Highlights Colour.
#include "HighlightsColour.h"
#include "kivo/framework/Module.h"

namespace kivo {

void registerEffects() { registerEffect(tonetint::kHighlightsColour, &createEffect<tonetint::HighlightsColour>); }

}  // namespace kivo
