// The about box in real GTK windows under a virtual X server: the about
// selector of the built filter opens it where the core placed it, and a real
// X click (xdotool) on its picture closes it. A screenshot goes to the folder
// given as the first argument. Exit 77 without a display.
#include <dlfcn.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kivo/pluginapi/PluginApi.h"
#include "kivo/ui/Automation.h"
#include "kivo/ui/Dialog.h"
#include "kivo/ui/gtk/GtkView.h"

namespace {

namespace automation = kivo::ui::automation;
using kivo::ui::WindowHandle;

constexpr int kSkipped = 77;

// Shared by the two timers and main, which reads it once the about call has returned. The defaults
// describe a box that never appeared, so whatever a timer did not reach counts as failed.
struct Run {
    std::filesystem::path screenshot;
    WindowHandle box = nullptr;
    bool clicked = false, gaveUp = false, placed = false, shot = false;
};

// The GTK window showing the about box: the one visible top-level window.
GtkWidget* shownBox() {
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* each = windows; each; each = each->next)
        if (gtk_widget_get_visible(GTK_WIDGET(each->data))) found = GTK_WIDGET(each->data);
    // Only the list belongs to the caller; the widgets in it stay GTK's.
    g_list_free(windows);
    return found;
}

gboolean clickIntoTheBox(gpointer data) {
    auto& run = *static_cast<Run*>(data);
    const std::vector<WindowHandle> windows = kivo::ui::topLevelWindows();
    GtkWidget* widget = shownBox();
    // The box may not be up yet at the first tick. Continuing keeps the timer alive, so the search
    // repeats every 300 ms until the widget has a GDK window whose position can be read.
    if (windows.empty() || !widget || !gtk_widget_get_window(widget)) return G_SOURCE_CONTINUE;
    run.box = windows.back();
    // Lets GTK handle outstanding events before the position is compared and the picture taken.
    kivo::ui::gtk::processPendingEvents();
    gint x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
    const kivo::ui::Rect rect = automation::readState(run.box).rect;
    run.placed = x == rect.left && y == rect.top;
    // Has to come before the click, which is meant to close the box.
    run.shot = kivo::ui::gtk::screenshotPng(run.box, run.screenshot.string());
    // The middle of the picture.
    const std::string command =
        "xdotool mousemove --sync " + std::to_string(x + 160) + " " + std::to_string(y + 95) + " click 1";
    // Blocks this callback until xdotool ends, so the box can react to the click only after the
    // return to the event loop. A zero status shows that the command ran, not that the box closed;
    // gaveUp covers that.
    run.clicked = std::system(command.c_str()) == 0;
    return G_SOURCE_REMOVE;
}

gboolean giveUp(gpointer data) {
    auto& run = *static_cast<Run*>(data);
    // After a successful click the handle no longer names a window and gaveUp stays false.
    // Otherwise closing the box here lets the about call return, so the test reports a failure
    // instead of hanging.
    if (run.box && kivo::ui::isWindow(run.box)) {
        run.gaveUp = true;
        automation::closeWindow(run.box);
    }
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder = argc > 1 ? argv[1] : ".";
    if (!kivo::ui::gtk::enableGtkView(&argc, &argv)) {
        std::fprintf(stderr, "no display: skipped\n");
        return kSkipped;
    }
    // RTLD_NOW resolves function symbols at once, so a missing one is reported as a load failure
    // and not in the middle of the about call.
    void* filter = dlopen(KIVO_FILTER_PATH, RTLD_NOW | RTLD_LOCAL);
    auto pluginMain = filter ? reinterpret_cast<PluginMainProc>(dlsym(filter, KIVO_PLUGIN_MAIN_EXPORT)) : nullptr;
    if (!pluginMain) {
        std::fprintf(stderr, "FAILED: cannot load %s\n", KIVO_FILTER_PATH);
        return 1;
    }
    std::filesystem::create_directories(folder);
    Run run;
    run.screenshot = folder / "about-box-gtk.png";
    // Both timers must be set before pluginMain, which holds control while the box is open; main
    // runs no event loop of its own.
    g_timeout_add(300, clickIntoTheBox, &run);
    g_timeout_add(5000, giveUp, &run);

    PlatformData platform{0};
    AboutRecord about{nullptr, &platform};
    intptr_t data = 0;
    // A non-zero start value, so that a selector writing 0 for success would be noticed below.
    int16_t result = 7;
    pluginMain(kSelectorAbout, &about, &data, &result);

    int failures = 0;
    // Records a failure and carries on, so one run reports them all. A box that never opened fails
    // four checks: opened, placed, screenshot and clicked.
    auto check = [&](bool condition, const char* what) {
        if (!condition) {
            std::fprintf(stderr, "FAILED: %s\n", what);
            ++failures;
        }
    };
    check(run.box != nullptr, "the about box opened");
    check(run.placed, "the GTK window stands where the box was placed");
    check(run.shot, "screenshot written");
    check(run.clicked, "xdotool clicked");
    check(!run.gaveUp, "the click closed the box");
    check(result == 7 && data == 0, "the about selector leaves the result and the data word alone");
    std::printf("%s: %d failure(s); screenshot %s\n", failures ? "FAILED" : "passed", failures, run.screenshot.c_str());
    return failures ? 1 : 0;
}
