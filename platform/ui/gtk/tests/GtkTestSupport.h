// What the GTK test programs share: counting failures, running the main
// loop until a condition holds, finding widgets and where GTK shows them,
// and real X input through xdotool.
#pragma once

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "kivo/ui/Automation.h"
#include "kivo/ui/Mouse.h"
#include "kivo/ui/Window.h"
#include "kivo/ui/gtk/GtkView.h"

namespace kivo::ui::gtk::testing {

// The exit status of a run skipped for want of a display or a tool.
inline constexpr int kSkipped = 77;

inline int failures = 0;
inline void check(bool condition, const std::string& what) {
    if (!condition) {
        std::fprintf(stderr, "FAILED: %s\n", what.c_str());
        ++failures;
    }
}

// Runs the main loop until done() or the milliseconds have passed. The wait
// is generous, since a loaded machine (a sanitizer build beside other jobs)
// can take seconds to map a window; a passing test never waits it out. When
// no event is pending the loop sleeps a millisecond instead of spinning.
inline bool runUntil(const std::function<bool()>& done, int milliseconds = 20000) {
    gint64 deadline = g_get_monotonic_time() + milliseconds * gint64{1000};
    while (!done() && g_get_monotonic_time() < deadline)
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
    return done();
}

// The first widget below root, root included, that is wanted.
inline GtkWidget* findWidget(GtkWidget* root, const std::function<bool(GtkWidget*)>& wanted) {
    if (wanted(root)) return root;
    if (!GTK_IS_CONTAINER(root)) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(root));
    GtkWidget* found = nullptr;
    for (GList* each = children; each && !found; each = each->next) found = findWidget(GTK_WIDGET(each->data), wanted);
    g_list_free(children);
    return found;
}

inline GtkWidget* findWidget(GtkWidget* root, GType type) {
    return findWidget(root, [type](GtkWidget* widget) { return G_TYPE_CHECK_INSTANCE_TYPE(widget, type); });
}

// Runs the main loop for the milliseconds.
inline void pause(int milliseconds) {
    runUntil([] { return false; }, milliseconds);
}

// Runs xdotool with the arguments; its input reaches the server before it returns.
inline void xdotool(const std::string& arguments) {
    std::string command = "xdotool " + arguments;
    if (std::system(command.c_str()) != 0) check(false, "xdotool " + arguments);
}

inline std::string at(Point screen) { return std::to_string(screen.x) + " " + std::to_string(screen.y); }

inline GtkWidget* toplevel(const std::function<bool(GtkWidget*)>& wanted) {
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* each = windows; each && !found; each = each->next)
        if (gtk_widget_get_mapped(GTK_WIDGET(each->data)) && wanted(GTK_WIDGET(each->data))) found = GTK_WIDGET(each->data);
    g_list_free(windows);
    return found;
}

inline GtkWidget* gtkWindowOf(WindowHandle top) {
    std::string caption = getWindowText(top);
    return toplevel([&](GtkWidget* w) { return g_strcmp0(gtk_window_get_title(GTK_WINDOW(w)), caption.c_str()) == 0; });
}

// The widget showing a core control (the view marks it).
inline GtkWidget* widgetOf(WindowHandle control) {
    GtkWidget* window = gtkWindowOf(topLevelOf(control));
    return window ? findWidget(window, [&](GtkWidget* w) { return g_object_get_data(G_OBJECT(w), "kivo-control") == control; })
                  : nullptr;
}

inline Point rootOrigin(GtkWidget* widget) {
    GtkWidget* window = gtk_widget_get_toplevel(widget);
    int x = 0, y = 0, originX = 0, originY = 0;
    gtk_widget_translate_coordinates(widget, window, 0, 0, &x, &y);
    gdk_window_get_origin(gtk_widget_get_window(window), &originX, &originY);
    return {originX + x, originY + y};
}

// A point of a top-level window's client area on the screen, from what GTK shows.
inline Point onScreen(WindowHandle top, Point client) {
    GtkWidget* fixed = findWidget(gtkWindowOf(top), [](GtkWidget* w) { return GTK_IS_FIXED(w); });
    Point origin = rootOrigin(fixed);
    return {origin.x + client.x, origin.y + client.y};
}

inline Point centreOnScreen(GtkWidget* widget) {
    Point origin = rootOrigin(widget);
    return {origin.x + gtk_widget_get_allocated_width(widget) / 2, origin.y + gtk_widget_get_allocated_height(widget) / 2};
}

// The middle of a row as the tree view shows it.
inline Point rowOnScreen(WindowHandle list, int row) {
    GtkTreeView* tree = GTK_TREE_VIEW(widgetOf(list));
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    GdkRectangle cell{};
    gtk_tree_view_get_cell_area(tree, path, nullptr, &cell);
    gtk_tree_path_free(path);
    int originX = 0, originY = 0;
    gdk_window_get_origin(gtk_tree_view_get_bin_window(tree), &originX, &originY);
    return {originX + cell.x + 12, originY + cell.y + cell.height / 2};
}

inline bool pointerGrabbed() {
    GdkDisplay* display = gdk_display_get_default();
    return gdk_display_device_is_grabbed(display, gdk_seat_get_pointer(gdk_display_get_default_seat(display)));
}

// No capture in the core, and (once GDK has seen the ungrab through) no grab.
inline bool captureEnded() {
    return getCapture() == nullptr && runUntil([] { return !pointerGrabbed(); });
}

// Where the run's screenshots go.
inline std::filesystem::path shots;

// Runs the case named by the first argument with the GTK view installed,
// the screenshots going to the folder named by the second. Answers the
// exit status: kSkipped without xdotool or a display.
inline int runCase(int argc, char** argv, const std::map<std::string, void (*)()>& cases) {
    auto found = argc > 1 ? cases.find(argv[1]) : cases.end();
    if (found == cases.end()) {
        std::fprintf(stderr, "usage: %s CASE [SCREENSHOT_FOLDER]\n", argv[0]);
        return 2;
    }
    shots = argc > 2 ? argv[2] : ".";
    if (std::system("xdotool version >/dev/null 2>&1") != 0) {
        std::fprintf(stderr, "xdotool not found: skipped\n");
        return kSkipped;
    }
    if (!enableGtkView(&argc, &argv)) {
        std::fprintf(stderr, "no display: skipped\n");
        return kSkipped;
    }
    std::filesystem::create_directories(shots);
    found->second();
    automation::resetAll();
    processPendingEvents();
    std::printf("%s %s: %d failure(s)\n", found->first.c_str(), failures ? "FAILED" : "passed", failures);
    return failures ? 1 : 0;
}

}  // namespace kivo::ui::gtk::testing
