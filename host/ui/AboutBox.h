// The about box: the filter's picture above its product line, over its
// owner, until a click anywhere in it.
#pragma once

#include "kivo/ui/Window.h"

namespace kivo::filter {

// Shows the about box modally over owner (the desktop when null).
void showAboutBox(ui::WindowHandle owner);

// The host window of the current call as an owner for the filter's windows:
// null unless it names a live window.
ui::WindowHandle hostOwnerWindow();

}  // namespace kivo::filter
