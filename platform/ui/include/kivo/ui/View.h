// The boundary between the headless core and a view that shows it (the GTK
// view). The core holds the truth and tells the view what changed; the view
// turns the user's input into the automation interface's input calls, the
// same ones the tests and the scripted mode make.
#pragma once

#include <functional>

#include "kivo/ui/Window.h"

namespace kivo::ui {

enum class Change {
    text,        // caption, label or edit text
    state,       // check state, trackbar range or position, selection, top item, insertion mark
    items,       // combo or list items
    geometry,    // position or size
    enabled,
    visible,
    menu,        // the menu bar or an item's text
    active,      // the top-level window was made the active one
    raised,      // the top-level window was put over the others, not made active
    focus,       // the control took its top-level window's focus
};

class WindowView {
public:
    virtual ~WindowView() = default;
    // A window has been created: its parent (if any) already exists.
    virtual void windowCreated(WindowHandle window) = 0;
    // A window is about to be destroyed (its children already are).
    virtual void windowDestroyed(WindowHandle window) = 0;
    virtual void windowChanged(WindowHandle window, Change change) = 0;
    // Part of a window's canvas has been painted anew.
    virtual void canvasChanged(WindowHandle window) = 0;
    virtual void cursorChanged() = 0;
    virtual void captureChanged(WindowHandle capture) = 0;
    // The next due timer changed (nextTimerDue).
    virtual void timersChanged() = 0;
    // Runs the user's input until dialogEnded(dialog). A drive given is
    // called once from inside the loop, standing in for the user.
    virtual void runModalLoop(WindowHandle dialog, const std::function<void()>& drive) = 0;
};

// Installs the view (null removes it). The view is told of windows created
// from then on.
KIVO_UI_API void setWindowView(WindowView* view);
KIVO_UI_API WindowView* windowView();

}  // namespace kivo::ui
