// Where windows appear: the screen metric that answers the virtual-screen
// size even without multi-monitor services, centring a box over its parent,
// and placing a dialog with a companion window beside it.
#pragma once

#include <cstdint>

#include "kivo/ui/Window.h"

namespace kivo::ui {

// The system's metric; without multi-monitor services the virtual screen is
// the primary screen at (0, 0) and there is one monitor of one format.
KIVO_UI_API int32_t screenMetric(int32_t index);

// Places a box over its parent's (or the desktop's) client area: centred
// across less the width of a caption button (two thirds of it without a
// system menu), a third of the way down, and pulled back onto the primary
// screen where it would run past its right or bottom edge. Keeps its size.
KIVO_UI_API void centreOverParent(WindowHandle window);

// The position centring window over its parent's (or the desktop's) client
// area; the screen size is not checked.
KIVO_UI_API Point centredOverParent(WindowHandle window);

// Shifts position left by half the companion's width and moves the companion
// to window's right edge at that height, so the pair is centred together.
// Answers the new position for window (which is not moved).
KIVO_UI_API Point placeCompanionBeside(WindowHandle window, Point position, WindowHandle companion);

// Moves window, keeping its size, right by the width of anchor and to the
// top of anchor.
KIVO_UI_API void placeRightOf(WindowHandle window, WindowHandle anchor);

// After a window's rectangle (in screen coordinates) went from before to
// after: a companion that stood beside its right edge, or that it now covers
// and did not before, moves beside the new right edge at its own height.
// Beside is against the edge, or pulled back from it over the window as far
// as needed to stay on the screen; the companion is raised over the window.
KIVO_UI_API void keepCompanionBeside(Rect before, Rect after, WindowHandle companion);

}  // namespace kivo::ui
