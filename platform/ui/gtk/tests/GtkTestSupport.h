// What the GTK test programs share: counting failures, running the main
// loop until a condition holds, and finding widgets.
#pragma once

#include <gtk/gtk.h>

#include <cstdio>
#include <functional>
#include <string>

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

// Runs the main loop until done() or the milliseconds have passed.
inline bool runUntil(const std::function<bool()>& done, int milliseconds = 3000) {
    gint64 deadline = g_get_monotonic_time() + milliseconds * gint64{1000};
    while (!done() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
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

}  // namespace kivo::ui::gtk::testing
