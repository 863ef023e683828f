// Basic types of the windowing layer and the operations every window has:
// handles, message parameters, notification headers, geometry, the
// owner/parent relation, text, enabling and showing.
//
// Geometry is in pixels. A top-level window's rectangle is in screen
// coordinates, a child's in its parent's client coordinates. A window's
// rectangle includes its frame, caption and menu bar; its client area is
// what lies inside them, with (0, 0) at its top-left corner.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#define KIVO_UI_API __attribute__((visibility("default")))

namespace kivo::ui {

struct Window;
using WindowHandle = Window*;
using WParam = uintptr_t;
using LParam = intptr_t;

// Header of every notification record sent with a notify message.
struct NotifyHeader {
    WindowHandle from;
    uintptr_t id;
    int32_t code;
};

struct Point {
    int32_t x = 0, y = 0;
};

struct Size {
    int32_t width = 0, height = 0;
};

// Right and bottom are exclusive.
struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
};

// A window procedure: answers a message sent to its window.
using WindowProc = intptr_t (*)(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

// What a window is. Dialogs and frame windows are containers; the rest are
// the controls a dialog template can hold.
enum class WindowKind : uint32_t {
    desktop,
    frame,
    dialog,
    staticText,
    groupBox,
    pushButton,
    checkBox,
    radioButton,
    edit,
    trackbar,
    upDown,
    comboBox,
    listBox,
    picture,
};

// Window style bits of containers (dialog templates and frame windows).
enum WindowStyle : uint32_t {
    kStyleChild = 1u << 0,
    kStylePopup = 1u << 1,
    kStyleCaption = 1u << 2,
    kStyleSystemMenu = 1u << 3,
    kStyleModalFrame = 1u << 4,
    kStyleToolWindow = 1u << 5,
    kStyleVisible = 1u << 6,
    kStyleClipSiblings = 1u << 7,
    kStyleControlParent = 1u << 8,
    kStyleDisabled = 1u << 9,
};

// Non-client sizes in pixels: what a frame, a caption and a menu bar add
// around the client area.
inline constexpr int32_t kFrameWidth = 3;
inline constexpr int32_t kCaptionHeight = 19;
inline constexpr int32_t kToolCaptionHeight = 15;
inline constexpr int32_t kMenuBarHeight = 19;

// A plain top-level window (the host program's main window, for instance).
// procedure may be null. Answers null when owner is not a live window.
KIVO_UI_API WindowHandle createFrameWindow(const std::string& caption, Rect screenRect, uint32_t style,
                                           WindowHandle owner, WindowProc procedure);

// Destroys a window, its children and the top-level windows it owns; each
// receives the destroy message first. Does nothing for a stale handle.
KIVO_UI_API void destroyWindow(WindowHandle window);

// True while window names a live window (the desktop included).
KIVO_UI_API bool isWindow(WindowHandle window);

// The desktop: parent of every top-level window, its client area the
// primary screen.
KIVO_UI_API WindowHandle desktopWindow();

KIVO_UI_API WindowKind windowKind(WindowHandle window);
KIVO_UI_API uint32_t windowStyle(WindowHandle window);

// A child's parent; a top-level window's owner; null otherwise.
KIVO_UI_API WindowHandle getParent(WindowHandle window);
// The owner of a top-level window, or null.
KIVO_UI_API WindowHandle getOwner(WindowHandle window);
// The top-level window that contains window (window itself when top-level).
KIVO_UI_API WindowHandle topLevelOf(WindowHandle window);
// Children in creation order.
KIVO_UI_API std::vector<WindowHandle> childWindows(WindowHandle window);
// Live top-level windows in creation order (the desktop excluded).
KIVO_UI_API std::vector<WindowHandle> topLevelWindows();

// The numeric id of a child (its control id), -1 when it has none.
KIVO_UI_API int32_t getControlId(WindowHandle window);

// A window's text: a caption, a control's label or an edit's contents.
// Setting an edit's text sends its parent the "about to show" (1024) and
// "changed" (768) notifications through the command message, in that order.
KIVO_UI_API void setWindowText(WindowHandle window, const std::string& text);
KIVO_UI_API std::string getWindowText(WindowHandle window);
// The text shown while the pointer rests on a control; a hidden control's
// shows over its area of the parent (a frame that only marks an area).
KIVO_UI_API void setToolTip(WindowHandle window, const std::string& text);

// Enabling answers whether the window was disabled before.
KIVO_UI_API bool enableWindow(WindowHandle window, bool enable);
// The window's own flag; input reaches it only when it and its ancestors
// (top-level window included) are enabled: see isInputEnabled.
KIVO_UI_API bool isWindowEnabled(WindowHandle window);
KIVO_UI_API bool isInputEnabled(WindowHandle window);

// Showing answers whether the window was visible before. isWindowVisible
// is true when the window and all its ancestors are shown.
KIVO_UI_API bool showWindow(WindowHandle window, bool show);
KIVO_UI_API bool isWindowVisible(WindowHandle window);

// The window's rectangle in screen coordinates; its client rectangle
// (0, 0, client width, client height).
KIVO_UI_API Rect getWindowRect(WindowHandle window);
KIVO_UI_API Rect getClientRect(WindowHandle window);
KIVO_UI_API Point clientToScreen(WindowHandle window, Point point);
KIVO_UI_API Point screenToClient(WindowHandle window, Point point);

// Moves and sizes a window: x, y in screen coordinates for a top-level
// window, in the parent's client coordinates for a child.
KIVO_UI_API void moveWindow(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height);
// Moves keeping the size; sizes keeping the position.
KIVO_UI_API void setWindowPosition(WindowHandle window, int32_t x, int32_t y);
KIVO_UI_API void setWindowSize(WindowHandle window, int32_t width, int32_t height);

// A top-level window that the user may resize (its corner, the window
// manager's maximise), down to a smallest size as setWindowSize takes it.
// From then on it receives kMessageSize after every change of its size,
// whoever made it; a program's setWindowSize is not held to the smallest
// size, the user's resizing is. A smallest size of 0 by 0 makes the window
// fixed again.
KIVO_UI_API void setResizable(WindowHandle window, int32_t minimumWidth, int32_t minimumHeight);
// The smallest size of a resizable window; 0 by 0 for a fixed one.
KIVO_UI_API Size minimumSize(WindowHandle window);

// A word of the caller's own kept with the window (a dialog's state record).
KIVO_UI_API void setWindowData(WindowHandle window, void* data);
KIVO_UI_API void* windowData(WindowHandle window);

// Makes a top-level window the active one; answers the one active before.
KIVO_UI_API WindowHandle setActiveWindow(WindowHandle window);
KIVO_UI_API WindowHandle activeWindow();

// Puts a top-level window over the others on the screen without making it
// the active one.
KIVO_UI_API void raiseWindow(WindowHandle window);

// The keyboard focus. Each top-level window remembers its focused control
// (a dialog from a template starts with its first control that takes the
// focus); getFocus answers the active window's. setFocus makes the
// control's top-level window the active one and answers the control
// focused before.
KIVO_UI_API WindowHandle setFocus(WindowHandle control);
KIVO_UI_API WindowHandle getFocus();

}  // namespace kivo::ui
