// Real X input to the GTK view under a virtual X server: the pointer and
// keys come from xdotool, as a user's would, so that the view's own input
// path is what is tested. One case per run, named by the first argument;
// the second names the screenshot folder. Exits 77 without a display or
// without xdotool.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "GtkTestSupport.h"
#include "kivo/resources/Resources.h"
#include "kivo/ui/Automation.h"
#include "kivo/ui/Controls.h"
#include "kivo/ui/Dialog.h"
#include "kivo/ui/Drawing.h"
#include "kivo/ui/FileDialog.h"
#include "kivo/ui/Messages.h"
#include "kivo/ui/Mouse.h"
#include "kivo/ui/gtk/GtkView.h"

using namespace kivo::ui;
using namespace kivo::ui::gtk::testing;

namespace {

constexpr int32_t kInputDialogId = 101;
constexpr int32_t kOtherDialogId = 102;
// listCommands() picks the list's commands out of the log by kStackList, so each id must be unique
// within the input dialog.
enum : int32_t { kEdit = 1053, kUpDown = 1055, kStackList = 1073 };

constexpr uint32_t K(WindowKind kind) { return static_cast<uint32_t>(kind); }

// The order of the rows matters. keys() expects Tab to go from the edit past the up-down to the
// list and from there round to OK, the first row. The up-down stands directly after the edit whose
// arrow keys are to step it.
const DialogItemTemplate kInputItems[] = {
    {K(WindowKind::pushButton), kControlDefault, kIdOk, 172, 3, 43, 14, "OK", 0},
    {K(WindowKind::pushButton), 0, kIdCancel, 172, 24, 43, 14, "Cancel", 0},
    {K(WindowKind::edit), kControlBorder, kEdit, 172, 45, 30, 13, "", 0},
    {K(WindowKind::upDown), kControlAutoBuddy | kControlArrowKeys, kUpDown, 202, 45, 11, 13, "", 0},
    {K(WindowKind::listBox), kControlNotify | kControlBorder | kControlVerticalScroll, kStackList, 166, 64, 55, 90, "", 0},
};
// The 5 before kInputItems is the number of rows in that array and has to change with it.
const DialogTemplate kInputDialog = {kStyleCaption | kStyleSystemMenu | kStyleModalFrame | kStyleVisible, 0, 0, 225, 172,
                                     "Input Dialog", "MS Sans Serif", 8, 0, 5, kInputItems};
// OK and Cancel have the same ids here as in the input dialog, so only the window recorded with a
// command tells which dialog received it.
const DialogItemTemplate kOtherItems[] = {
    {K(WindowKind::pushButton), kControlDefault, kIdOk, 10, 30, 43, 14, "OK", 0},
    {K(WindowKind::pushButton), 0, kIdCancel, 60, 30, 43, 14, "Cancel", 0},
};
const DialogTemplate kOtherDialog = {kStyleCaption | kStyleModalFrame | kStyleVisible, 0, 0, 120, 60, "Other Dialog",
                                     "MS Sans Serif", 8, 0, 2, kOtherItems};

const ResourceEntry kEntries[] = {
    {kivo::resources::kTypeDialog, kInputDialogId, &kInputDialog},
    {kivo::resources::kTypeDialog, kOtherDialogId, &kOtherDialog},
};

// The preview frame of the input dialog, in client pixels.
constexpr Rect kPreview{5, 5, 240, 230};

// What the dialogs received.
struct Log {
    // Both dialogs share inputProcedure, so the window is kept with each command.
    std::vector<std::pair<WindowHandle, std::pair<int32_t, int32_t>>> commands;  // window, (id, code)
    std::vector<int32_t> deltas;                                                  // up-down notifications
    // Filled only by a press inside the preview and by what follows while the dialog holds the
    // capture; ordinary hovering leaves no entry.
    std::vector<std::pair<uint32_t, Point>> mouse;                                // message, client point
    // The item is kNoItem when the pointer is over no row.
    std::vector<std::pair<uint32_t, int32_t>> drags;                              // notification, item under it
} received;
// Off for the modeless dialogs, which must survive the OK and Cancel commands that keys() sends
// them; modalDriver() turns it on so that a button ends dialogBox.
bool endOnButtons = false;

// The input dialog: a press in the preview captures the mouse until the
// release, as the main dialog's preview does; a drag list that allows every
// drag and marks the row under the pointer.
intptr_t inputProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    // The drag list's message number is obtained by a call, so it is tested ahead of the switch
    // and never reaches the cases below.
    if (message == dragListMessage()) {
        auto* info = reinterpret_cast<DragListInfo*>(lParam);
        int32_t item = listItemFromPoint(info->list, info->cursor, info->notification == kDragging);
        // Logged before any drawing or answer, so the log holds the notifications in the order
        // they came, the cancel included.
        received.drags.emplace_back(info->notification, item);
        if (info->notification == kDragging) drawInsertMark(window, info->list, item);
        // The mark goes away on a drop as well as on a cancel, so a test that wants to read it
        // must do so before the release.
        if (info->notification == kDragDropped || info->notification == kDragCancelled)
            drawInsertMark(window, info->list, kNoItem);
        // The answer to kDragBegin decides whether the drag goes on, and 1 accepts it; the later
        // notifications are answered with the cursor to show.
        return info->notification == kDragBegin ? 1 : kDragCursorMove;
    }
    switch (message) {
    case kMessageCommand:
        received.commands.push_back({window, {lowWord(wParam), highWord(wParam)}});
        // endDialog passes the button's id on, and that id is what dialogBox returns to
        // modalDriver().
        if (endOnButtons && (lowWord(wParam) == kIdOk || lowWord(wParam) == kIdCancel)) endDialog(window, lowWord(wParam));
        break;
    // The cast is made without looking at the sender. It holds as long as the up-down is the only
    // control in these dialogs that sends this message.
    case kMessageNotify: received.deltas.push_back(reinterpret_cast<UpDownNotification*>(lParam)->delta); break;
    case kMessageLeftButtonDown:
        // A press outside the preview takes no capture and leaves no entry, so the moves and the
        // release after it are ignored too.
        if (!kPreview.contains(pointFromParam(lParam))) break;
        setCapture(window);
        received.mouse.emplace_back(message, pointFromParam(lParam));
        break;
    case kMessageMouseMove:
        if (getCapture() == window) received.mouse.emplace_back(message, pointFromParam(lParam));
        break;
    case kMessageLeftButtonUp:
        // Only a release that ends this dialog's own capture is logged; without the test, a stray
        // release would look like the end of a drag.
        if (getCapture() != window) break;
        releaseCapture();
        received.mouse.emplace_back(message, pointFromParam(lParam));
        break;
    case kMessagePaint: {
        DrawingContext* context = beginPaint(window, nullptr);
        fillRect(context, kPreview, {90, 140, 200});
        // The frame lies one pixel outside the preview, at {4, 4, 241, 231}, so it covers none of
        // the fill.
        frameRect(context, {kPreview.left - 1, kPreview.top - 1, kPreview.right + 1, kPreview.bottom + 1}, {0, 0, 0});
        endPaint(window);
        break;
    }
    default: break;
    }
    return 0;
}

void screenshot(WindowHandle window, const std::string& name) {
    check(gtk::screenshotPng(window, (shots / name).string()), "screenshot " + name);
}

// Creates the dialog, places it and waits until it has a GTK window, since the callers turn its
// client points into screen points for xdotool. The further pause gives the window time to settle.
// The caller destroys the dialog.
WindowHandle openInputDialog(int x, int y) {
    WindowHandle dialog = createDialog(nullptr, kInputDialogId, nullptr, inputProcedure, 0);
    setWindowPosition(dialog, x, y);
    invalidateRect(dialog, nullptr, true);
    updateWindow(dialog);
    check(runUntil([&] { return gtkWindowOf(dialog) != nullptr; }), "the dialog is mapped");
    pause(200);
    return dialog;
}

size_t count(const std::vector<std::pair<uint32_t, Point>>& mouse, uint32_t message) {
    size_t n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const auto& each : mouse) n += each.first == message;
    return n;
}

// A drag that starts in the preview and leaves it, over a button and out of
// the window, keeps the capture: every move and the release reach the
// dialog in its client coordinates, and the release ends the capture.
void canvasCapture() {
    WindowHandle dialog = openInputDialog(100, 100);
    // Inside kPreview, which a press must hit for inputProcedure to take the capture.
    Point start{60, 70};
    Point overOk = automation::centreOf(dialog, getDialogItem(dialog, kIdOk));
    // Beyond the right and the bottom edge of the client area, so this point can reach the dialog
    // only through the capture.
    Point outside{getClientRect(dialog).width() + 150, getClientRect(dialog).height() + 40};
    xdotool("mousemove " + at(onScreen(dialog, start)) + " mousedown 1");
    check(runUntil([] { return getCapture() != nullptr; }), "the press in the preview captures the mouse");
    check(pointerGrabbed(), "the view grabs the pointer for the capture");
    // The first stop is (80, 80), still in the preview, then the OK button, then outside. Only the
    // newest entry is compared, because a move may be reported in more than one step.
    for (Point to : {Point{start.x + 20, start.y + 10}, overOk, outside}) {
        xdotool("mousemove " + at(onScreen(dialog, to)));
        check(runUntil([&] {
                  return !received.mouse.empty() && received.mouse.back().second.x == to.x &&
                         received.mouse.back().second.y == to.y;
              }),
              "a captured move to (" + std::to_string(to.x) + ", " + std::to_string(to.y) + ") reaches the dialog there");
    }
    // The pointer has not moved since the last stop, so the release happens at the outside point.
    xdotool("mouseup 1");
    check(runUntil([] { return !received.mouse.empty() && received.mouse.back().first == kMessageLeftButtonUp; }),
          "the release outside the window reaches the dialog");
    check(!received.mouse.empty() && received.mouse.back().second.x == outside.x, "at the point of the release");
    check(captureEnded(), "the release ends the capture and the grab");
    check(count(received.mouse, kMessageLeftButtonDown) == 1, "one press");

    // Without the capture, a release outside reaches nothing.
    received = {};
    // The pointer still rests outside the window. There is no event to wait for when nothing
    // should arrive, so a fixed pause gives a wrong delivery time to show up.
    xdotool("mousedown 1 mouseup 1");
    pause(200);
    check(received.mouse.empty(), "no capture: nothing outside the window reaches the dialog");
    screenshot(dialog, "gtk-input-capture.png");
    destroyWindow(dialog);
}

std::vector<uint32_t> dragNotifications() {
    std::vector<uint32_t> found;
    for (const auto& each : received.drags) found.push_back(each.first);
    return found;
}

// Returns just the notification codes of the list, in order, so that a case can compare the whole
// sequence and notice an extra or a missing one.
std::vector<int32_t> listCommands() {
    std::vector<int32_t> found;
    for (const auto& each : received.commands)
        if (each.second.first == kStackList) found.push_back(each.second.second);
    return found;
}

// Asks GTK's own selection rather than the core's, which listSelection reports, so the two can be
// checked against each other. The path is allocated here and has to be freed.
bool rowSelectedInGtk(WindowHandle list, int row) {
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(widgetOf(list)));
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    bool selected = gtk_tree_selection_path_is_selected(selection, path);
    gtk_tree_path_free(path);
    return selected;
}

// In a drag list a click selects, a double-click notifies, and only a move
// past the threshold makes a drag, which runs its notifications with the
// real pointer, inside the list and out of the window.
void dragList() {
    WindowHandle dialog = openInputDialog(100, 100);
    WindowHandle list = getDialogItem(dialog, kStackList);
    // Four rows, 0 to 3; the row numbers below refer to this order.
    for (const char* name : {"Simplifier One", "Gaussian Blur", "Unsharp Mask", "Spread White"}) listAddString(list, name);
    makeDragList(list);
    pause(100);

    xdotool("mousemove " + at(rowOnScreen(list, 1)) + " click 1");
    check(runUntil([&] { return listSelection(list) == 1; }), "a click selects the row");
    // Comparing the whole vector also proves that the change was notified once and not twice.
    check(listCommands() == std::vector<int32_t>{kListSelectionChanged}, "and notifies the selection change");
    check(received.drags.empty(), "a click is no drag");
    check(captureEnded(), "a click leaves no capture");
    check(rowSelectedInGtk(list, 1), "GTK shows the selection");

    received = {};
    // The two clicks are 60 ms apart so that they count as one double-click. Row 1 was selected
    // before, so the first click changes the selection to row 2 and the second adds only the
    // double-click.
    xdotool("mousemove " + at(rowOnScreen(list, 2)) + " click --repeat 2 --delay 60 1");
    check(runUntil([] { return listCommands().size() >= 2; }), "a double-click notifies");
    check((listCommands() == std::vector<int32_t>{kListSelectionChanged, kListDoubleClicked}),
          "selection change, then double-click");
    check(listSelection(list) == 2 && received.drags.empty(), "on the row clicked, without a drag");
    pause(100);
    check(getCapture() == nullptr, "the double-click leaves no capture");

    received = {};
    Point first = rowOnScreen(list, 0);
    // Two pixels each way stay below the drag threshold. The button is left down, and the loop
    // below continues this same press.
    xdotool("mousemove " + at(first) + " mousedown 1 mousemove " + at({first.x + 2, first.y + 2}));
    pause(150);
    check(received.drags.empty(), "a move within the threshold begins no drag");
    for (int row : {1, 2, 3}) {
        xdotool("mousemove " + at(rowOnScreen(list, row)));
        // The last notification is compared, since several kDragging ones may come for one row;
        // without the wait, the next move could overtake the drawing of the mark.
        check(runUntil([&] { return !received.drags.empty() && received.drags.back().second == row; }),
              "dragging over row " + std::to_string(row));
        if (row == 1) screenshot(dialog, "gtk-input-drag.png");
    }
    // Has to be read while the button is still down, because inputProcedure removes the mark on
    // the drop.
    check(listInsertMark(list) == 3, "the insertion mark follows the pointer");
    xdotool("mouseup 1");
    check(runUntil([] { return !received.drags.empty() && received.drags.back().first == kDragDropped; }), "dropped");
    // The press was on row 0, but the move that passed the threshold ended on row 1. The begin
    // notification must therefore carry the point of the press, not the pointer's later position.
    check(!received.drags.empty() && received.drags.front() == std::make_pair(kDragBegin, 0), "the drag began on row 0");
    check(!received.drags.empty() && received.drags.back().second == 3, "dropped on row 3");
    check(captureEnded(), "the drop ends the capture");
    check(listCommands().empty(), "a drag sends no selection change");

    // Out of the window: the moves still come, over no item, and so does the drop.
    received = {};
    Point outside = onScreen(dialog, {getClientRect(dialog).width() + 120, 40});
    xdotool("mousemove " + at(rowOnScreen(list, 1)) + " mousedown 1 mousemove " + at(rowOnScreen(list, 2)));
    check(runUntil([] { return !received.drags.empty() && received.drags.back().first == kDragging; }), "a second drag");
    xdotool("mousemove " + at(outside));
    // At least three entries: the begin, the dragging over row 2 and one more for the move
    // outside, which finds no row.
    check(runUntil([] { return received.drags.size() >= 3 && received.drags.back().second == kNoItem; }),
          "a move out of the window reaches the drag list");
    xdotool("mouseup 1");
    check(runUntil([] { return !received.drags.empty() && received.drags.back().first == kDragDropped; }),
          "the release out of the window drops");
    check(!received.drags.empty() && received.drags.back().second == kNoItem, "on no item");
    check(captureEnded(), "and ends the capture");

    // Losing the capture in the middle cancels; the release that follows does nothing.
    received = {};
    // A single jump from row 0 to row 2 is meant to give exactly one kDragging, which the
    // comparison of the whole sequence below relies on.
    xdotool("mousemove " + at(rowOnScreen(list, 0)) + " mousedown 1 mousemove " + at(rowOnScreen(list, 2)));
    check(runUntil([] { return !received.drags.empty() && received.drags.back().first == kDragging; }), "a third drag");
    // The program gives up the capture here while the button is still down, which is how the drag
    // list loses it without a release.
    releaseCapture();
    xdotool("mouseup 1");
    pause(200);
    check((dragNotifications() == std::vector<uint32_t>{kDragBegin, kDragging, kDragCancelled}), "begin, dragging, cancelled");
    check(listCommands().empty() && !pointerGrabbed(), "no click and no grab after the cancel");
    destroyWindow(dialog);
}

// The widget with GTK's focus may be an inner part of a control, so the search climbs the parents
// to the first one that carries a control. Returns nullptr if nothing has the focus or no parent
// carries one.
WindowHandle focusedControlInGtk(WindowHandle top) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(gtkWindowOf(top)));
    for (; focus; focus = gtk_widget_get_parent(focus))
        if (gpointer control = g_object_get_data(G_OBJECT(focus), "kivo-control")) return static_cast<WindowHandle>(control);
    return nullptr;
}

bool gtkActive(WindowHandle top) {
    GtkWidget* window = gtkWindowOf(top);
    // False while the window does not exist yet, so runUntil can poll this before the dialog is
    // mapped.
    return window && gtk_window_is_active(GTK_WINDOW(window));
}

// A real key press whose one command is a click of button id in window.
void keyGivesClick(const std::string& key, WindowHandle window, int32_t id, const std::string& what) {
    // Cleared first so that the wait below cannot be met by an earlier command. The pause after
    // the first command lets a second one arrive, which would make the comparison fail.
    received = {};
    xdotool("key " + key);
    check(runUntil([] { return !received.commands.empty(); }), what + ": a command");
    pause(100);
    check(received.commands == decltype(received.commands){{window, {id, kButtonClicked}}}, what);
}

// setActiveWindow gives the GTK window the keyboard; Esc cancels, Enter
// presses the default button, Tab follows the core's focus order, and the
// arrow keys in an edit step its up-down as the arrow buttons do.
void keys() {
    WindowHandle dialog = openInputDialog(100, 100);
    WindowHandle other = createDialog(nullptr, kOtherDialogId, nullptr, inputProcedure, 0);
    setWindowPosition(other, 160, 140);
    check(runUntil([&] { return gtkWindowOf(other) != nullptr; }), "the other dialog is mapped");

    setActiveWindow(dialog);
    check(runUntil([&] { return gtkActive(dialog); }), "setActiveWindow makes the GTK window active");
    screenshot(dialog, "gtk-input-activated.png");
    // endOnButtons is off, so Cancel is only logged and the dialog stays open for the steps that
    // follow.
    keyGivesClick("Escape", dialog, kIdCancel, "Esc is the cancel command of the active dialog");
    setActiveWindow(other);
    check(runUntil([&] { return gtkActive(other); }), "and again for the other window");
    keyGivesClick("Return", other, kIdOk, "Enter presses the other dialog's default button");

    // A click into the edit focuses it in GTK and in the core.
    WindowHandle edit = getDialogItem(dialog, kEdit);
    // The other dialog is active at this point, so the click has to change the active window as
    // well as the focus.
    xdotool("mousemove " + at(centreOnScreen(widgetOf(edit))) + " click 1");
    check(runUntil([&] { return activeWindow() == dialog && getFocus() == edit; }), "a click into the edit focuses it");
    check(runUntil([&] { return gtkActive(dialog); }), "and gives its window the keyboard");
    keyGivesClick("Return", dialog, kIdOk, "Enter in an edit presses the default button");

    received = {};
    GtkWidget* arrows = widgetOf(getDialogItem(dialog, kUpDown));
    // The first button found is taken as the up arrow, so this depends on the order of the buttons
    // inside the widget.
    GtkWidget* upArrow = arrows ? findWidget(arrows, [](GtkWidget* w) { return GTK_IS_BUTTON(w); }) : nullptr;
    check(upArrow != nullptr, "the up-down's arrow buttons");
    if (upArrow) {
        xdotool("mousemove " + at(centreOnScreen(upArrow)) + " click 1");
        check(runUntil([] { return received.deltas.size() == 1; }), "a click on the up arrow notifies");
    }
    // The Up and Down keys below go to whatever has the focus, so they test the edit only if it
    // kept it.
    check(getFocus() == edit, "the arrow buttons leave the focus in the edit");
    xdotool("key Up");
    check(runUntil([] { return received.deltas.size() == 2; }), "Up in the edit notifies the up-down");
    xdotool("key Down");
    check(runUntil([] { return received.deltas.size() == 3; }), "and so does Down");
    // The sign of the first step is not fixed, only the relation: 1, 1, -1 passes, as does -1, -1,
    // 1, but 1, -1, 1 fails.
    check(received.deltas.size() == 3 && received.deltas[1] == received.deltas[0] && received.deltas[2] == -received.deltas[0],
          "Up steps as the up arrow does, Down the other way");

    WindowHandle list = getDialogItem(dialog, kStackList);
    xdotool("key Tab");
    check(runUntil([&] { return getFocus() == list; }), "Tab moves the core's focus past the up-down to the list");
    check(runUntil([&] { return focusedControlInGtk(dialog) == list; }), "and GTK's with it");
    xdotool("key Tab");
    // The list is the last row of kInputItems and OK the first, hence the wrap.
    check(runUntil([&] { return getFocus() == getDialogItem(dialog, kIdOk); }), "Tab wraps round to OK");
    xdotool("key shift+Tab");
    check(runUntil([&] { return getFocus() == list && focusedControlInGtk(dialog) == list; }), "Shift+Tab goes back");
    screenshot(dialog, "gtk-input-keys.png");
    destroyWindow(other);
    destroyWindow(dialog);
}

// A modal dialog with a driver installed runs the driver from inside the
// GTK loop, with the dialog shown; the loop ends when the dialog does.
void modalDriver() {
    endOnButtons = true;
    // Starts at -1 so that a driver that never ran fails the check below. g_main_depth() is 0
    // outside any callback of the GLib main loop and positive within one.
    int depthInDriver = -1;
    bool shownWhileDriven = false;
    std::string entryText;
    // The lambda refers to locals of this function, so the driver must be replaced before they go
    // out of scope; dialogBox blocks until the dialog ends, and the results are checked after
    // that.
    automation::setModalDriver([&](WindowHandle dialog) {
        depthInDriver = g_main_depth();
        shownWhileDriven = runUntil([&] { return gtkWindowOf(dialog) != nullptr; });
        automation::typeText(getDialogItem(dialog, kEdit), "12");
        pause(300);
        if (GtkWidget* entry = widgetOf(getDialogItem(dialog, kEdit))) entryText = gtk_entry_get_text(GTK_ENTRY(entry));
        screenshot(dialog, "gtk-input-driven.png");
        // Comes last because it ends the dialog: the click reaches inputProcedure as kIdOk, which
        // calls endDialog. The entry and the screenshot must be taken before.
        automation::click(getDialogItem(dialog, kIdOk));
    });
    check(dialogBox(nullptr, kInputDialogId, nullptr, inputProcedure, 0) == kIdOk, "the driven dialog ends with OK");
    check(depthInDriver > 0, "the driver runs inside the GTK main loop");
    check(shownWhileDriven, "with the dialog shown in GTK");
    check(entryText == "12", "what the driver types shows in the GTK entry");

    // This driver returns without pressing anything, so the result can only come from dialogBox
    // cancelling the dialog itself.
    automation::setModalDriver([](WindowHandle) {});
    check(dialogBox(nullptr, kInputDialogId, nullptr, inputProcedure, 0) == kIdCancel,
          "a driver that leaves the dialog open: it is cancelled and the loop ends");
    automation::setModalDriver(nullptr);
    endOnButtons = false;
}

// Clicks the button with the label in a GTK window.
void clickButton(GtkWidget* window, const char* label) {
    // The label is compared as stored, with the mnemonic underscore, so "_Save" matches and "Save"
    // would not. Unmapped buttons are skipped because they have no place on the screen to click.
    GtkWidget* button = findWidget(window, [&](GtkWidget* w) {
        return GTK_IS_BUTTON(w) && gtk_widget_get_mapped(w) && g_strcmp0(gtk_button_get_label(GTK_BUTTON(w)), label) == 0;
    });
    check(button != nullptr, std::string("the button ") + label);
    if (button) xdotool("mousemove " + at(centreOnScreen(button)) + " click 1");
}

// The GTK chooser and the create prompt after it, answered with real keys
// and clicks: No brings the chooser back, Yes (Enter) takes the name.
void saveCreatePrompt() {
    std::filesystem::path folder = std::filesystem::absolute(shots / "create-prompt");
    // A fresh.stk left by an earlier run would make the name an existing one, so the create prompt
    // would not be due and the last check would fail.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    FileDialogRequest request;
    request.title = "Save Stack";
    request.filters = {{"Kivo Stack Files", "*.STK"}};
    request.initialFolder = folder.string();
    request.overwritePrompt = true;
    request.createPrompt = true;

    // Each step waits for its window, takes the keyboard to it and answers.
    struct Step {
        bool chooser;
        std::function<void(GtkWidget*)> answer;
    };
    // The keys go to whatever has the focus, so this relies on drive having brought the chooser
    // forward first.
    auto typeName = [](GtkWidget* chooser) {
        xdotool("type --delay 20 fresh.stk");
        pause(200);
        clickButton(chooser, "_Save");
    };
    int promptsShot = 0;
    // The order is that of the windows expected: chooser, prompt answered No, chooser again,
    // prompt answered Yes. The name is typed afresh each time the chooser comes.
    std::vector<Step> steps = {
        {true, typeName},
        {false,
         [&](GtkWidget* box) {
             GdkPixbuf* shot = gdk_pixbuf_get_from_window(gtk_widget_get_window(box), 0, 0, gtk_widget_get_allocated_width(box),
                                                          gtk_widget_get_allocated_height(box));
             // gdk_pixbuf_save returns TRUE, which is 1, on success, so the counter reaches 1 only
             // if the picture was really written.
             if (shot) promptsShot += gdk_pixbuf_save(shot, (shots / "gtk-input-create-prompt.png").c_str(), "png", nullptr, nullptr);
             if (shot) g_object_unref(shot);
             clickButton(box, "No");
         }},
        {true, typeName},
        {false, [](GtkWidget*) { xdotool("key Return"); }},
    };
    size_t next = 0;
    // The window answered last, which may still be on the screen at the next tick and must not be
    // taken for the next step. Only one is remembered, so the same chooser can be answered again
    // once the prompt has come between.
    GtkWidget* answered = nullptr;
    // One tick of the timer: it does nothing until a window of the kind the next step expects is
    // shown, then answers it. GLib does not dispatch a source again while its callback runs, so
    // the pauses cannot start a second step.
    auto drive = [&] {
        if (next >= steps.size()) return;
        GtkWidget* shown = toplevel([&](GtkWidget* w) {
            return w != answered && (steps[next].chooser ? GTK_IS_FILE_CHOOSER(w) : GTK_IS_MESSAGE_DIALOG(w));
        });
        if (!shown) return;
        answered = shown;
        pause(300);  // let it settle and take the focus
        gdk_window_focus(gtk_widget_get_window(shown), GDK_CURRENT_TIME);
        pause(100);
        // next is advanced before the answer runs, so it counts the steps begun.
        steps[next++].answer(shown);
    };
    // g_timeout_add takes a plain function and a pointer, so the capturing lambda is wrapped and
    // passed by address. driveStep must stay alive until the source is removed.
    std::function<void()> driveStep = drive;
    guint source = g_timeout_add(
        100,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_CONTINUE;
        },
        &driveStep);
    // Blocks until the dialogs are done; meanwhile its loop runs the timer that answers them.
    std::optional<std::string> chosen = getSaveFileName(request);
    // The source repeats for ever and refers to locals of this function, so it must be gone before
    // they are.
    g_source_remove(source);
    check(next == steps.size(), "every step was answered (" + std::to_string(next) + " of " + std::to_string(steps.size()) + ")");
    // An empty result means the dialog was cancelled. The folder was made absolute above so that
    // the two paths can be compared.
    check(chosen && std::filesystem::path(*chosen) == folder / "fresh.stk",
          "the name typed is chosen after Yes: " + chosen.value_or("(cancelled)"));
    std::vector<MessageBoxRequest> prompts = automation::shownMessageBoxes();
    // One prompt for the No and one for the Yes. A third, or an overwrite prompt among them, would
    // fail here or in the loop below.
    check(prompts.size() == 2, "the create prompt came twice");
    for (const MessageBoxRequest& prompt : prompts)
        check(prompt.text.find("does not exist") != std::string::npos, "a create prompt: " + prompt.text);
    check(promptsShot == 1, "the prompt's screenshot");
    check(!std::filesystem::exists(folder / "fresh.stk"), "the dialog itself creates no file");
}

}  // namespace

// The count is computed from the array, so a new dialog needs only its row in kEntries.
KIVO_RESOURCE_TABLE = {sizeof(kEntries) / sizeof(kEntries[0]), kEntries};

int main(int argc, char** argv) {
    // A new case must be listed here to be run; its name is what the first argument is matched
    // with.
    return runCase(argc, argv,
                   {
                       {"canvas-capture", canvasCapture}, {"drag-list", dragList},           {"keys", keys},
                       {"modal-driver", modalDriver},     {"save-create-prompt", saveCreatePrompt},
                   });
}
