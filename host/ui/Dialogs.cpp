/*
 * Turns the host's window into an owner for the filter's windows, or null if it is not a live one,
 * and opens the about box over it.
 */
#include "ui/Dialogs.h"

#include "state/FilterLibrary.h"
#include "ui/AboutBox.h"

namespace kivo::filter {

ui::WindowHandle hostOwnerWindow() {
    auto* window = reinterpret_cast<ui::WindowHandle>(hostWindow());
    return ui::isWindow(window) ? window : nullptr;
}

void runAboutBox() { showAboutBox(hostOwnerWindow()); }

}  // namespace kivo::filter
