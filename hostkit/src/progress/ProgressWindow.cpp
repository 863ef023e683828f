#include "progress/ProgressWindow.h"

#include "kivo/ui/Drawing.h"
#include "kivo/ui/Messages.h"
#include "kivo/ui/gtk/GtkView.h"

namespace kivo::hostkit {

namespace {

constexpr int32_t kWidth = 360, kHeight = 44, kMargin = 10;
constexpr ui::Colour kBarColour{53, 132, 228};

struct ProgressWindow {
    ui::WindowHandle window = nullptr;
    std::string label;
    int percent = 0;
};

ProgressWindow& progress() {
    static ProgressWindow state;
    return state;
}

intptr_t progressProcedure(ui::WindowHandle window, uint32_t message, ui::WParam, ui::LParam) {
    if (message != ui::kMessagePaint) return 0;
    ui::DrawingContext* context = ui::beginPaint(window, nullptr);
    const ui::Rect client = ui::getClientRect(window);
    const ui::Rect bar{kMargin, kMargin, client.right - kMargin, client.bottom - kMargin};
    ui::fillRect(context, client, ui::systemColour(ui::SystemColour::face));
    ui::fillRect(context, bar, ui::systemColour(ui::SystemColour::window));
    ui::fillRect(context, {bar.left, bar.top, bar.left + bar.width() * progress().percent / 100, bar.bottom},
                 kBarColour);
    ui::frameRect(context, bar, ui::systemColour(ui::SystemColour::shadow));
    ui::endPaint(window);
    return 0;
}

// The filter's dialog reports its previews' progress too: the window is for
// the run after the dialog, when no other window is up.
bool otherWindowShown(ui::WindowHandle own) {
    for (ui::WindowHandle window : ui::topLevelWindows())
        if (window != own && ui::isWindowVisible(window)) return true;
    return false;
}

}  // namespace

void openProgressWindow(const std::string& label) {
    progress().label = label;
    progress().percent = 0;
}

void showProgressWindow(int percent) {
    ProgressWindow& state = progress();
    if (otherWindowShown(state.window)) return;
    if (!state.window) {
        // The client area is kWidth x kHeight, centred on the screen.
        const int32_t width = kWidth + 2 * ui::kFrameWidth, height = kHeight + ui::kCaptionHeight + 2 * ui::kFrameWidth;
        const ui::Rect screen = ui::getClientRect(ui::desktopWindow());
        const int32_t x = (screen.width() - width) / 2, y = (screen.height() - height) / 2;
        state.window = ui::createFrameWindow("Applying the Stack to " + state.label, {x, y, x + width, y + height},
                                             ui::kStyleCaption | ui::kStyleVisible, nullptr, progressProcedure);
    }
    if (!state.window || percent == state.percent) return;
    state.percent = percent;
    ui::invalidateRect(state.window, nullptr, false);
    ui::updateWindow(state.window);
    ui::gtk::processPendingEvents();
}

void closeProgressWindow() {
    ProgressWindow& state = progress();
    if (state.window) ui::destroyWindow(state.window);
    state.window = nullptr;
}

}  // namespace kivo::hostkit
