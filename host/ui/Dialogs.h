// The filter's dialogs as the run sees them.
#pragma once

#include "entry/FilterGlobals.h"

namespace kivo::filter {

// Runs the main dialog modally. The outcome is in *context.result: 0 when the
// Stack is to be applied, else -128 or the host's error.
void runMainDialog(CallContext& context);

// Shows the about box modally, owned by the host window.
void runAboutBox();

}  // namespace kivo::filter
