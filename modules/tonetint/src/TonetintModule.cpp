// The module Tonetint registers Highlights Colour.
#include "HighlightsColour.h"
#include "kivo/framework/Module.h"

namespace kivo {

void registerEffects() { registerEffect("Highlights Colour", &createEffect<tonetint::HighlightsColour>); }

}  // namespace kivo
