#include "desktop/Interactive.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "kivo/ui/View.h"
#include "kivo/ui/gtk/GtkView.h"

namespace kivo::hostkit {

namespace {

// The GTK view as it is, counting the modal dialogs it runs: whether the
// filter's dialog came up tells a cancel in it from a refusal before it.
class CountingView : public ui::WindowView {
public:
    explicit CountingView(ui::WindowView* view) : view_(view) {}
    void windowCreated(ui::WindowHandle window) override { view_->windowCreated(window); }
    void windowDestroyed(ui::WindowHandle window) override { view_->windowDestroyed(window); }
    void windowChanged(ui::WindowHandle window, ui::Change change) override { view_->windowChanged(window, change); }
    void canvasChanged(ui::WindowHandle window) override { view_->canvasChanged(window); }
    void cursorChanged() override { view_->cursorChanged(); }
    void captureChanged(ui::WindowHandle capture) override { view_->captureChanged(capture); }
    void timersChanged() override { view_->timersChanged(); }
    void runModalLoop(ui::WindowHandle dialog, const std::function<void()>& drive) override {
        ++dialogsRun;
        view_->runModalLoop(dialog, drive);
    }

    int dialogsRun = 0;

private:
    ui::WindowView* view_;
};

CountingView* countingView = nullptr;

}  // namespace

void chooseSettingsBackend() {
    const char* chosen = std::getenv("GSETTINGS_BACKEND");
    if (chosen && *chosen) return;
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus && *bus) return;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    if (runtime && *runtime && std::filesystem::exists(std::string(runtime) + "/bus", ignored)) return;
    setenv("GSETTINGS_BACKEND", "memory", 1);
}

bool enableInteractiveView() {
    static const bool enabled = [] {
        chooseSettingsBackend();
        int argc = 1;
        char name[] = "filterhost";
        char* arguments[] = {name, nullptr};
        char** argv = arguments;
        if (!ui::gtk::enableGtkView(&argc, &argv)) return false;
        // Never destroyed: the core may tell its view of windows until the very end.
        countingView = new CountingView(ui::windowView());
        ui::setWindowView(countingView);
        return true;
    }();
    return enabled;
}

int interactiveDialogsRun() { return countingView ? countingView->dialogsRun : 0; }

}  // namespace kivo::hostkit
