// The about box: the filter's picture above its product line, over its
// owner, until a click anywhere in it.
#pragma once

#include "kivo/ui/Window.h"

namespace kivo::filter {

// Shows the about box modally over owner (the desktop when null).
void showAboutBox(ui::WindowHandle owner);

}  // namespace kivo::filter
