// The automation interface: user input as calls, and state to read back.
#include "kivo/ui/Automation.h"

#include <algorithm>
#include <cctype>

#include "Core.h"
#include "kivo/ui/Controls.h"
#include "kivo/ui/Dialog.h"
#include "kivo/ui/Menu.h"
#include "kivo/ui/Messages.h"

namespace kivo::ui::automation {

namespace {

// A control the user can reach: live, of its kind, shown and enabled.
Window* reachable(WindowHandle handle, WindowKind kind) {
    Window* window = liveOfKind(handle, kind);
    // Both tests take the ancestors into account, so a control on a hidden or disabled dialog is
    // as unreachable as one that is hidden or disabled itself. The input calls below turn the null
    // answer into false before they touch the control.
    return window && isWindowVisible(window) && isInputEnabled(window) ? window : nullptr;
}

bool validItem(const Window& window, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < window.items.size();
}

// Checks radio and unchecks the radio buttons next to it among its siblings.
void checkInGroup(Window* radio) {
    // A group is an unbroken run of radio buttons in the parent's child list, found by walking
    // both ways from the clicked one. Any other kind of sibling ends it: with radio A, radio B, an
    // edit and radio C, clicking B can uncheck A but leaves C alone.
    auto& siblings = radio->parent->children;
    auto at = std::find(siblings.begin(), siblings.end(), radio);
    auto first = at, last = at;
    while (first != siblings.begin() && (*(first - 1))->kind == WindowKind::radioButton) --first;
    while (last + 1 != siblings.end() && (*(last + 1))->kind == WindowKind::radioButton) ++last;
    for (auto each = first; each <= last; ++each) {
        int32_t state = *each == radio ? kChecked : kUnchecked;
        // Only buttons whose state really changes are reported, so clicking the checked button of
        // a group reports nothing here. The loop holds iterators into the parent's child list,
        // which must therefore stay as it is until the loop ends.
        if ((*each)->check != state) {
            (*each)->check = state;
            notifyChanged(*each, Change::state);
        }
    }
}

// Makes item visible and answers its centre in the list's client coordinates.
Point itemCentre(Window* list, int32_t index) {
    int32_t rows = listVisibleRows(list);
    if (index < list->topIndex) listSetTopIndex(list, index);
    // Scrolls just far enough to make the item the last whole row: with 5 rows and the top at 0,
    // item 7 moves the top to 3, so rows 3 to 7 show.
    if (index >= list->topIndex + rows) listSetTopIndex(list, index - rows + 1);
    int32_t border = list->style & kControlBorder ? 1 : 0;
    // topIndex is read after any scrolling above. Item 7 with the top at 3 lies four and a half
    // rows below the border.
    return {list->rect.width() / 2, border + (index - list->topIndex) * kListItemHeight + kListItemHeight / 2};
}

bool mouseOnList(Window* list, Point listPoint, MouseAction action) {
    // deliverMouse gets points in the client coordinates of the window it is handed, so the list's
    // point goes through screen coordinates to the top-level window.
    Window* top = topLevel(list);
    return deliverMouse(top, screenToClient(top, clientToScreen(list, listPoint)), action);
}

bool mouseAt(WindowHandle handle, Point point, MouseAction action, int16_t wheelTurn = 0) {
    Window* window = live(handle);
    // Unlike the control calls above, this asks only that the window is shown, not that it is
    // enabled. The point is passed on unconverted, as client coordinates of this very window.
    if (!window || window->kind == WindowKind::desktop || !isWindowVisible(window)) return false;
    return deliverMouse(window, point, action, wheelTurn);
}

void sendCancel(Window* dialog) {
    // The dialog gets the same command as from a click on its Cancel button, but with no control
    // handle in the last parameter, so it works for dialogs without such a button.
    sendMessage(dialog, kMessageCommand, makeWParam(static_cast<uint16_t>(kIdCancel), kButtonClicked), 0);
}

}  // namespace

WindowHandle findWindow(const std::string& caption) {
    // The caption must match exactly, case included, and hidden windows count too. Among equal
    // captions the first in topLevels wins.
    for (Window* window : core().topLevels)
        if (window->text == caption) return window;
    return nullptr;
}

WindowHandle findControl(WindowHandle handle, int32_t id) {
    Window* window = live(handle);
    if (!window) return nullptr;
    // The search is depth first: a container's whole content is searched before its next sibling.
    // When an id occurs twice, one nested in an earlier panel is found before a direct child that
    // comes later.
    for (Window* child : window->children) {
        if (child->id == id) return child;
        if (WindowHandle found = isContainer(*child) ? findControl(child, id) : nullptr) return found;
    }
    return nullptr;
}

WindowHandle findPanelControl(WindowHandle handle, int32_t panelIndex, int32_t id) {
    Window* window = live(handle);
    if (!window) return nullptr;
    std::vector<Window*> panels;
    for (Window* child : window->children)
        if (child->kind == WindowKind::dialog && child->visible) panels.push_back(child);
    // Panels are counted from top to bottom, whatever their creation order: with tops at 200, 0
    // and 100, index 1 is the panel at 100. The sort is stable, so panels at the same height keep
    // their order as children.
    std::stable_sort(panels.begin(), panels.end(), [](Window* a, Window* b) { return a->rect.top < b->rect.top; });
    if (panelIndex < 0 || static_cast<size_t>(panelIndex) >= panels.size()) return nullptr;
    return findControl(panels[panelIndex], id);
}

bool click(WindowHandle handle) {
    Window* button = live(handle);
    if (!button || !isWindowVisible(button) || !isInputEnabled(button)) return false;
    switch (button->kind) {
    case WindowKind::pushButton: break;
    case WindowKind::checkBox:
        // Without the auto style the click leaves the check mark alone and only tells the parent,
        // whose handler can then set the state itself.
        if (button->style & kControlAuto) {
            // Any state other than checked turns into checked, so only a checked box is cleared.
            button->check = button->check == kChecked ? kUnchecked : kChecked;
            notifyChanged(button, Change::state);
        }
        break;
    case WindowKind::radioButton:
        if (button->style & kControlAuto) checkInGroup(button);
        break;
    default: return false;
    }
    // Sent after the state change, so that the parent's handler reads the new check state. The
    // handler may destroy the button, which is why nothing below uses it.
    notifyParent(button, kButtonClicked);
    flushPaints();
    return true;
}

bool closeWindow(WindowHandle handle) {
    Window* window = live(handle);
    if (!window || !isTopLevel(*window) || !isInputEnabled(window)) return false;
    // A dialog has a say in its closing, any other window is destroyed at once. The close message
    // goes to the dialog first; an answer of 0 means it did not deal with it, and the cancel
    // command follows if the dialog is still live.
    if (window->kind != WindowKind::dialog)
        destroyWindow(window);
    else if (sendMessage(window, kMessageClose, 0, 0) == 0 && live(window))
        sendCancel(window);
    flushPaints();
    // True means the request was delivered. A dialog that handles the close message or ignores the
    // cancel command may still be open.
    return true;
}

bool resizeWindow(WindowHandle handle, int32_t width, int32_t height) {
    Window* window = live(handle);
    if (!window || !isTopLevel(*window) || !isResizable(*window) || !isWindowVisible(window) || !isInputEnabled(window))
        return false;
    // setWindowSize does not hold a program to the smallest size, so the limit on the user is
    // applied here: with a minimum width of 300, a request for 200 gives 300. std::clamp needs the
    // minimum to be no larger than kMaxWindowExtent.
    setWindowSize(window, std::clamp(width, window->minimumSize.width, kMaxWindowExtent),
                  std::clamp(height, window->minimumSize.height, kMaxWindowExtent));
    flushPaints();
    return true;
}

namespace {

// The first shown default push button below container.
Window* defaultButton(Window* container) {
    for (Window* child : container->children) {
        // Skipping a hidden child skips everything inside it, so the child's own flag is enough
        // and no ancestors need testing.
        if (!child->visible) continue;
        if (child->kind == WindowKind::pushButton && (child->style & kControlDefault)) return child;
        if (Window* found = isContainer(*child) ? defaultButton(child) : nullptr) return found;
    }
    return nullptr;
}

// The up-down whose arrow keys an edit lends.
Window* arrowKeysUpDown(Window* edit) {
    // The link is stored in the up-down, not in the edit, so the edit's siblings have to be
    // searched for one that names it as buddy.
    for (Window* sibling : edit->parent->children)
        if (sibling->kind == WindowKind::upDown && sibling->buddy == edit && (sibling->style & kControlArrowKeys))
            return sibling;
    return nullptr;
}

}  // namespace

bool pressKey(WindowHandle handle, Key key) {
    // The handle may be any window inside the target: the key goes to its top-level window and
    // acts on the focus remembered there.
    Window* top = topLevel(live(handle));
    if (!top || top->kind == WindowKind::desktop || !isWindowVisible(top) || !isInputEnabled(top)) return false;
    Window* focus = top->focus;
    switch (key) {
    case Key::escape:
        if (top->kind != WindowKind::dialog) return false;
        sendCancel(top);
        flushPaints();
        return true;
    case Key::enter: {
        // A focused push button takes Enter ahead of the default one. If it is disabled, click
        // refuses and the call answers false; the default button is not tried instead.
        bool focusedButton = focus && focus->kind == WindowKind::pushButton && isWindowVisible(focus);
        Window* button = focusedButton ? focus : defaultButton(top);
        return button && click(button);
    }
    case Key::tab:
    case Key::backTab: {
        Window* next = nextFocusable(top, focus, key == Key::backTab);
        if (!next) return false;
        setFocus(next);
        return true;
    }
    case Key::up:
    case Key::down: {
        // The arrows work only from an edit with an up-down attached. spinUpDown then checks that
        // the up-down itself is shown and enabled.
        Window* upDown = focus && focus->kind == WindowKind::edit ? arrowKeysUpDown(focus) : nullptr;
        return upDown && spinUpDown(upDown, key == Key::up);
    }
    }
    return false;
}

bool chooseMenuItem(WindowHandle handle, int32_t itemId) {
    Window* window = live(handle);
    if (!window || !window->menu || !isInputEnabled(window)) return false;
    bool found = false;
    // The search only establishes that the id is in the menu. The command is sent once afterwards,
    // even if several items share the id.
    for (const auto& popup : menuPopups(window->menu.get()))
        for (const auto& item : popup.items) found = found || item.first == itemId;
    if (!found) return false;
    sendMessage(window, kMessageCommand, makeWParam(static_cast<uint16_t>(itemId), 0), 0);
    flushPaints();
    return true;
}

bool typeText(WindowHandle handle, const std::string& text) {
    Window* edit = reachable(handle, WindowKind::edit);
    if (!edit || (edit->style & kControlReadOnly)) return false;
    // Typing starts as if the old contents were selected: the first accepted character replaces
    // them, later ones are appended. In a digits-only edit holding "12", typing "x34" refuses the
    // x, then gives "3" and "34". If no character is accepted, the old text stays.
    bool replacing = true;
    for (char character : text) {
        // The edit's text is read anew for each character, so a change made by the parent's
        // handler in between is built upon, not lost.
        const std::string typed = replacing ? std::string(1, character) : edit->text + character;
        if (!editTakesTyping(edit, typed)) continue;
        setWindowText(edit, typed);
        replacing = false;
        // Each setWindowText notifies the parent, whose handler may destroy the edit; the next
        // round would then use a dead window.
        if (!live(edit)) break;
    }
    flushPaints();
    return true;
}

bool replaceText(WindowHandle handle, const std::string& text) {
    Window* edit = reachable(handle, WindowKind::edit);
    if (!edit || (edit->style & kControlReadOnly)) return false;
    // The text is set in one step, with one pair of notifications, and without asking
    // editTakesTyping: a digits-only edit accepts letters this way.
    setWindowText(edit, text);
    flushPaints();
    return true;
}

// typeText with an empty string changes nothing, so clearing has to go through replaceText.
bool clearText(WindowHandle edit) { return replaceText(edit, ""); }

bool moveTrackbar(WindowHandle handle, int32_t position) {
    Window* trackbar = reachable(handle, WindowKind::trackbar);
    if (!trackbar) return false;
    // The position is clamped here first and the message below carries the stored value: on a
    // range of 0 to 100, a request for 150 reports 100.
    setTrackbarPosition(trackbar, position, true);
    LParam control = reinterpret_cast<LParam>(trackbar);
    sendMessage(trackbar->parent, kMessageHScroll,
                makeWParam(kScrollThumbTrack, static_cast<uint16_t>(trackbar->position)), control);
    // Ends the drag that the thumb message stood for. The first handler may have destroyed the
    // trackbar, and its parent can only be read while it lives.
    if (live(trackbar)) sendMessage(trackbar->parent, kMessageHScroll, makeWParam(kScrollEndTrack, 0), control);
    flushPaints();
    return true;
}

bool spinUpDown(WindowHandle handle, bool up) {
    Window* upDown = reachable(handle, WindowKind::upDown);
    if (!upDown) return false;
    // Up always means towards rangeMaximum, which may be the smaller number. With a minimum of 100
    // and a maximum of 0, a step up from 40 has a delta of -1 and gives 39.
    int32_t towardsUpper = upDown->rangeMaximum >= upDown->rangeMinimum ? 1 : -1;
    // The record lives on this stack frame, so the parent may use it only during the call. It
    // shows the position before the step, and the parent can change delta, since the field is read
    // again afterwards.
    UpDownNotification notification{{upDown, static_cast<uintptr_t>(upDown->id), kUpDownDeltaPosition},
                                    upDown->position, up ? towardsUpper : -towardsUpper};
    intptr_t refused = sendMessage(upDown->parent, kMessageNotify, static_cast<WParam>(upDown->id),
                                   reinterpret_cast<LParam>(&notification));
    if (!refused && live(upDown)) {
        // std::clamp needs ordered bounds, and the range may run downwards.
        int32_t low = std::min(upDown->rangeMinimum, upDown->rangeMaximum);
        int32_t high = std::max(upDown->rangeMinimum, upDown->rangeMaximum);
        // The sum is formed in 64 bits, so a large delta put in by the parent cannot overflow
        // before it is clamped.
        upDown->position = std::clamp<int64_t>(int64_t{upDown->position} + notification.delta, low, high);
        notifyChanged(upDown, Change::state);
    }
    flushPaints();
    return true;
}

bool pickComboItem(WindowHandle handle, int32_t index) {
    Window* combo = reachable(handle, WindowKind::comboBox);
    if (!combo || !validItem(*combo, index)) return false;
    comboSetSelection(combo, index);
    // Sent even when the chosen item was already selected, unlike selectListItem, which reports
    // only a change.
    notifyParent(combo, kComboSelectionChanged);
    flushPaints();
    return true;
}

bool selectListItem(WindowHandle handle, int32_t index) {
    Window* list = reachable(handle, WindowKind::listBox);
    if (!list || !validItem(*list, index)) return false;
    // Has to be compared before listSetSelection overwrites the old selection.
    bool changed = list->selection != index;
    listSetSelection(list, index);
    if (changed && (list->style & kControlNotify)) notifyParent(list, kListSelectionChanged);
    flushPaints();
    return true;
}

bool doubleClickListItem(WindowHandle handle, int32_t index) {
    if (!selectListItem(handle, index)) return false;
    // The handler of the selection change may have destroyed the list, so the handle is looked up
    // again.
    Window* list = live(handle);
    if (list && (list->style & kControlNotify)) notifyParent(list, kListDoubleClicked);
    flushPaints();
    return true;
}

bool dragListItem(WindowHandle handle, int32_t from, int32_t to) {
    Window* list = reachable(handle, WindowKind::listBox);
    if (!list || !list->dragList || !validItem(*list, from)) return false;
    // The first move, just past the threshold, begins the drag. The parent
    // may add items then; an index past the end drops below the list.
    Point pressed = itemCentre(list, from);
    if (!mouseOnList(list, pressed, MouseAction::press)) return false;
    mouseOnList(list, {pressed.x, pressed.y + kDragThreshold + 1}, MouseAction::move);
    // Only the pointer is compared, so the test holds even if the parent destroyed the list during
    // the move. The release that follows ends the press, so that it does not stay pending.
    if (core().dragListActive != list) {  // the parent refused the drag
        if (live(list)) mouseOnList(list, pressed, MouseAction::release);
        return true;
    }
    // The index is checked only now, against the items as they are after the drag began. For an
    // index past the end the target lies one row height below the list's bottom edge.
    Point target = validItem(*list, to) ? itemCentre(list, to) : Point{list->rect.width() / 2, list->rect.height() + kListItemHeight};
    mouseOnList(list, target, MouseAction::move);
    // The move to the target also runs the parent's handler, after which the list may be gone.
    if (live(list)) mouseOnList(list, target, MouseAction::release);
    return true;
}

bool mouseMove(WindowHandle window, Point point) { return mouseAt(window, point, MouseAction::move); }
bool mousePress(WindowHandle window, Point point) { return mouseAt(window, point, MouseAction::press); }
bool mouseRelease(WindowHandle window, Point point) { return mouseAt(window, point, MouseAction::release); }
bool mouseDoubleClick(WindowHandle window, Point point) { return mouseAt(window, point, MouseAction::doubleClick); }
bool mouseRightPress(WindowHandle window, Point point) { return mouseAt(window, point, MouseAction::rightPress); }
bool mouseRightRelease(WindowHandle window, Point point) { return mouseAt(window, point, MouseAction::rightRelease); }

bool mouseWheel(WindowHandle window, Point point, int16_t turn) {
    return mouseAt(window, point, MouseAction::wheel, turn);
}

namespace {

bool sendKey(WindowHandle handle, uint32_t message, uint32_t key, uint32_t modifiers) {
    Window* top = topLevel(live(handle));
    if (!top || top->kind == WindowKind::desktop || !isWindowVisible(top) || !isInputEnabled(top)) return false;
    // The key goes to the top-level window as a plain message, without the focus handling of
    // pressKey. A nonzero answer means the window used it.
    const bool taken = sendMessage(top, message, key, modifiers) != 0;
    flushPaints();
    return taken;
}

}  // namespace

bool keyDown(WindowHandle window, uint32_t key, uint32_t modifiers) {
    return sendKey(window, kMessageKeyDown, key, modifiers);
}
bool keyUp(WindowHandle window, uint32_t key, uint32_t modifiers) { return sendKey(window, kMessageKeyUp, key, modifiers); }

Point centreOf(WindowHandle window, WindowHandle control) {
    // Going through screen coordinates works however deeply the control is nested. The result can
    // be passed to the mouse calls together with the same window.
    Rect rect = getWindowRect(control);
    return screenToClient(window, {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
}

void setModalDriver(ModalDriver driver) { core().modalDriver = std::move(driver); }

void answerNextMessageBox(int answer) { core().messageBoxAnswers.push_back(answer); }

// This is the core's own log, not a copy: resetAll empties it, so entries needed after that must
// be copied first.
const std::vector<MessageBoxRequest>& shownMessageBoxes() { return core().messageBoxLog; }

WindowState readState(WindowHandle handle) {
    Window* window = live(handle);
    // A stale handle gives a neutral record with id -1 and every flag false. Both lists of values
    // are positional and must follow the member order of WindowState.
    if (!window) return WindowState{WindowKind::desktop, -1, {}, 0, false, false, false, {}, 0, 0, 0, 0, {}, kNoItem, 0,
                                    kNoItem, false, nullptr, nullptr, {}};
    return {window->kind,
            window->id,
            window->text,
            window->style,
            window->enabled,
            window->visible,
            isInputEnabled(window),
            window->rect,
            window->check,
            window->rangeMinimum,
            window->rangeMaximum,
            window->position,
            window->items,
            window->selection,
            window->topIndex,
            window->insertMark,
            window->dragList,
            getParent(window),
            window->owner,
            window->toolTip};
}

void resetAll() {
    CoreState& state = core();
    // Destroying a window also destroys those it owns, so the loop runs over a copy. Handles in it
    // that have died meanwhile do no harm, as destroyWindow ignores stale ones.
    std::vector<Window*> tops = state.topLevels;
    for (Window* top : tops) destroyWindow(top);
    // The shared state is cleared after the windows are gone, so that anything their destroy
    // handlers still set in these fields is wiped too.
    state.timers.clear();
    state.capture = nullptr;
    state.active = nullptr;
    state.cursor = nullptr;
    state.clock = nullptr;
    state.manualNow = 0;
    state.lastError = 0;
    state.screens = ScreenConfiguration{};
    state.modalDriver = nullptr;
    state.messageBoxAnswers.clear();
    state.fileDialogAnswers.clear();
    state.messageBoxLog.clear();
    state.fileDialogLog.clear();
    state.dragListActive = nullptr;
    state.dragListPressed = nullptr;
}

}  // namespace kivo::ui::automation
