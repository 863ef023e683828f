// The headless core's state: the window records and everything the layer
// keeps for the process. Internal to platform/ui.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "kivo/resources/Resources.h"
#include "kivo/ui/Automation.h"
#include "kivo/ui/Drawing.h"
#include "kivo/ui/FileDialog.h"
#include "kivo/ui/MessageBox.h"
#include "kivo/ui/Mouse.h"
#include "kivo/ui/SystemMetrics.h"
#include "kivo/ui/Timer.h"
#include "kivo/ui/View.h"
#include "kivo/ui/Window.h"

namespace kivo::ui {

struct Menu {
    struct Item {
        int32_t id;
        std::string text;
    };
    struct Popup {
        std::string text;
        std::vector<Item> items;
    };
    std::vector<Popup> popups;
};

// A cursor keeps its own copy of the resource's picture: the library it
// came from may be unloaded while the cursor is still shown.
struct Cursor {
    int32_t resourceId = 0;
    StandardCursor shape = StandardCursor::arrow;
    std::vector<std::string> rows;
    std::vector<const char*> rowPointers;
    CursorResource image{};  // rows point into rowPointers; empty for a standard cursor
};

struct Window {
    WindowKind kind = WindowKind::frame;
    int32_t id = -1;
    uint32_t style = 0;  // WindowStyle for containers, ControlStyle for controls
    std::string text;
    std::string toolTip;
    Rect rect;                 // screen for top-level windows, parent client otherwise
    Size minimumSize;          // of a window the user may resize; 0 by 0 when fixed
    Window* parent = nullptr;  // the desktop for top-level windows
    Window* owner = nullptr;
    std::vector<Window*> children;
    bool enabled = true;
    bool visible = false;
    bool destroying = false;
    WindowProc procedure = nullptr;
    void* data = nullptr;

    // Containers.
    std::unique_ptr<Menu> menu;
    bool modal = false;
    bool ended = false;
    intptr_t result = 0;
    Window* focus = nullptr;       // a top-level window's focused control
    // Client width × height, 0x00RRGGBB; empty, standing for the face colour
    // throughout, until something is drawn into it (canvasPixels).
    std::vector<uint32_t> canvas;
    std::optional<Rect> invalid;   // client area awaiting a paint message
    bool eraseInvalid = false;

    // Controls.
    int32_t check = 0;
    int32_t rangeMinimum = 0, rangeMaximum = 100, position = 0;
    std::vector<std::string> items;
    int32_t selection = -1, topIndex = 0, insertMark = -1;
    bool dragList = false;
    Window* buddy = nullptr;
    std::vector<uint32_t> imagePixels;  // a picture's own copy of its bitmap
    BitmapResource image{};
};

struct Timer {
    Window* window;
    uintptr_t id;
    int64_t due;
    uint64_t order;
};

struct CoreState {
    Window desktop;
    std::unordered_map<Window*, std::unique_ptr<Window>> windows;
    std::vector<Window*> topLevels;  // creation order
    WindowView* view = nullptr;
    Window* capture = nullptr;
    Window* active = nullptr;
    CursorHandle cursor = nullptr;
    std::vector<Timer> timers;
    uint64_t timerOrder = 0;
    Clock clock;
    int64_t manualNow = 0;
    std::map<std::string, uint32_t> registeredMessages;
    uint32_t lastError = 0;
    ScreenConfiguration screens;
    bool flushingPaints = false;
    Window* paintingWindow = nullptr;

    // Automation.
    automation::ModalDriver modalDriver;
    std::deque<int> messageBoxAnswers;
    std::deque<std::optional<std::string>> fileDialogAnswers;
    std::vector<MessageBoxRequest> messageBoxLog;
    std::vector<FileDialogRequest> fileDialogLog;
    Window* dragListActive = nullptr;   // the drag list whose drag is under way
    Window* dragListPressed = nullptr;  // a drag list pressed, not yet dragged far enough to begin
    Point dragListPressPoint;           // screen point of that press
};

CoreState& core();

// The live window a handle names, or null; the desktop counts as live.
Window* live(WindowHandle handle);
// live() for a window of one kind.
Window* liveOfKind(WindowHandle handle, WindowKind kind);

bool isContainer(const Window& window);
bool isTopLevel(const Window& window);
// A top-level window the user may resize.
bool isResizable(const Window& window);
Window* topLevel(Window* window);

// Non-client sizes of a window; its client rectangle in its own and in
// screen coordinates.
struct Insets {
    int32_t left, top, right, bottom;
};
Insets nonClientInsets(const Window& window);
Rect clientRect(const Window& window);
Point clientOrigin(const Window& window);

// Creates a window record under parent (null: top-level under the desktop).
Window* createWindowRecord(WindowKind kind, Window* parent, Window* owner);
// Tells the view.
void announceCreated(Window* window);
void notifyChanged(Window* window, Change change);

// The largest width or height of a window, in pixels: what 16-bit mouse
// coordinates can reach, and a bound on the canvas a container keeps.
inline constexpr int32_t kMaxWindowExtent = 16384;

// Resizes the canvas of a container to its client area, all face colour.
void resizeCanvas(Window& window);
// The canvas of a container to draw into, made when first needed; and one
// pixel of it to read.
uint32_t* canvasPixels(Window& window);
uint32_t canvasPixel(const Window& window, size_t index);

// Sends the pending paint messages; done after every piece of input.
void flushPaints();

// Sends a command message with (id, code) to the control's parent.
void notifyParent(Window* control, uint16_t code);

void setLastError(uint32_t code);

// Closes a modal dialog's loop when nothing else will: the cancel command,
// then -1.
void closeUndrivenDialog(Window* dialog);

// The control after (or before) from in top's focus order that can take the
// focus now; the first (or last) when from is not in it; null when none can.
Window* nextFocusable(Window* top, Window* from, bool backward);

// Mouse input at a point of window's client area.
enum class MouseAction { move, press, release, doubleClick, rightPress, rightRelease, wheel };
// wheelTurn: the signed turn of a wheel action.
bool deliverMouse(Window* window, Point point, MouseAction action, int16_t wheelTurn = 0);

// Disables the top-level window of owner while a box or dialog is up;
// answers the window to enable again, or null.
Window* disableOwnerFor(WindowHandle owner);
void enableOwnerAfter(Window* disabled);

}  // namespace kivo::ui
