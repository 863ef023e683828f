#include "desktop/Pictures.h"

#include <unistd.h>

#include <cstdio>

#include "kivo/ui/Automation.h"
#include "kivo/ui/Drawing.h"

namespace kivo::hostkit {

bool writePicture(const std::string& path, const std::function<bool(const std::string&)>& write) {
    const std::string partial = path + ".partial-" + std::to_string(getpid());
    if (write(partial) && std::rename(partial.c_str(), path.c_str()) == 0) return true;
    std::remove(partial.c_str());
    return false;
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
