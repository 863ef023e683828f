/*
 * Keeps one progress window for the process, driven by calls from the run. openProgressWindow only
 * resets the shared state; the first showProgressWindow with no other window visible creates the
 * dialog, and later ones store the percentage that the dialog procedure reads when it paints.
 * Cancel travels the other way: the procedure sets a flag while events are processed, and
 * progressWindowCancelled hands it to the caller.
 */
#include "progress/ProgressWindow.h"

#include "kivo/ui/Dialog.h"
#include "kivo/ui/Drawing.h"
#include "kivo/ui/Messages.h"
#include "kivo/ui/gtk/GtkView.h"

namespace kivo::hostkit {

namespace {

// The layout in dialog units: the bar across the top, the percentage under
// its left end and Cancel under its right one.
constexpr int16_t kWidth = 240, kHeight = 42, kMargin = 7;
constexpr int16_t kBarHeight = 10, kButtonWidth = 50, kButtonHeight = 14;
// 7 + 10 + 5 = 22, so the button ends at 36 of the 42 units of height.
constexpr int16_t kRowTop = kMargin + kBarHeight + 5;
constexpr int32_t kPercentId = 100;
constexpr ui::Colour kBarColour{53, 132, 228};
// As many characters of the file name as the caption has room for.
constexpr size_t kCaptionNameLength = 36;

constexpr DialogItemTemplate kItems[] = {
    {static_cast<uint32_t>(ui::WindowKind::staticText), 0, kPercentId, kMargin, kRowTop + 3, 60, 10, "0 %", 0},
    {static_cast<uint32_t>(ui::WindowKind::pushButton), ui::kControlDefault, ui::kIdCancel,
     kWidth - kMargin - kButtonWidth, kRowTop, kButtonWidth, kButtonHeight, "Cancel", 0},
};
constexpr DialogTemplate kTemplate = {
    ui::kStyleCaption | ui::kStyleSystemMenu | ui::kStyleVisible, 0, 0, kWidth, kHeight, "", "MS Sans Serif", 8, 0,
    sizeof kItems / sizeof kItems[0], kItems};

struct ProgressWindow {
    ui::WindowHandle window = nullptr;
    std::string label;
    int percent = 0;
    bool cancelled = false;
};

ProgressWindow& progress() {
    static ProgressWindow state;
    return state;
}

intptr_t progressProcedure(ui::WindowHandle window, uint32_t message, ui::WParam wParam, ui::LParam) {
    switch (message) {
    case ui::kMessageInitDialog: return 1;
    case ui::kMessageCommand:
        // The Cancel button, Esc and the close box.
        if (ui::lowWord(wParam) == ui::kIdCancel) {
            // Only the flag is set here: the window stays up, disabled, until closeProgressWindow
            // destroys it.
            progress().cancelled = true;
            ui::enableWindow(window, false);
            ui::setDialogItemText(window, kPercentId, "Cancelling...");
        }
        return 0;
    case ui::kMessagePaint: {
        ui::DrawingContext* context = ui::beginPaint(window, nullptr);
        const ui::Rect frame = ui::dialogRectToPixels(kMargin, kMargin, kWidth - 2 * kMargin, kBarHeight);
        ui::fillRect(context, frame, ui::systemColour(ui::SystemColour::window));
        // Drawn between the background and the frame, so that the frame's edge stays on top of the
        // bar. In a frame 350 pixels wide, 50 % fills 175.
        ui::fillRect(context, {frame.left, frame.top, frame.left + frame.width() * progress().percent / 100, frame.bottom},
                     kBarColour);
        ui::frameRect(context, frame, ui::systemColour(ui::SystemColour::shadow));
        ui::endPaint(window);
        return 0;
    }
    default: return 0;
    }
}

// The filter's dialog reports its previews' progress too: the window is for
// the run after the dialog, when no other window is up.
bool otherWindowShown(ui::WindowHandle own) {
    // Before the progress window is made own is null, and one visible window is enough for true.
    for (ui::WindowHandle window : ui::topLevelWindows())
        if (window != own && ui::isWindowVisible(window)) return true;
    return false;
}

}  // namespace

std::string progressCaption(const std::string& input, size_t maxNameLength) {
    std::string name = input.substr(input.rfind('/') == std::string::npos ? 0 : input.rfind('/') + 1);
    const std::string gap = "...";
    if (name.size() > maxNameLength && maxNameLength > gap.size()) {
        // With 36 allowed, 33 characters are kept, the first 17 and the last 16, so a short
        // extension survives. A limit of 3 or less leaves the name whole.
        const size_t kept = maxNameLength - gap.size(), front = (kept + 1) / 2;
        name = name.substr(0, front) + gap + name.substr(name.size() - (kept - front));
    }
    return "Applying the Stack to " + name;
}

void openProgressWindow(const std::string& label) {
    progress().label = label;
    progress().percent = 0;
    progress().cancelled = false;
}

void showProgressWindow(int percent) {
    ProgressWindow& state = progress();
    if (otherWindowShown(state.window)) return;
    if (!state.window) {
        state.window = ui::createDialogIndirect(kTemplate, nullptr, progressProcedure, 0);
        if (!state.window) return;
        ui::setWindowText(state.window, progressCaption(state.label, kCaptionNameLength));
        const ui::Rect screen = ui::getClientRect(ui::desktopWindow()), own = ui::getWindowRect(state.window);
        ui::setWindowPosition(state.window, (screen.width() - own.width()) / 2, (screen.height() - own.height()) / 2);
    }
    // After a cancel this keeps "Cancelling..." from being overwritten. A first report of 0 %
    // changes nothing, as the template already says "0 %".
    if (percent == state.percent || state.cancelled) return;
    state.percent = percent;
    ui::setDialogItemText(state.window, kPercentId, std::to_string(percent) + " %");
    ui::invalidateRect(state.window, nullptr, false);
    ui::updateWindow(state.window);
    ui::gtk::processPendingEvents();
}

// A press still waiting among the events counts in this answer. The flag outlives the window:
// openProgressWindow clears it, closeProgressWindow does not.
bool progressWindowCancelled() {
    if (progress().window) ui::gtk::processPendingEvents();
    return progress().cancelled;
}

void closeProgressWindow() {
    ProgressWindow& state = progress();
    if (state.window) ui::destroyWindow(state.window);
    // Null lets the next run create a window with its own caption, and makes a second close do
    // nothing.
    state.window = nullptr;
}

}  // namespace kivo::hostkit
