/*
 * Finishes a window's pending painting, then has it rendered as PNG into the path an OutputFile
 * hands out.
 */
#include "desktop/Pictures.h"

#include "kivo/system/OutputFile.h"
#include "kivo/ui/Automation.h"
#include "kivo/ui/Drawing.h"

namespace kivo::hostkit {

bool writePicture(const std::string& path, const std::function<bool(const std::string&)>& write) {
    system::OutputFile output(path);
    // The order matters: write gets the output's own path rather than path, and commit is reached
    // only after write answered true.
    return output.opened() && write(output.path()) && output.commit();
}

// A paint asked for by the last input comes first.
bool writeWindowPicture(ui::WindowHandle window, const std::string& path) {
    ui::updateWindow(window);
    return writePicture(path, [&](const std::string& partial) { return ui::automation::renderWindowPng(window, partial); });
}

bool writeCanvasPicture(ui::WindowHandle window, const std::string& path) {
    ui::updateWindow(window);
    return writePicture(path, [&](const std::string& partial) { return ui::automation::renderCanvasPng(window, partial); });
}

}  // namespace kivo::hostkit
