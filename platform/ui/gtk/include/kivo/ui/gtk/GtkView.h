// The GTK 3 view of the windowing layer: real windows mirroring the core,
// the user's input turned into the core's input calls, nested main loops
// for modal dialogs, GTK message dialogs and file choosers, cursors and
// capture. Only the host program links it; nothing here includes GTK.
#pragma once

#include <string>

#include "kivo/ui/Window.h"

namespace kivo::ui::gtk {

// Starts GTK and installs the view, its real clock, message dialogs and
// file choosers, and the screens' metrics. False, changing nothing, when
// there is no display. Windows created from then on are shown in GTK.
KIVO_UI_API bool enableGtkView(int* argc, char*** argv);

// Handles the events GTK has pending (drawing included) and returns.
KIVO_UI_API void processPendingEvents();

// Writes what a top-level window shows on the screen to a PNG file.
KIVO_UI_API bool screenshotPng(WindowHandle window, const std::string& path);

}  // namespace kivo::ui::gtk
