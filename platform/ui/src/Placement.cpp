// Window placement over a parent and beside a companion.
#include "kivo/ui/Placement.h"

#include <algorithm>

#include "Core.h"
#include "kivo/ui/SystemMetrics.h"

namespace kivo::ui {

namespace {

// Edges are exclusive, so rectangles that merely touch do not overlap.
bool overlap(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The client rectangle, in screen coordinates, of window's parent or owner,
// or of the desktop.
Rect parentClientOnScreen(WindowHandle window) {
    WindowHandle parent = getParent(window);
    if (!parent) parent = desktopWindow();
    Rect client = getClientRect(parent);
    Point origin = clientToScreen(parent, {0, 0});
    return {origin.x, origin.y, origin.x + client.width(), origin.y + client.height()};
}

}  // namespace

int32_t screenMetric(int32_t index) {
    // Without multi-monitor services the virtual screen is reduced to the primary one: origin at
    // zero, its width and height, and a single monitor.
    if (screenConfiguration().multiMonitorServices) return systemMetric(index);
    switch (index) {
    case kMetricVirtualScreenLeft:
    case kMetricVirtualScreenTop: return 0;
    case kMetricVirtualScreenWidth: return systemMetric(kMetricScreenWidth);
    case kMetricVirtualScreenHeight: return systemMetric(kMetricScreenHeight);
    case kMetricMonitorCount:
    case kMetricSameDisplayFormat: return 1;
    default: return systemMetric(index);
    }
}

void centreOverParent(WindowHandle window) {
    if (!live(window)) return;
    Rect parent = parentClientOnScreen(window);
    Rect own = getWindowRect(window);
    int32_t shift = systemMetric(kMetricCaptionButtonWidth);
    // Without a system menu the shift to the left loses a third, in whole pixels: 18 becomes 12.
    if (!(windowStyle(window) & kStyleSystemMenu)) shift -= shift / 3;
    // Half the spare width goes to the left but only a third of the spare height above. In an 800
    // × 600 parent at the origin, a 300 × 200 window with shift 18 lands at x = 500 / 2 - 18 =
    // 232, y = 400 / 3 = 133. A window larger than its parent has no spare room and starts from
    // the parent's edge.
    int32_t x = parent.left + std::max(0, parent.width() - own.width()) / 2 - shift;
    int32_t y = parent.top + std::max(0, parent.height() - own.height()) / 3;
    int32_t screenWidth = systemMetric(kMetricScreenWidth);
    int32_t screenHeight = systemMetric(kMetricScreenHeight);
    // Pulls the window back from the right and bottom edges of the screen; one larger than the
    // screen starts at 0.
    if (x + own.width() > screenWidth) x = std::max(0, screenWidth - own.width());
    if (y + own.height() > screenHeight) y = std::max(0, screenHeight - own.height());
    setWindowPosition(window, x, y);
}

// Only computes the true centre; it neither moves the window nor keeps it on the screen.
Point centredOverParent(WindowHandle window) {
    Rect parent = parentClientOnScreen(window);
    Rect own = getWindowRect(window);
    return {parent.left + parent.width() / 2 - own.width() / 2, parent.top + parent.height() / 2 - own.height() / 2};
}

Point placeCompanionBeside(WindowHandle window, Point position, WindowHandle companion) {
    Rect companionRect = getWindowRect(companion);
    // Moves the pair left by half the companion's width, so that together they are centred where
    // the window alone would be. Position 100, window 300 and companion 80 wide give 60, with the
    // companion at 360: the pair spans 60 to 440, centre 250. The window itself is not moved, so
    // the caller has to apply the returned position.
    Point moved{position.x - companionRect.width() / 2, position.y};
    setWindowPosition(companion, moved.x + getWindowRect(window).width(), moved.y);
    return moved;
}

void placeRightOf(WindowHandle window, WindowHandle anchor) {
    Rect own = getWindowRect(window);
    Rect anchorRect = getWindowRect(anchor);
    setWindowPosition(window, own.left + anchorRect.width(), anchorRect.top);
}

void keepCompanionBeside(Rect before, Rect after, WindowHandle companion) {
    const Rect own = getWindowRect(companion);
    const int32_t screenRight = screenMetric(kMetricVirtualScreenLeft) + screenMetric(kMetricVirtualScreenWidth);
    const auto besideRightEdge = [&](const Rect& window) {
        // The window's right edge, or further left where the companion would run off the screen:
        // with a right edge of 1800, a screen ending at 1920 and a companion 200 wide, this gives
        // 1720.
        return std::max(0, std::min(window.right, screenRight - own.width()));
    };
    // The companion follows if it stood exactly at its place beside the old rectangle and level
    // with some part of it, or if the window has just come to cover it. Standing anywhere else, it
    // is left alone.
    const bool beside = own.left == besideRightEdge(before) && own.top < before.bottom && before.top < own.bottom;
    const bool newlyCovered = overlap(own, after) && !overlap(own, before);
    if (!beside && !newlyCovered) return;
    setWindowPosition(companion, besideRightEdge(after), own.top);
    raiseWindow(companion);  // where the screen's edge pulls it over the window
}

}  // namespace kivo::ui
