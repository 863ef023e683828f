// Pictures of windows written to PNG files by the rule of every writer
// (kivo/system/OutputFile.h), never half-written: the picture goes to a
// temporary file beside the path, renamed over it once complete; a symbolic
// link is written through, a device or FIFO in place.
#pragma once

#include <functional>
#include <string>

#include "kivo/ui/Window.h"

namespace kivo::hostkit {

// write draws into the path it is given (a temporary one) and answers whether it did.
bool writePicture(const std::string& path, const std::function<bool(const std::string&)>& write);

// The window with its controls as the headless core draws it, or only its
// canvas (a dialog's preview).
bool writeWindowPicture(ui::WindowHandle window, const std::string& path);
bool writeCanvasPicture(ui::WindowHandle window, const std::string& path);

}  // namespace kivo::hostkit
