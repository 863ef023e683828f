// Shared inside the GTK view: the real window showing a core window.
#pragma once

#include <gtk/gtk.h>

#include "kivo/ui/FileDialog.h"
#include "kivo/ui/MessageBox.h"
#include "kivo/ui/Window.h"

namespace kivo::ui::gtk {

// The GtkWindow showing window's top-level window, or null.
GtkWindow* gtkWindowOf(WindowHandle window);

// The message box and file chooser the view installs.
int showMessageDialog(const MessageBoxRequest& request);
std::optional<std::string> chooseFile(const FileDialogRequest& request);

}  // namespace kivo::ui::gtk
