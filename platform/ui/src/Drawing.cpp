// Canvases, invalidation and the paint message.
#include "kivo/ui/Drawing.h"

#include <algorithm>

#include "Core.h"
#include "kivo/ui/Messages.h"

namespace kivo::ui {

namespace {

// Gives 0x00RRGGBB with the top byte zero, the format of a canvas pixel; {0, 120, 215} becomes
// 0x0078D7.
uint32_t packed(Colour colour) {
    return (uint32_t{colour.red} << 16) | (uint32_t{colour.green} << 8) | colour.blue;
}

Rect intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    // Rectangles that do not meet would come out with a negative size, so they are collapsed to an
    // empty one: spans [0, 10) and [20, 30) give left 20 and right 10, and right is then raised to
    // 20.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// The bounding box of both, so it may cover pixels that lie in neither.
Rect unite(const Rect& a, const Rect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// A drawing context is its window's handle under another type, so that a
// context kept past its window's life is recognised as stale.
DrawingContext* contextOf(Window* window) { return reinterpret_cast<DrawingContext*>(window); }

// Turns a context back into its window through live(), and applies the same test as
// getDrawingContext, so a stale context, or one that is not a container's, gives null and the
// drawing calls do nothing.
Window* contextWindow(const DrawingContext* context) {
    Window* window = live(reinterpret_cast<Window*>(const_cast<DrawingContext*>(context)));
    return window && isContainer(*window) && window->kind != WindowKind::desktop ? window : nullptr;
}

// Callers may pass any rectangle, since it is cut to the client area here. The canvas is row after
// row of client.width() pixels without padding, so an unclipped rectangle would spill into
// neighbouring rows or past the canvas.
void fillClipped(Window& window, Rect rect, uint32_t pixel) {
    Rect client = clientRect(window);
    rect = intersect(rect, client);
    if (rect.width() <= 0 || rect.height() <= 0) return;
    uint32_t* canvas = canvasPixels(window);
    for (int32_t y = rect.top; y < rect.bottom; ++y)
        std::fill_n(canvas + static_cast<size_t>(y) * client.width() + rect.left, rect.width(), pixel);
}

// Erases only when the erase request is still pending, that is when beginPaint has not already met
// it. The fill must come before the reset, because it takes its area from window.invalid.
void validate(Window& window) {
    if (window.invalid && window.eraseInvalid) fillClipped(window, *window.invalid, packed(systemColour(SystemColour::face)));
    window.invalid.reset();
    window.eraseInvalid = false;
    if (WindowView* view = core().view) view->canvasChanged(&window);
}

// Lists a parent before its children, so that parents paint first. A container without an invalid
// area is still searched, as its children may have one.
void collectInvalid(Window* window, std::vector<Window*>& invalid) {
    if (window->invalid) invalid.push_back(window);
    for (Window* child : window->children)
        if (isContainer(*child)) collectInvalid(child, invalid);
}

}  // namespace

Colour systemColour(SystemColour which) {
    switch (which) {
    case SystemColour::menu: return {240, 240, 240};
    case SystemColour::window: return {255, 255, 255};
    case SystemColour::text: return {0, 0, 0};
    case SystemColour::highlight: return {0, 120, 215};
    case SystemColour::highlightText: return {255, 255, 255};
    case SystemColour::shadow: return {160, 160, 160};
    case SystemColour::light: return {255, 255, 255};
    default: return {240, 240, 240};
    }
}

// Only marks the area; painting waits for updateWindow or flushPaints. A null rect means the whole
// client area. Repeated calls grow one bounding rectangle, and a single call with erase set keeps
// the erase request for the whole of it until the next paint.
void invalidateRect(WindowHandle handle, const Rect* rect, bool erase) {
    Window* window = live(handle);
    if (!window || !isContainer(*window) || window->kind == WindowKind::desktop) return;
    Rect area = intersect(rect ? *rect : clientRect(*window), clientRect(*window));
    window->invalid = window->invalid ? unite(*window->invalid, area) : area;
    window->eraseInvalid = window->eraseInvalid || erase;
}

void updateWindow(WindowHandle handle) {
    Window* window = live(handle);
    if (!window || !window->invalid) return;
    if (window->procedure) sendMessage(window, kMessagePaint, 0, 0);
    // The paint handler may have destroyed the window, hence the second live(). An area still
    // marked means the handler did not go through endPaint; clearing it here keeps the next flush
    // from sending the same paint message again.
    if (live(window) && window->invalid) validate(*window);
}

void flushPaints() {
    CoreState& state = core();
    // A paint handler may lead back here, for instance by delivering mouse input; the flag makes
    // the inner call return, and the outer loop goes on.
    if (state.flushingPaints) return;
    state.flushingPaints = true;
    // The windows are gathered before any is painted, so handlers may change the window tree
    // without disturbing the walk. One destroyed meanwhile is dropped by live() in updateWindow;
    // one first invalidated after the gathering waits for the next flush.
    std::vector<Window*> invalid;
    for (Window* top : state.topLevels) collectInvalid(top, invalid);
    for (Window* window : invalid) updateWindow(window);
    state.flushingPaints = false;
}

DrawingContext* beginPaint(WindowHandle handle, Rect* invalidArea) {
    Window* window = live(handle);
    if (!window || !isContainer(*window) || window->kind == WindowKind::desktop) return nullptr;
    Rect area = window->invalid ? *window->invalid : Rect{};
    // The background goes in before the handler draws, and clearing the flag afterwards stops
    // validate() in endPaint from wiping the finished drawing. With nothing invalid the area is
    // empty and no pixel is erased.
    if (window->eraseInvalid) fillClipped(*window, area, packed(systemColour(SystemColour::face)));
    window->eraseInvalid = false;
    if (invalidArea) *invalidArea = area;
    // While this is set, drawing on the window does not tell the view of each call; endPaint
    // reports the canvas once for all of them.
    core().paintingWindow = window;
    return contextOf(window);
}

void endPaint(WindowHandle handle) {
    Window* window = live(handle);
    if (!window) return;
    // Cleared only if it still names this window, as another beginPaint may have taken the place
    // since.
    if (core().paintingWindow == window) core().paintingWindow = nullptr;
    validate(*window);
}

DrawingContext* getDrawingContext(WindowHandle handle) {
    Window* window = live(handle);
    return window && isContainer(*window) && window->kind != WindowKind::desktop ? contextOf(window) : nullptr;
}

WindowHandle drawingContextWindow(const DrawingContext* context) { return contextWindow(context); }

void fillRect(DrawingContext* context, const Rect& rect, Colour colour) {
    if (Window* window = contextWindow(context)) {
        fillClipped(*window, rect, packed(colour));
        // Outside a beginPaint and endPaint pair nothing else would report the change, so each
        // call tells the view itself.
        if (core().paintingWindow != window && core().view) core().view->canvasChanged(window);
    }
}

// Draws a frame one pixel thick inside the rectangle. Right and bottom are exclusive: for {0, 0,
// 10, 5} the last column is 9 and the last row 4. Each edge is clipped by itself, so a frame
// partly outside the client area shows just the edges that fall within it.
void frameRect(DrawingContext* context, const Rect& rect, Colour colour) {
    Window* window = contextWindow(context);
    if (!window || rect.width() <= 0 || rect.height() <= 0) return;
    uint32_t pixel = packed(colour);
    fillClipped(*window, {rect.left, rect.top, rect.right, rect.top + 1}, pixel);
    fillClipped(*window, {rect.left, rect.bottom - 1, rect.right, rect.bottom}, pixel);
    fillClipped(*window, {rect.left, rect.top, rect.left + 1, rect.bottom}, pixel);
    fillClipped(*window, {rect.right - 1, rect.top, rect.right, rect.bottom}, pixel);
    if (core().paintingWindow != window && core().view) core().view->canvasChanged(window);
}

void drawPixels(DrawingContext* context, int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* data,
                int32_t rowStride, int32_t pixelStride) {
    Window* window = contextWindow(context);
    if (!window || !data || width <= 0 || height <= 0 || pixelStride <= 0) return;
    Rect client = clientRect(*window);
    Rect area = intersect({x, y, x + width, y + height}, client);
    // A pixel of one or two bytes is taken as grey from its first byte; from three bytes on, the
    // first three are red, green and blue and the rest are skipped.
    bool grey = pixelStride < 3;
    for (int32_t row = area.top; row < area.bottom; ++row) {
        // data stands for the pixel at (x, y), so the offsets count from there and not from the
        // clipped area: with x = -3 and area.left = 0, reading starts three pixels into the row.
        // The signed arithmetic lets a negative rowStride walk through rows stored bottom-up.
        const uint8_t* source = data + static_cast<ptrdiff_t>(row - y) * rowStride;
        uint32_t* target = canvasPixels(*window) + static_cast<size_t>(row) * client.width();
        const uint8_t* pixel = source + static_cast<ptrdiff_t>(area.left - x) * pixelStride;
        if (grey)
            for (int32_t column = area.left; column < area.right; ++column, pixel += pixelStride)
                target[column] = packed({pixel[0], pixel[0], pixel[0]});
        else
            for (int32_t column = area.left; column < area.right; ++column, pixel += pixelStride)
                target[column] = packed({pixel[0], pixel[1], pixel[2]});
    }
    if (core().paintingWindow != window && core().view) core().view->canvasChanged(window);
}

// Hands out the canvas itself, not a copy, as rows of client.width() pixels. A handle without a
// canvas gives an empty view.
CanvasView windowCanvas(WindowHandle handle) {
    Window* window = live(handle);
    if (!window || !isContainer(*window) || window->kind == WindowKind::desktop) return {};
    Rect client = clientRect(*window);
    return {client.width(), client.height(), canvasPixels(*window)};
}

}  // namespace kivo::ui
