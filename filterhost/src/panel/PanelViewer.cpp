#include "panel/PanelViewer.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/ExitStatus.h"
#include "cli/Say.h"
#include "desktop/Interactive.h"
#include "desktop/Pictures.h"
#include "modules/ModuleCatalogue.h"
#include "kivo/framework/Effect.h"
#include "kivo/resources/Resources.h"
#include "kivo/ui/Dialog.h"
#include "kivo/ui/Messages.h"
#include "kivo/ui/Timer.h"
#include "kivo/ui/gtk/GtkView.h"

namespace kivo::filterhost {

using hostkit::CatalogueEffect;
using hostkit::ModuleCatalogue;
using hostkit::writePicture;
using hostkit::writeWindowPicture;


namespace {

// The filter area the effect is made for: the area effects take their
// largest area from it.
constexpr int32_t kFilterWidth = 800;
constexpr int32_t kFilterHeight = 600;
// Dialog units between the panel and the edges of the viewer's dialog.
constexpr int16_t kMargin = 4;
// Once the real windows have had this long to map and draw, --png writes them.
constexpr uintptr_t kScreenshotTimer = 1;
constexpr uint32_t kScreenshotDelay = 500;


// An effect made by its module's factory, destroyed before the catalogue
// releases the module.
class MadeEffect {
public:
    explicit MadeEffect(const CatalogueEffect& entry) : effect_(entry.factory(kFilterWidth, kFilterHeight, 0)) {}
    ~MadeEffect() {
        if (effect_) effect_->destroy(1);
    }
    MadeEffect(const MadeEffect&) = delete;
    MadeEffect& operator=(const MadeEffect&) = delete;
    Effect* get() const { return effect_; }

private:
    Effect* effect_;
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

int showPanel(const std::string& plugin, const std::string& effectName, const std::optional<std::string>& png) {
    if (!std::filesystem::is_regular_file(plugin)) {
        say(plugin + ": no such filter");
        return kExitPluginError;
    }
    ModuleCatalogue catalogue(plugin);
    if (!catalogue.searched()) {
        say("cannot search the modules folder " + catalogue.folder());
        return kExitPluginError;
    }
    const CatalogueEffect* entry = catalogue.findIgnoringCase(effectName);
    if (!entry) {
        say("no module in " + catalogue.folder() + " registers \"" + effectName + "\"; the effects are: " +
            catalogue.names());
        return kExitBadArguments;
    }
    MadeEffect effect(*entry);
    if (!effect.get()) {
        say(entry->name + ": the module could not make the effect");
        return kExitPluginError;
    }
    const int16_t dialogId = effect.get()->dialogId();
    auto* panelTemplate =
        static_cast<const DialogTemplate*>(resources::findResource(entry->library, resources::kTypeDialog, dialogId));
    if (!panelTemplate) {
        say(entry->name + ": its module has no panel template " + std::to_string(dialogId));
        return kExitPluginError;
    }

    const bool display = hostkit::enableInteractiveView();
    if (!display && !png) {
        say("no display: give --png OUT to draw the panel into a file");
        return kExitBadArguments;
    }
    const DialogTemplate viewerTemplate = {ui::kStyleCaption | ui::kStyleSystemMenu | ui::kStyleVisible,
                                           0,
                                           0,
                                           static_cast<int16_t>(panelTemplate->width + 2 * kMargin),
                                           static_cast<int16_t>(panelTemplate->height + 2 * kMargin),
                                           entry->name.c_str(),
                                           "MS Sans Serif",
                                           8,
                                           0,
                                           0,
                                           nullptr};
    Viewer viewer{effect.get(), panelTemplate, png};
    if (display) {
        ui::dialogBoxIndirect(viewerTemplate, nullptr, viewerProcedure, reinterpret_cast<ui::LParam>(&viewer));
    } else {
        ui::WindowHandle dialog =
            ui::createDialogIndirect(viewerTemplate, nullptr, viewerProcedure, reinterpret_cast<ui::LParam>(&viewer));
        viewer.written = writeWindowPicture(dialog, *png);
        ui::destroyWindow(dialog);
    }
    if (png && !viewer.written) {
        say(*png + ": the picture could not be written");
        return kExitOutputError;
    }
    return kExitSuccess;
}

}  // namespace kivo::filterhost
