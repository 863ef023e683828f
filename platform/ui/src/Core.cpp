// The window tree: window records, their geometry and relations, message
// dispatch, and the operations of Window.h and Messages.h.
#include "Core.h"

#include <algorithm>

#include "kivo/ui/Controls.h"
#include "kivo/ui/Dialog.h"
#include "kivo/ui/Messages.h"

namespace kivo::ui {

// Keeps the process-wide table of window records and carries out the work on it: creating,
// destroying, moving, showing, focusing and messaging windows. Callers hold plain pointers, so
// operations that take a handle look it up with live() first and treat a stale one as absent. A
// change is written to the record and then reported to the attached WindowView, if there is one.
// Messages run a window's procedure at once, and that procedure may destroy windows, so a pointer
// kept across sendMessage needs another live() check before use.
CoreState& core() {
    static CoreState* state = [] {
        auto* created = new CoreState;  // lives as long as the process: windows may outlive static destruction
        created->desktop.kind = WindowKind::desktop;
        created->desktop.visible = true;
        return created;
    }();
    return *state;
}

// The pointer is only compared and looked up, never dereferenced, so a handle whose window has
// been destroyed gives null.
Window* live(WindowHandle handle) {
    CoreState& state = core();
    // The desktop is a member of the state and has no entry in the map, so it needs its own test.
    if (handle == &state.desktop) return handle;
    return handle && state.windows.count(handle) ? handle : nullptr;
}

Window* liveOfKind(WindowHandle handle, WindowKind kind) {
    Window* window = live(handle);
    return window && window->kind == kind ? window : nullptr;
}

// Splits windows that hold others from plain controls. Canvas, non-client area and focus rules all
// hang on this: resizeCanvas ignores controls, and setFocus refuses containers.
bool isContainer(const Window& window) {
    return window.kind == WindowKind::dialog || window.kind == WindowKind::frame || window.kind == WindowKind::desktop;
}

// The desktop has no parent, so it is not top-level itself; code that climbs the tree tests for it
// separately.
bool isTopLevel(const Window& window) { return window.parent == &core().desktop; }

bool isResizable(const Window& window) { return window.minimumSize.width > 0 || window.minimumSize.height > 0; }

// Climbs until the parent is the desktop. Null gives null, and the desktop gives itself.
Window* topLevel(Window* window) {
    while (window && window->parent && !isTopLevel(*window) && window->kind != WindowKind::desktop)
        window = window->parent;
    return window;
}

// The top edge adds up: a captioned window with a menu gets kFrameWidth + kCaptionHeight +
// kMenuBarHeight there and kFrameWidth on the other sides. Controls and the desktop have no
// insets.
Insets nonClientInsets(const Window& window) {
    Insets insets{0, 0, 0, 0};
    if (!isContainer(window) || window.kind == WindowKind::desktop) return insets;
    int32_t frame = window.style & (kStyleModalFrame | kStyleCaption) ? kFrameWidth : 0;
    insets = {frame, frame, frame, frame};
    if (window.style & kStyleCaption) insets.top += window.style & kStyleToolWindow ? kToolCaptionHeight : kCaptionHeight;
    if (window.menu) insets.top += kMenuBarHeight;
    return insets;
}

// Clamped at zero, so a window smaller than its own frame has an empty client area and not a
// negative one, which would break the canvas size.
Rect clientRect(const Window& window) {
    Insets insets = nonClientInsets(window);
    int32_t width = std::max(0, window.rect.width() - insets.left - insets.right);
    int32_t height = std::max(0, window.rect.height() - insets.top - insets.bottom);
    return {0, 0, width, height};
}

// A child's rectangle is relative to its parent's client area, so origins are summed up to the
// top-level window, whose rectangle is already in screen coordinates. With a top-level window at
// (100, 50), insets of 3 left and 22 top, a control at (10, 20) has its origin at (113, 92).
Point clientOrigin(const Window& window) {
    if (window.kind == WindowKind::desktop) return {0, 0};
    Insets insets = nonClientInsets(window);
    Point origin{window.rect.left + insets.left, window.rect.top + insets.top};
    if (window.parent && !isTopLevel(window)) {
        Point parentOrigin = clientOrigin(*window.parent);
        origin.x += parentOrigin.x;
        origin.y += parentOrigin.y;
    }
    return origin;
}

// The map owns the record; parent, children, owner and topLevels hold plain pointers. The record
// is allocated on its own, so its address, which serves as the handle, stays the same when the map
// grows.
Window* createWindowRecord(WindowKind kind, Window* parent, Window* owner) {
    CoreState& state = core();
    auto record = std::make_unique<Window>();
    Window* window = record.get();
    window->kind = kind;
    window->parent = parent ? parent : &state.desktop;
    window->owner = owner;
    state.windows.emplace(window, std::move(record));
    if (parent)
        parent->children.push_back(window);
    else
        state.topLevels.push_back(window);
    // The range in a new record is 0 to 100, which suits other kinds but not this one.
    if (kind == WindowKind::upDown) {
        window->rangeMinimum = kUpDownDefaultLower;
        window->rangeMaximum = kUpDownDefaultUpper;
    }
    return window;
}

void announceCreated(Window* window) {
    if (WindowView* view = core().view) view->windowCreated(window);
}

void notifyChanged(Window* window, Change change) {
    if (WindowView* view = core().view) view->windowChanged(window, change);
}

// Swapping with an empty vector gives the memory back, where clear() would keep it. The old pixels
// are lost, so the whole client area is marked for painting and erasing.
void resizeCanvas(Window& window) {
    if (!isContainer(window)) return;
    // Made when first drawn into: a window that goes before it is painted (a
    // panel of a Stack too long to show) never holds one.
    std::vector<uint32_t>().swap(window.canvas);
    window.invalid = clientRect(window);
    window.eraseInvalid = true;
}

namespace {

// Packs to 0x00RRGGBB: red 0x12, green 0x34 and blue 0x56 give 0x00123456.
uint32_t facePixel() {
    const Colour face = systemColour(SystemColour::face);
    return (uint32_t{face.red} << 16) | (uint32_t{face.green} << 8) | face.blue;
}

}  // namespace

// The pointer holds until the next resizeCanvas or the window's end. An empty client area leaves
// the canvas empty, and then there is nothing to write to.
uint32_t* canvasPixels(Window& window) {
    const Rect client = clientRect(window);
    if (window.canvas.empty()) window.canvas.assign(static_cast<size_t>(client.width()) * client.height(), facePixel());
    return window.canvas.data();
}

// Reading does not allocate a canvas. The index is not checked, so callers keep it below client
// width times height.
uint32_t canvasPixel(const Window& window, size_t index) {
    return window.canvas.empty() ? facePixel() : window.canvas[index];
}

// The id is cut to 16 bits, so the default of -1 arrives as 65535. The parent may destroy the
// control while handling this; callers that go on using it check live() again, as setWindowText
// does.
void notifyParent(Window* control, uint16_t code) {
    if (!control->parent) return;
    sendMessage(control->parent, kMessageCommand, makeWParam(static_cast<uint16_t>(control->id), code),
                reinterpret_cast<LParam>(control));
}

// Creation calls set this when they fail and leave it alone when they succeed, so it tells
// something only after a failure.
void setLastError(uint32_t code) { core().lastError = code; }

uint32_t lastError() { return core().lastError; }

std::string errorMessageText(uint32_t code) {
    switch (code) {
    case kErrorNone: return "The operation completed successfully.";
    case kErrorInvalidWindow: return "Invalid window handle.";
    case kErrorResourceNotFound: return "The specified resource name cannot be found in the image file.";
    default: return "Unknown error " + std::to_string(code) + ".";
    }
}

// Null for an owner that is already disabled, so that the matching enableOwnerAfter does not
// enable a window that an outer dialog, or the program itself, had disabled.
Window* disableOwnerFor(WindowHandle owner) {
    Window* top = topLevel(live(owner));
    if (!top || top->kind == WindowKind::desktop || !top->enabled) return nullptr;
    enableWindow(top, false);
    return top;
}

// The owner may have been destroyed while the dialog was up, and null is passed when nothing was
// disabled; live() covers both.
void enableOwnerAfter(Window* disabled) {
    if (live(disabled)) enableWindow(disabled, true);
}

// --- Window.h -------------------------------------------------------------

WindowHandle createFrameWindow(const std::string& caption, Rect screenRect, uint32_t style, WindowHandle owner,
                               WindowProc procedure) {
    // No owner is fine; an owner that is no longer live is an error.
    if (owner && !live(owner)) {
        setLastError(kErrorInvalidWindow);
        return nullptr;
    }
    Window* window = createWindowRecord(WindowKind::frame, nullptr, owner);
    window->style = style;
    window->text = caption;
    // The far edges are rebuilt from the clamped size: a width of 20000 becomes 16384 and a
    // negative one 0, while the position stays as given.
    window->rect = {screenRect.left, screenRect.top, screenRect.left + std::clamp(screenRect.width(), 0, kMaxWindowExtent),
                    screenRect.top + std::clamp(screenRect.height(), 0, kMaxWindowExtent)};
    window->procedure = procedure;
    // Set directly and not through enableWindow, because the view has not yet been told of this
    // window.
    window->enabled = !(style & kStyleDisabled);
    resizeCanvas(*window);
    announceCreated(window);
    // Shown only after announceCreated, so the view knows the window before it hears of the
    // visibility change.
    if (style & kStyleVisible) showWindow(window, true);
    return window;
}

// As the platform does: the window hears of its destruction first, then its
// owned windows and children go, then the window itself.
void destroyWindow(WindowHandle handle) {
    CoreState& state = core();
    Window* window = live(handle);
    // The destroying flag stops a second entry, for example when the window's procedure calls
    // destroyWindow while handling the destroy message.
    if (!window || window == &state.desktop || window->destroying) return;
    window->destroying = true;
    if (state.capture == window) releaseCapture();
    if (state.dragListActive == window) state.dragListActive = nullptr;
    if (state.dragListPressed == window) state.dragListPressed = nullptr;
    sendMessage(window, kMessageDestroy, 0, 0);
    // Gathered first, because each nested call removes entries from topLevels while this loop
    // would still be walking it. A window that goes in the meantime is skipped by the live() test
    // of its own call.
    std::vector<Window*> owned;
    for (Window* top : state.topLevels)
        if (top->owner == window) owned.push_back(top);
    for (Window* each : owned) destroyWindow(each);
    // A copy, since every child destroyed takes itself out of window->children.
    std::vector<Window*> children = window->children;
    for (Window* child : children) destroyWindow(child);
    // The view hears of this after the owned windows and children are gone, but while the record
    // can still be read.
    if (state.view) state.view->windowDestroyed(window);
    // The sizes are compared so that the view is told only when a timer was really removed.
    size_t timersBefore = state.timers.size();
    std::erase_if(state.timers, [window](const Timer& timer) { return timer.window == window; });
    if (state.timers.size() != timersBefore && state.view) state.view->timersChanged();
    // No other window is made active in its place; that is left to the caller, as runModal does
    // for the owner.
    if (state.active == window) state.active = nullptr;
    // Needs the parent chain, so it has to come before the record is erased.
    if (Window* top = topLevel(window); top && top->focus == window) top->focus = nullptr;
    if (state.paintingWindow == window) state.paintingWindow = nullptr;
    // Searched from the end, where the window last made is: many windows
    // destroyed newest first (the panels of a long Stack) go at once each.
    auto unlist = [window](std::vector<Window*>& windows) {
        // A reverse iterator's base() lies one past its element, so the next one's base() is the
        // element itself: for the last of three windows, found.base() is the end and
        // next(found).base() is index 2.
        auto found = std::find(windows.rbegin(), windows.rend(), window);
        if (found != windows.rend()) windows.erase(std::next(found).base());
    };
    if (isTopLevel(*window))
        unlist(state.topLevels);
    else if (Window* parent = live(window->parent))
        unlist(parent->children);
    // Frees the record; from here on the handle is dead and live() answers null for it.
    state.windows.erase(window);
}

bool isWindow(WindowHandle window) { return live(window) != nullptr; }

// The rectangle is refreshed on every call, so it follows the screen configuration. Code that
// needs the desktop's size goes through here and does not read the record directly.
WindowHandle desktopWindow() {
    Window& desktop = core().desktop;
    desktop.rect = {0, 0, core().screens.primaryWidth, core().screens.primaryHeight};
    return &desktop;
}

// A dead handle also answers desktop; use isWindow to tell the two apart.
WindowKind windowKind(WindowHandle handle) {
    Window* window = live(handle);
    return window ? window->kind : WindowKind::desktop;
}

uint32_t windowStyle(WindowHandle handle) {
    Window* window = live(handle);
    return window ? window->style : 0;
}

// A top-level window answers its owner, which may be null, and never the desktop.
WindowHandle getParent(WindowHandle handle) {
    Window* window = live(handle);
    if (!window || window->kind == WindowKind::desktop) return nullptr;
    return isTopLevel(*window) ? window->owner : window->parent;
}

WindowHandle getOwner(WindowHandle handle) {
    Window* window = live(handle);
    return window ? window->owner : nullptr;
}

WindowHandle topLevelOf(WindowHandle handle) { return topLevel(live(handle)); }

// Returns a copy, so the caller may destroy children while going through it.
std::vector<WindowHandle> childWindows(WindowHandle handle) {
    Window* window = live(handle);
    return window ? window->children : std::vector<WindowHandle>{};
}

std::vector<WindowHandle> topLevelWindows() { return core().topLevels; }

// -1 stands both for a dead handle and for a window that was never given an id.
int32_t getControlId(WindowHandle handle) {
    Window* window = live(handle);
    return window ? window->id : -1;
}

// Reported as a text change, the same notice that a new caption gives.
void setToolTip(WindowHandle handle, const std::string& text) {
    Window* window = live(handle);
    if (!window || window->kind == WindowKind::desktop) return;
    window->toolTip = text;
    notifyChanged(window, Change::text);
}

// There is no comparison with the old text, so setting the same text notifies again. An edit's
// parent gets two commands in order, and the first may destroy the control, hence the check before
// the second.
void setWindowText(WindowHandle handle, const std::string& text) {
    Window* window = live(handle);
    if (!window || window->kind == WindowKind::desktop) return;
    window->text = text;
    notifyChanged(window, Change::text);
    if (window->kind == WindowKind::edit) {
        notifyParent(window, kEditAboutToShow);
        if (live(window)) notifyParent(window, kEditChanged);
    }
}

std::string getWindowText(WindowHandle handle) {
    Window* window = live(handle);
    return window ? window->text : std::string();
}

// Answers whether the window was disabled before, not whether the call worked: enabling a disabled
// window gives true. The view is told only when the state changes.
bool enableWindow(WindowHandle handle, bool enable) {
    Window* window = live(handle);
    if (!window) return false;
    bool wasDisabled = !window->enabled;
    if (window->enabled != enable) {
        window->enabled = enable;
        notifyChanged(window, Change::enabled);
    }
    return wasDisabled;
}

bool isWindowEnabled(WindowHandle handle) {
    Window* window = live(handle);
    return window && window->enabled;
}

// Unlike isWindowEnabled, this asks the ancestors too: an enabled button in a disabled panel gives
// false. The climb ends at the top-level window, so a disabled owner does not count.
bool isInputEnabled(WindowHandle handle) {
    for (Window* window = live(handle); window; window = window->parent) {
        if (!window->enabled) return false;
        if (window->kind == WindowKind::desktop || isTopLevel(*window)) return true;
    }
    return false;
}

bool showWindow(WindowHandle handle, bool show) {
    Window* window = live(handle);
    if (!window) return false;
    bool wasVisible = window->visible;
    if (window->visible != show) {
        window->visible = show;
        notifyChanged(window, Change::visible);
    }
    return wasVisible;
}

// The window's own flag is not enough: a control marked visible in a hidden dialog is not visible.
bool isWindowVisible(WindowHandle handle) {
    for (Window* window = live(handle); window; window = window->parent) {
        if (!window->visible) return false;
        if (window->kind == WindowKind::desktop || isTopLevel(*window)) return true;
    }
    return false;
}

// Starts from the parent's client origin and not the window's own, which would add the window's
// insets. With that origin at (113, 92), a control at (10, 20) starts at (123, 112).
Rect getWindowRect(WindowHandle handle) {
    Window* window = live(handle);
    if (!window) return {};
    if (window->kind == WindowKind::desktop) return desktopWindow()->rect;
    if (isTopLevel(*window)) return window->rect;
    Point origin = clientOrigin(*window->parent);
    return {origin.x + window->rect.left, origin.y + window->rect.top, origin.x + window->rect.right,
            origin.y + window->rect.bottom};
}

Rect getClientRect(WindowHandle handle) {
    Window* window = live(handle);
    if (!window) return {};
    if (window->kind == WindowKind::desktop) return desktopWindow()->rect;
    return clientRect(*window);
}

Point clientToScreen(WindowHandle handle, Point point) {
    Window* window = live(handle);
    if (!window) return point;
    Point origin = clientOrigin(*window);
    return {point.x + origin.x, point.y + origin.y};
}

Point screenToClient(WindowHandle handle, Point point) {
    Window* window = live(handle);
    if (!window) return point;
    Point origin = clientOrigin(*window);
    return {point.x - origin.x, point.y - origin.y};
}

void moveWindow(WindowHandle handle, int32_t x, int32_t y, int32_t width, int32_t height) {
    Window* window = live(handle);
    if (!window || window->kind == WindowKind::desktop) return;
    Rect next{x, y, x + std::clamp(width, 0, kMaxWindowExtent), y + std::clamp(height, 0, kMaxWindowExtent)};
    // A pure move keeps the canvas; only a new size throws it away and asks for a full repaint.
    bool resized = next.width() != window->rect.width() || next.height() != window->rect.height();
    window->rect = next;
    if (resized) resizeCanvas(*window);
    notifyChanged(window, Change::geometry);
    // Sent last, because the procedure may destroy the window. It carries the client size, not the
    // outer one, and windows of fixed size do not get it.
    if (resized && isResizable(*window)) {
        const Rect client = clientRect(*window);
        sendMessage(window, kMessageSize, 0, makePointParam(client.width(), client.height()));
    }
}

void setWindowPosition(WindowHandle handle, int32_t x, int32_t y) {
    Window* window = live(handle);
    if (window) moveWindow(window, x, y, window->rect.width(), window->rect.height());
}

void setWindowSize(WindowHandle handle, int32_t width, int32_t height) {
    Window* window = live(handle);
    if (window) moveWindow(window, window->rect.left, window->rect.top, width, height);
}

// Zero for both sides makes the window fixed again. The current size is left alone even when it is
// below the new minimum.
void setResizable(WindowHandle handle, int32_t minimumWidth, int32_t minimumHeight) {
    Window* window = live(handle);
    if (!window || !isTopLevel(*window)) return;
    window->minimumSize = {std::clamp(minimumWidth, 0, kMaxWindowExtent), std::clamp(minimumHeight, 0, kMaxWindowExtent)};
    notifyChanged(window, Change::geometry);
}

Size minimumSize(WindowHandle handle) {
    Window* window = live(handle);
    return window ? window->minimumSize : Size{};
}

// The pointer is only stored; destroyWindow does not free what it points to.
void setWindowData(WindowHandle handle, void* data) {
    if (Window* window = live(handle)) window->data = data;
}

void* windowData(WindowHandle handle) {
    Window* window = live(handle);
    return window ? window->data : nullptr;
}

// A control or panel activates the top-level window it sits in. A dead handle or the desktop
// changes nothing, and the previous window is returned either way.
WindowHandle setActiveWindow(WindowHandle handle) {
    Window* previous = core().active;
    Window* window = topLevel(live(handle));
    if (window && window->kind != WindowKind::desktop) {
        core().active = window;
        notifyChanged(window, Change::active);
    }
    return previous;
}

WindowHandle activeWindow() { return core().active; }

// Only the view is told: topLevels stays in creation order.
void raiseWindow(WindowHandle handle) {
    Window* window = live(handle);
    if (window && isTopLevel(*window) && window->kind != WindowKind::desktop) notifyChanged(window, Change::raised);
}

WindowHandle setFocus(WindowHandle handle) {
    Window* previous = getFocus();
    Window* control = live(handle);
    if (!control || isContainer(*control)) return previous;
    Window* top = topLevel(control);
    // Each top-level window remembers its own focus. It is stored before activation, so getFocus
    // already answers this control when the view hears of the active window.
    top->focus = control;
    if (top != core().active) setActiveWindow(top);
    notifyChanged(control, Change::focus);
    return previous;
}

// Only the active window's focus counts; what other top-level windows remember stays hidden until
// they are activated.
WindowHandle getFocus() {
    Window* active = core().active;
    return active ? active->focus : nullptr;
}

namespace {

bool takesFocus(const Window& window) {
    switch (window.kind) {
    case WindowKind::pushButton:
    case WindowKind::checkBox:
    case WindowKind::radioButton:
    case WindowKind::edit:
    case WindowKind::trackbar:
    case WindowKind::comboBox:
    case WindowKind::listBox: return true;
    default: return false;
    }
}

// The controls that can take the focus now, in creation order, those of
// shown child panels where the panel stands.
void collectFocusable(Window* container, std::vector<Window*>& into) {
    for (Window* child : container->children) {
        if (isContainer(*child)) {
            // A hidden panel is skipped whole. A shown but disabled one is walked, and its
            // controls then fail isInputEnabled.
            if (child->visible) collectFocusable(child, into);
        } else if (takesFocus(*child) && isWindowVisible(child) && isInputEnabled(child)) {
            into.push_back(child);
        }
    }
}

}  // namespace

Window* nextFocusable(Window* top, Window* from, bool backward) {
    std::vector<Window*> order;
    collectFocusable(top, order);
    if (order.empty()) return nullptr;
    auto at = std::find(order.begin(), order.end(), from);
    // Covers a null from, and a control that was hidden or disabled while it had the focus.
    if (at == order.end()) return backward ? order.back() : order.front();
    size_t index = static_cast<size_t>(at - order.begin());
    // Wraps at both ends. With three controls, backward from 0 gives (0 + 3 - 1) % 3 = 2 and
    // forward from 2 gives 0; adding the size first keeps the unsigned index from going below
    // zero.
    return order[backward ? (index + order.size() - 1) % order.size() : (index + 1) % order.size()];
}

// --- Messages.h -----------------------------------------------------------

intptr_t sendMessage(WindowHandle handle, uint32_t message, WParam wParam, LParam lParam) {
    // A direct call with no queue: the procedure has finished when this returns. A dead window and
    // one without a procedure both answer 0.
    Window* window = live(handle);
    if (!window || !window->procedure) return 0;
    return window->procedure(window, message, wParam, lParam);
}

uint32_t registerMessage(const std::string& name) {
    auto& registered = core().registeredMessages;
    auto found = registered.find(name);
    if (found != registered.end()) return found->second;
    // Numbers follow the count of names, so the first name gets kFirstRegisteredMessage and the
    // second one more. They stay unique only as long as no name is removed.
    uint32_t id = kFirstRegisteredMessage + static_cast<uint32_t>(registered.size());
    registered.emplace(name, id);
    return id;
}

// --- View.h ---------------------------------------------------------------

void setWindowView(WindowView* view) { core().view = view; }
WindowView* windowView() { return core().view; }

}  // namespace kivo::ui
