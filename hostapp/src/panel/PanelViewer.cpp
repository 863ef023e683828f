#include "panel/PanelViewer.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/ExitStatus.h"
#include "kivo/framework/Effect.h"
#include "kivo/resources/Resources.h"
#include "kivo/system/FileSearch.h"
#include "kivo/system/Library.h"
#include "kivo/ui/Automation.h"
#include "kivo/ui/Dialog.h"
#include "kivo/ui/Messages.h"
#include "kivo/ui/Timer.h"
#include "kivo/ui/gtk/GtkView.h"

namespace kivo::hostapp {

namespace {

constexpr const char* kModulesFolder = "KivoPlgs";
constexpr const char* kModulePattern = "*.plug";
// The filter area the effect is made for: the area effects take their
// largest area from it.
constexpr int32_t kFilterWidth = 800;
constexpr int32_t kFilterHeight = 600;
// Dialog units between the panel and the edges of the viewer's dialog.
constexpr int16_t kMargin = 4;
// Once the real windows have had this long to map and draw, --png writes them.
constexpr uintptr_t kScreenshotTimer = 1;
constexpr uint32_t kScreenshotDelay = 500;

void say(const std::string& message) { std::fprintf(stderr, "filterhost panel: %s\n", message.c_str()); }

const char* const kUsage = "usage: filterhost panel --plugin FILE.8bf \"EFFECT NAME\" [--png OUT]\n";

struct PanelRequest {
    std::string plugin;
    std::string effect;
    std::optional<std::string> png;
};

// The request, or nothing after saying what is wrong with the arguments.
std::optional<PanelRequest> parseRequest(int argc, char** argv) {
    PanelRequest request;
    std::vector<std::string> names;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--plugin" || argument == "--png") {
            if (i + 1 == argc) {
                say(argument + " needs a value");
                return std::nullopt;
            }
            (argument == "--plugin" ? request.plugin : request.png.emplace()) = argv[++i];
        } else if (argument.compare(0, 2, "--") == 0) {
            say("unknown option " + argument);
            return std::nullopt;
        } else {
            names.push_back(argument);
        }
    }
    if (request.plugin.empty() || names.size() != 1) {
        say(request.plugin.empty() ? "--plugin FILE.8bf is needed" : "give exactly one effect name");
        return std::nullopt;
    }
    request.effect = names.front();
    return request;
}

// The module that registers an effect, loaded from the modules folder, and
// the effect made by its factory; the effect is destroyed before the module
// is released.
class ModuleEffect {
public:
    ModuleEffect() = default;
    ModuleEffect(const ModuleEffect&) = delete;
    ModuleEffect& operator=(const ModuleEffect&) = delete;
    ~ModuleEffect() {
        if (effect_) effect_->destroy(1);
        system::releaseLibrary(library_);
    }

    // Loads the modules of folder until one registers name; an error message, or empty.
    std::string load(const std::string& folder, const std::string& name) {
        auto files = system::findFiles(folder, kModulePattern);
        if (!files) return "cannot search the modules folder " + folder;
        std::vector<std::string> known;
        for (const std::string& file : *files) {
            system::LibraryHandle library = system::loadLibrary(folder + "/" + file);
            auto addPlugins = reinterpret_cast<AddPluginsProc>(system::findExport(library, kAddPluginsExport));
            const PluginList* list = nullptr;
            if (addPlugins && addPlugins(&list) > 0 && list) {
                for (const PluginEntry& entry : *list) {
                    if (entry.name != name) {
                        known.push_back(entry.name);
                        continue;
                    }
                    library_ = library;
                    effect_ = entry.factory(kFilterWidth, kFilterHeight, 0);
                    return effect_ ? "" : name + ": the module could not make the effect";
                }
            }
            system::releaseLibrary(library);
        }
        std::string message = "no module in " + folder + " registers \"" + name + "\"";
        for (size_t i = 0; i < known.size(); ++i) message += (i == 0 ? "; known: " : ", ") + known[i];
        return message;
    }

    void* library() const { return library_; }
    Effect* effect() const { return effect_; }

private:
    system::LibraryHandle library_ = nullptr;
    Effect* effect_ = nullptr;
};

// The panel's procedure, as the filter's: the initialisation hands the
// panel to the effect, which then answers its command, notify and scroll messages.
intptr_t panelProcedure(ui::WindowHandle window, uint32_t message, ui::WParam wParam, ui::LParam lParam) {
    if (message == ui::kMessageInitDialog) {
        ui::setWindowData(window, reinterpret_cast<void*>(lParam));
        return reinterpret_cast<Effect*>(lParam)->initPanel(window, wParam, lParam);
    }
    auto* effect = static_cast<Effect*>(ui::windowData(window));
    int answer = 0;
    return effect && answerPanelMessage(*effect, message, wParam, lParam, &answer) ? answer : 0;
}

// Writes through a temporary file beside path, renamed over it only when
// the picture is complete.
bool writePicture(const std::string& path, const std::function<bool(const std::string&)>& write) {
    const std::string partial = path + ".partial-" + std::to_string(getpid());
    if (write(partial) && std::rename(partial.c_str(), path.c_str()) == 0) return true;
    std::remove(partial.c_str());
    return false;
}

struct Viewer {
    Effect* effect;
    const DialogTemplate* panelTemplate;
    std::optional<std::string> png;
    bool written = false;
};

// The viewer's dialog: creates the panel inside it when it opens, ends on
// Esc, OK or the close box, and with --png once the screenshot is taken.
// The refresh the panel asks for (its parent's timer 0) has no preview to
// redraw here.
intptr_t viewerProcedure(ui::WindowHandle window, uint32_t message, ui::WParam wParam, ui::LParam lParam) {
    auto* viewer = static_cast<Viewer*>(ui::windowData(window));
    switch (message) {
    case ui::kMessageInitDialog: {
        viewer = reinterpret_cast<Viewer*>(lParam);
        ui::setWindowData(window, viewer);
        ui::WindowHandle panel = ui::createDialogIndirect(*viewer->panelTemplate, window, panelProcedure,
                                                          reinterpret_cast<ui::LParam>(viewer->effect));
        ui::setWindowPosition(panel, ui::dialogUnitsToPixelsX(kMargin), ui::dialogUnitsToPixelsY(kMargin));
        if (viewer->png) ui::setTimer(window, kScreenshotTimer, kScreenshotDelay);
        return 1;
    }
    case ui::kMessageTimer:
        if (wParam == kScreenshotTimer && viewer) {
            viewer->written =
                writePicture(*viewer->png, [&](const std::string& path) { return ui::gtk::screenshotPng(window, path); });
            ui::endDialog(window, ui::kIdOk);
        }
        return 0;
    case ui::kMessageCommand:
        if (ui::lowWord(wParam) == ui::kIdCancel || ui::lowWord(wParam) == ui::kIdOk) ui::endDialog(window, ui::lowWord(wParam));
        return 0;
    default: return 0;
    }
}

}  // namespace

int panelViewerMain(int argc, char** argv) {
    std::optional<PanelRequest> request = parseRequest(argc, argv);
    if (!request) {
        std::fputs(kUsage, stderr);
        return kExitBadArguments;
    }
    if (!std::filesystem::is_regular_file(request->plugin)) {
        say(request->plugin + ": no such filter");
        return kExitPluginError;
    }
    ModuleEffect module;
    const std::string folder = system::folderOf(request->plugin) + "/" + kModulesFolder;
    if (std::string error = module.load(folder, request->effect); !error.empty()) {
        say(error);
        return kExitPluginError;
    }
    const int16_t dialogId = module.effect()->dialogId();
    auto* panelTemplate =
        static_cast<const DialogTemplate*>(resources::findResource(module.library(), resources::kTypeDialog, dialogId));
    if (!panelTemplate) {
        say(request->effect + ": its module has no panel template " + std::to_string(dialogId));
        return kExitPluginError;
    }

    const bool display = ui::gtk::enableGtkView(&argc, &argv);
    if (!display && !request->png) {
        say("no display: give --png OUT to draw the panel into a file");
        return kExitBadArguments;
    }
    const DialogTemplate viewerTemplate = {ui::kStyleCaption | ui::kStyleSystemMenu | ui::kStyleVisible,
                                           0,
                                           0,
                                           static_cast<int16_t>(panelTemplate->width + 2 * kMargin),
                                           static_cast<int16_t>(panelTemplate->height + 2 * kMargin),
                                           request->effect.c_str(),
                                           "MS Sans Serif",
                                           8,
                                           0,
                                           0,
                                           nullptr};
    Viewer viewer{module.effect(), panelTemplate, request->png};
    if (display) {
        ui::dialogBoxIndirect(viewerTemplate, nullptr, viewerProcedure, reinterpret_cast<ui::LParam>(&viewer));
    } else {
        ui::WindowHandle dialog =
            ui::createDialogIndirect(viewerTemplate, nullptr, viewerProcedure, reinterpret_cast<ui::LParam>(&viewer));
        viewer.written = writePicture(
            *request->png, [&](const std::string& path) { return ui::automation::renderWindowPng(dialog, path); });
        ui::destroyWindow(dialog);
    }
    if (request->png && !viewer.written) {
        say(*request->png + ": the picture could not be written");
        return kExitOutputError;
    }
    return kExitSuccess;
}

}  // namespace kivo::hostapp
