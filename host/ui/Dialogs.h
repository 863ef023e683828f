// The filter's dialogs as the run sees them.
#pragma once

#include "state/FilterGlobals.h"
#include "kivo/ui/Window.h"

namespace kivo::filter {

// Runs the main dialog modally; answers whether it ended with OK. The run
// goes by *context.result: 0 when the Stack is to be applied, else -128 or
// the host's error. A dialog that cannot be created is reported in a box.
bool runMainDialog(CallContext& context);

// The host window of the current call as the owner of the filter's windows:
// null unless it names a live window of ours.
ui::WindowHandle hostOwnerWindow();

// Shows the about box modally, owned by the host window.
void runAboutBox();

}  // namespace kivo::filter
