/*
 * Finds effects by name across the loaded modules, opens their panels inside a main dialog and
 * counts the refresh timer's messages. A name leads through moduleOf to the module that both makes
 * the effect and holds its panel template. openMainDialog must come before openPanel, since it
 * sets the parent window and the host whose refreshes are counted.
 */
#include "PanelHost.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "kivo/framework/ParameterControls.h"
#include "kivo/resources/Resources.h"
#include "kivo/testing/PanelRouting.h"
#include "kivo/ui/Automation.h"
#include "kivo/ui/Dialog.h"
#include "kivo/ui/Messages.h"

namespace kivo::testing {

namespace {

const DialogTemplate kMainDialog = {ui::kStyleCaption | ui::kStyleVisible, 0, 0, 190, 100, "Panel Host",
                                    "MS Sans Serif", 8, 0, 0, nullptr};

// The host whose main dialog is open: its timer counts that host's refreshes.
PanelHost* openHost = nullptr;

intptr_t mainProcedure(ui::WindowHandle, uint32_t message, ui::WParam wParam, ui::LParam) {
    if (message == ui::kMessageTimer && wParam == kRefreshTimer && openHost) ++openHost->refreshes;
    return 0;
}

}  // namespace

PanelHost::PanelHost(const std::string& moduleFolder) {
    for (const auto& entry : std::filesystem::directory_iterator(moduleFolder))
        if (entry.path().extension() == ".plug") modules_.push_back(std::make_unique<LoadedModule>(entry.path()));
}

// The first module that lists the name wins. The reference lasts as long as the host, since
// modules_ is filled only in the constructor.
const LoadedModule& PanelHost::moduleOf(const std::string& effectName) const {
    for (const auto& module : modules_)
        for (const std::string& name : module->names())
            if (name == effectName) return *module;
    throw std::runtime_error("no module registers " + effectName);
}

EffectHandle PanelHost::create(const std::string& name, int32_t width, int32_t height) const {
    return moduleOf(name).create(name, width, height);
}

void PanelHost::openMainDialog() {
    ui::automation::resetAll();
    openHost = this;
    panelRouting() = {};
    refreshes = 0;
    mainDialog_ = ui::createDialogIndirect(kMainDialog, nullptr, mainProcedure, 0);
}

ui::WindowHandle PanelHost::openPanel(Effect& effect) {
    auto* panelTemplate = static_cast<const DialogTemplate*>(
        resources::findResource(moduleOf(effect.getName()).library(), resources::kTypeDialog, effect.dialogId()));
    if (!panelTemplate) return nullptr;
    // The effect's address travels as the creation parameter, so the effect must outlive its
    // panel.
    return ui::createDialogIndirect(*panelTemplate, mainDialog_, panelProcedure, reinterpret_cast<ui::LParam>(&effect));
}

// Splits at either separator: "13,0;" gives 13 and 0, and the closing semicolon adds no value. A
// field without a leading number makes stoll throw.
std::vector<int64_t> savedValues(Effect& effect) {
    std::vector<int64_t> values;
    const std::string text = savedSettings(effect);
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find_first_of(",;", start), text.size());
        values.push_back(std::stoll(text.substr(start, end - start)));
        start = end + 1;
    }
    return values;
}

}  // namespace kivo::testing
