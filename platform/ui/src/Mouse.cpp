// Mouse capture, cursors, and the delivery of mouse input: to the capture,
// to a drag list (turned into its notifications), or to the window under
// the point.
#include "kivo/ui/Mouse.h"

#include <cstdlib>
#include <deque>

#include "Core.h"
#include "kivo/ui/Controls.h"
#include "kivo/ui/Dialog.h"
#include "kivo/ui/Messages.h"

namespace kivo::ui {

namespace {

void announceCursor() {
    if (WindowView* view = core().view) view->cursorChanged();
}

// Static texts, group boxes and pictures let the mouse through to their dialog.
bool transparentToMouse(const Window& window) {
    return window.kind == WindowKind::staticText || window.kind == WindowKind::groupBox ||
           window.kind == WindowKind::picture;
}

// The deepest shown window under a point of window's client area.
Window* windowAt(Window* window, Point point) {
    // The first matching child in list order wins. Child rectangles are relative to the parent's
    // client area, so the point is shifted on the way down: (50, 40) in a child at (20, 10)
    // becomes (30, 30). If no child matches, the window itself is the answer.
    for (Window* child : window->children) {
        if (!child->visible || transparentToMouse(*child) || !child->rect.contains(point)) continue;
        if (isContainer(*child)) return windowAt(child, {point.x - child->rect.left, point.y - child->rect.top});
        return child;
    }
    return window;
}

// Any answer but copy or move, zero included, shows the stop cursor.
CursorHandle cursorForDragAnswer(intptr_t answer) {
    switch (answer) {
    case kDragCursorCopy: return standardCursor(StandardCursor::copy);
    case kDragCursorMove: return standardCursor(StandardCursor::move);
    default: return standardCursor(StandardCursor::stop);
    }
}

intptr_t sendDragNotification(Window* list, uint32_t notification, Point screen) {
    // The info lives on this stack frame, so the parent must not keep the pointer after handling
    // the message.
    DragListInfo info{notification, list, screen};
    return sendMessage(list->parent, dragListMessage(), static_cast<WParam>(list->id), reinterpret_cast<LParam>(&info));
}

// A press on a list item selects it, telling the parent when the selection
// changed; answers the item, or kNoItem.
int32_t pressListItem(Window* list, Point screen) {
    int32_t index = listItemFromPoint(list, screen, false);
    if (index != kNoItem && index != list->selection) {
        listSetSelection(list, index);
        // The parent hears of it only if the list has the notify style. Its handler may destroy
        // the list, so callers check live() before using the list again.
        if (list->style & kControlNotify) notifyParent(list, kListSelectionChanged);
    }
    return index;
}

void doubleClickList(Window* list, Point screen) {
    if (pressListItem(list, screen) != kNoItem && live(list) && (list->style & kControlNotify))
        notifyParent(list, kListDoubleClicked);
}

// The distance must exceed kDragThreshold along one axis; a move of exactly that much still counts
// as a click.
bool pastDragThreshold(Point from, Point to) {
    return std::abs(to.x - from.x) > kDragThreshold || std::abs(to.y - from.y) > kDragThreshold;
}

// A press on a drag list holds the capture and waits: moving past the
// threshold begins a drag from the pressed point, releasing first makes it
// a click on the list.
bool dragListInput(Window* list, Point screen, MouseAction action) {
    CoreState& state = core();
    switch (action) {
    case MouseAction::press:
        // One press or drag at a time: dragListPressed holds a press that is still undecided and
        // dragListActive a drag under way, and a new press is refused while either is set.
        if (state.dragListActive || state.dragListPressed) return false;
        state.dragListPressed = list;
        state.dragListPressPoint = screen;
        // With the capture held, moves and the release reach this list even when the pointer has
        // left it.
        setCapture(list);
        return true;
    case MouseAction::move:
        if (state.dragListPressed == list && pastDragThreshold(state.dragListPressPoint, screen)) {
            // Cleared before the parent is asked, so that a later release is not taken for a
            // click.
            state.dragListPressed = nullptr;
            // The parent refuses the drag by answering zero, or may destroy the list in its
            // handler. Neither state field names the list at this point, so releasing the capture
            // sends no kDragCancelled.
            if (!sendDragNotification(list, kDragBegin, state.dragListPressPoint) || !live(list)) {
                releaseCapture();
                return true;
            }
            state.dragListActive = list;
        }
        // The move that starts a drag goes on to here, so the parent gets kDragBegin with the
        // pressed point and then kDragging with the present one. The answer to the latter picks
        // the cursor.
        if (state.dragListActive == list) setCursor(cursorForDragAnswer(sendDragNotification(list, kDragging, screen)));
        return true;
    case MouseAction::release:
        if (state.dragListPressed == list) {
            state.dragListPressed = nullptr;
            releaseCapture();
            // The click counts at the pressed point, not at the release, which may be a few pixels
            // away.
            pressListItem(list, state.dragListPressPoint);
            return true;
        }
        if (state.dragListActive != list) return true;
        // Must be cleared before releaseCapture(), which would otherwise see a drag still active
        // and send kDragCancelled ahead of kDragDropped.
        state.dragListActive = nullptr;
        releaseCapture();
        sendDragNotification(list, kDragDropped, screen);
        setCursor(standardCursor(StandardCursor::arrow));
        return true;
    case MouseAction::doubleClick:
        if (state.dragListActive == list) return false;
        // Drops a press still waiting, so that the double click is not followed by a click or a
        // drag from it.
        if (state.dragListPressed == list) {
            state.dragListPressed = nullptr;
            releaseCapture();
        }
        doubleClickList(list, screen);
        return true;
    default: return false;
    }
}

uint32_t mouseMessage(MouseAction action) {
    switch (action) {
    case MouseAction::press: return kMessageLeftButtonDown;
    case MouseAction::release: return kMessageLeftButtonUp;
    case MouseAction::doubleClick: return kMessageLeftButtonDoubleClick;
    case MouseAction::rightPress: return kMessageRightButtonDown;
    case MouseAction::rightRelease: return kMessageRightButtonUp;
    case MouseAction::wheel: return kMessageMouseWheel;
    default: return kMessageMouseMove;
    }
}

}  // namespace

bool deliverMouse(Window* window, Point point, MouseAction action, int16_t wheelTurn) {
    CoreState& state = core();
    // The point arrives relative to window, but the target may be another one, so it travels in
    // screen coordinates and is made local to the target just before sending.
    Point screen = clientToScreen(window, point);
    Window* target = state.capture ? state.capture : windowAt(window, point);
    // Input held by a capture skips this test and goes to the capturing window regardless.
    if (!state.capture && !isInputEnabled(target)) return false;
    bool delivered = true;
    const bool leftButton = action != MouseAction::rightPress && action != MouseAction::rightRelease &&
                            action != MouseAction::wheel;
    // Lists take the left button only; the right button and the wheel are reported as not
    // delivered.
    if (target->kind == WindowKind::listBox && !leftButton) {
        delivered = false;
    } else if (target->kind == WindowKind::listBox && target->dragList) {
        delivered = dragListInput(target, screen, action);
    } else if (target->kind == WindowKind::listBox) {
        // On a plain list moves and releases have no effect, yet they count as delivered.
        if (action == MouseAction::press) pressListItem(target, screen);
        if (action == MouseAction::doubleClick) doubleClickList(target, screen);
    } else if (isContainer(*target)) {
        Point local = screenToClient(target, screen);
        // The cast keeps the bits of a negative turn: -120 travels as 65416 and reads as -120
        // again once taken as int16_t.
        sendMessage(target, mouseMessage(action), makeWParam(0, static_cast<uint16_t>(wheelTurn)),
                    makePointParam(local.x, local.y));
    } else {
        delivered = false;
    }
    // Paints what the handlers invalidated before returning, so the canvases are up to date when
    // the caller looks at them.
    flushPaints();
    return delivered;
}

WindowHandle setCapture(WindowHandle handle) {
    CoreState& state = core();
    Window* previous = state.capture;
    Window* window = live(handle);
    // A dead handle, or the window that already has the capture, changes nothing and sends no
    // messages.
    if (!window || window == previous) return previous;
    // The old holder is released in full first, so it gets its capture message, and a drag on it
    // is cancelled, before the new window takes over.
    if (previous) releaseCapture();
    state.capture = window;
    if (state.view) state.view->captureChanged(window);
    return previous;
}

void releaseCapture() {
    CoreState& state = core();
    Window* lost = state.capture;
    if (!lost) return;
    // Cleared before any message goes out, so a handler sees no capture and a nested call returns
    // at once.
    state.capture = nullptr;
    // A press that loses the capture before its release is forgotten: it becomes neither a click
    // nor a drag.
    if (state.dragListPressed == lost) state.dragListPressed = nullptr;
    if (state.view) state.view->captureChanged(nullptr);
    sendMessage(lost, kMessageCaptureChanged, 0, 0);
    // Reached with a drag still active only when it was cut short; an ordinary drop clears
    // dragListActive beforehand. The field is reset before sending, so the cancellation goes out
    // once.
    if (state.dragListActive == lost) {
        state.dragListActive = nullptr;
        sendDragNotification(lost, kDragCancelled, {});
    }
}

WindowHandle getCapture() { return core().capture; }

CursorHandle standardCursor(StandardCursor shape) {
    // Indexed by the shape's value, so the entries must stand in the order of the enumerators.
    // Each shape keeps one address, which lets setCursor compare handles.
    static const Cursor cursors[] = {{0, StandardCursor::arrow, {}, {}, {}},
                                     {0, StandardCursor::stop, {}, {}, {}},
                                     {0, StandardCursor::copy, {}, {}, {}},
                                     {0, StandardCursor::move, {}, {}, {}}};
    return &cursors[static_cast<int>(shape)];
}

// Loaded cursors live as long as the process, one per distinct picture, so
// that loading the same cursor on every run of a filter does not grow.
CursorHandle loadCursor(void* library, int32_t id) {
    // A deque leaves its elements in place when it grows at the end, so handles given out earlier
    // stay valid; a vector would move them.
    static std::deque<Cursor> loaded;
    auto* image = static_cast<const CursorResource*>(resources::findResource(library, resources::kTypeCursor, id));
    if (!image || image->width <= 0 || image->height <= 0 || !image->rows) return nullptr;
    std::vector<std::string> rows;
    for (int32_t y = 0; y < image->height; ++y) rows.emplace_back(image->rows[y] ? image->rows[y] : "");
    // The height is compared through the number of rows. The library takes no part, so equal
    // pictures with the same id from two libraries share one cursor.
    for (const Cursor& cursor : loaded)
        if (cursor.resourceId == id && cursor.rows == rows && cursor.image.hotX == image->hotX &&
            cursor.image.hotY == image->hotY && cursor.image.width == image->width)
            return &cursor;
    Cursor& cursor = loaded.emplace_back();
    cursor.resourceId = id;
    cursor.rows = std::move(rows);
    // These pointers lead into the strings of cursor.rows, so the rows must not change from here
    // on.
    for (const std::string& row : cursor.rows) cursor.rowPointers.push_back(row.c_str());
    cursor.image = {image->width, image->height, image->hotX, image->hotY, cursor.rowPointers.data()};
    return &cursor;
}

CursorHandle setCursor(CursorHandle cursor) {
    CoreState& state = core();
    CursorHandle previous = state.cursor ? state.cursor : standardCursor(StandardCursor::arrow);
    // A null cursor changes nothing and so serves to ask for the current one. The view is told
    // only when the handle differs from the one stored.
    if (cursor && cursor != state.cursor) {
        state.cursor = cursor;
        announceCursor();
    }
    return previous;
}

CursorHandle currentCursor() {
    CursorHandle cursor = core().cursor;
    return cursor ? cursor : standardCursor(StandardCursor::arrow);
}

CursorInfo cursorInfo(CursorHandle cursor) {
    if (!cursor) cursor = standardCursor(StandardCursor::arrow);
    // Standard cursors have no rows, so they are described by shape alone, with zero sizes and a
    // null image.
    if (cursor->rows.empty()) return {0, cursor->shape, 0, 0, 0, 0, nullptr};
    const CursorResource& image = cursor->image;
    return {cursor->resourceId, cursor->shape, image.width, image.height, image.hotX, image.hotY, &cursor->image};
}

}  // namespace kivo::ui
