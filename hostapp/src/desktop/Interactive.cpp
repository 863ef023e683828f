/*
 * Tries to start the GTK view on the first call and gives later calls that same answer, even a
 * failure.
 */
#include "desktop/Interactive.h"

#include "kivo/ui/gtk/GtkView.h"

namespace kivo::hostapp {

bool enableInteractiveView() {
    static const bool enabled = [] {
        int argc = 1;
        char name[] = "filterhost";
        char* arguments[] = {name, nullptr};
        char** argv = arguments;
        return ui::gtk::enableGtkView(&argc, &argv);
    }();
    return enabled;
}

}  // namespace kivo::hostapp
