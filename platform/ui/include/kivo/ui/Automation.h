// The automation interface: the user's input as function calls, and every
// piece of state to read back. Tests and the host program's scripted mode
// drive the dialogs with it; the GTK view turns real input into the same
// calls. An input call answers false, changing nothing, when a user could
// not have done it: the window is stale, hidden, disabled, or of the wrong
// kind, or the item does not exist.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kivo/ui/FileDialog.h"
#include "kivo/ui/MessageBox.h"
#include "kivo/ui/Mouse.h"
#include "kivo/ui/Window.h"

namespace kivo::ui::automation {

// Finding windows: a top-level window by its caption (the first created
// wins), a control by id anywhere below window (child panels included).
KIVO_UI_API WindowHandle findWindow(const std::string& caption);
KIVO_UI_API WindowHandle findControl(WindowHandle window, int32_t id);
// A control by id inside one panel of window: the panels are window's child
// dialogs whose own visible flag is set, counted from 0 top to bottom by
// their top edge (panels at the same height in creation order). Null when
// there is no such panel or control.
KIVO_UI_API WindowHandle findPanelControl(WindowHandle window, int32_t panelIndex, int32_t id);

// Buttons: a push button sends its click; an automatic check box toggles
// and a radio button checks itself (unchecking its group) before the click.
KIVO_UI_API bool click(WindowHandle button);
// The close box: kMessageClose to a dialog, then the cancel command unless
// the dialog's procedure answers the close itself (non-zero); any other
// top-level window is destroyed.
KIVO_UI_API bool closeWindow(WindowHandle dialog);
// The user resizing a resizable window to width by height (a window size as
// setWindowSize takes it), held to its smallest size and to the largest
// extent a window can have.
KIVO_UI_API bool resizeWindow(WindowHandle window, int32_t width, int32_t height);

// A key pressed while window's top-level window has the keyboard:
// - escape: the cancel command (dialogs only);
// - enter: a click of the focused push button, else of the first default
//   push button (kControlDefault); none when that button is disabled;
// - tab, backTab: the focus moves to the next (previous) enabled, shown
//   control that takes the focus, in creation order, the controls of shown
//   panels where the panel stands, wrapping round (getFocus reads it);
// - up, down: in a focused edit whose up-down has kControlArrowKeys, a
//   press of that up-down's arrow (as spinUpDown).
// False, changing nothing, when the key does nothing there.
enum class Key { escape, enter, tab, backTab, up, down };
KIVO_UI_API bool pressKey(WindowHandle window, Key key);

KIVO_UI_API bool chooseMenuItem(WindowHandle window, int32_t itemId);

// Edits. typeText replaces the text by typing the characters one at a time
// (each keystroke a change with its notifications); a digits-only edit
// ignores the keystrokes it refuses (editTakesTyping). replaceText puts text in at once, as a
// paste does. clearText deletes the whole text.
KIVO_UI_API bool typeText(WindowHandle edit, const std::string& text);
KIVO_UI_API bool replaceText(WindowHandle edit, const std::string& text);
KIVO_UI_API bool clearText(WindowHandle edit);

// Drags a trackbar's thumb to position (clamped to the range).
KIVO_UI_API bool moveTrackbar(WindowHandle trackbar, int32_t position);
// Presses an up-down's up or down arrow.
KIVO_UI_API bool spinUpDown(WindowHandle upDown, bool up);
KIVO_UI_API bool pickComboItem(WindowHandle combo, int32_t index);

// List boxes: a click on an item, a double-click, and a drag of item from
// onto item to (a drag list's press, a move past the drag threshold, a move
// onto the target and the release).
KIVO_UI_API bool selectListItem(WindowHandle list, int32_t index);
KIVO_UI_API bool doubleClickListItem(WindowHandle list, int32_t index);
KIVO_UI_API bool dragListItem(WindowHandle list, int32_t from, int32_t to);

// The mouse at a point of window's client area: delivered to the capture
// when one is held, to a drag list under the point, else to window.
KIVO_UI_API bool mouseMove(WindowHandle window, Point point);
KIVO_UI_API bool mousePress(WindowHandle window, Point point);
KIVO_UI_API bool mouseRelease(WindowHandle window, Point point);
// The second press of a double-click, given after its mousePress: a list
// box selects the item and sends its double-click notification; a dialog
// or panel gets kMessageLeftButtonDoubleClick.
KIVO_UI_API bool mouseDoubleClick(WindowHandle window, Point point);
// The right button and the wheel (turn: kWheelNotch per notch away from the
// user), delivered as the left button is; lists take none of them.
KIVO_UI_API bool mouseRightPress(WindowHandle window, Point point);
KIVO_UI_API bool mouseRightRelease(WindowHandle window, Point point);
KIVO_UI_API bool mouseWheel(WindowHandle window, Point point, int16_t turn);

// A key going down or up while window's top-level window has the keyboard,
// for the window's own shortcuts (key and modifiers as kMessageKeyDown
// carries them): answers whether the top-level window's procedure took it.
KIVO_UI_API bool keyDown(WindowHandle window, uint32_t key, uint32_t modifiers);
KIVO_UI_API bool keyUp(WindowHandle window, uint32_t key, uint32_t modifiers);
// The centre of a control in window's client coordinates.
KIVO_UI_API Point centreOf(WindowHandle window, WindowHandle control);

// Modal dialogs run their loop by calling the driver with the dialog; it
// drives it with the calls above. When the driver returns with the dialog
// still open (or there is none), the dialog gets the cancel command, and a
// dialog that still does not end ends with -1. With a view installed (the
// GTK view) the driver runs from inside the view's modal loop, so that the
// dialog is shown while it is driven; without a driver the view's user
// ends the dialog.
using ModalDriver = std::function<void(WindowHandle dialog)>;
KIVO_UI_API void setModalDriver(ModalDriver driver);

// Answers queued for the next message boxes and file dialogs, consulted
// before their handler and chooser. A queued message-box answer the box
// does not offer gives its default button. A file dialog without a queued
// answer is cancelled.
KIVO_UI_API void answerNextMessageBox(int answer);
KIVO_UI_API void answerNextFileDialog(std::optional<std::string> path);
KIVO_UI_API const std::vector<MessageBoxRequest>& shownMessageBoxes();
KIVO_UI_API const std::vector<FileDialogRequest>& shownFileDialogs();

// Advances the manual clock by milliseconds, firing the timers due on the
// way at their own times.
KIVO_UI_API void advanceClock(int64_t milliseconds);

struct TimerInfo {
    WindowHandle window;
    uintptr_t id;
    int64_t due;
};
KIVO_UI_API std::vector<TimerInfo> pendingTimers();

// Everything a window shows, in one record.
struct WindowState {
    WindowKind kind;
    int32_t id;
    std::string text;
    uint32_t style;
    bool enabled, visible, inputEnabled;  // the window's own flags, and whether input reaches it
    Rect rect;  // as moveWindow takes it: screen for top-level, parent client otherwise
    int32_t check;
    int32_t rangeMinimum, rangeMaximum, position;
    std::vector<std::string> items;
    int32_t selection;
    int32_t topIndex;
    int32_t insertMark;
    bool dragList;
    WindowHandle parent;
    WindowHandle owner;
    std::string toolTip;
};
KIVO_UI_API WindowState readState(WindowHandle window);

// Renders a window as a user would see it (canvas, controls, child
// panels), or only its canvas (a dialog's preview), to a PNG file.
KIVO_UI_API bool renderWindowPng(WindowHandle window, const std::string& path);
KIVO_UI_API bool renderCanvasPng(WindowHandle window, const std::string& path);

// Destroys every window and forgets timers, capture, queued answers and
// logs; the clock returns to the manual one at 0. Between test cases.
KIVO_UI_API void resetAll();

}  // namespace kivo::ui::automation
