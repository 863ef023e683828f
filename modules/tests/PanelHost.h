// The filter's side of the effect panels, in small: every module of the
// install folder loaded, effects made by name through the modules'
// factories, and each panel created from its module's template inside a
// main dialog, with a procedure that routes the panel's messages to the
// effect. The main dialog counts the refreshes its timer 0 asks for.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kivo/framework/Effect.h"
#include "kivo/testing/LoadedModule.h"
#include "kivo/testing/PanelRouting.h"
#include "kivo/ui/Window.h"

namespace kivo::testing {

class PanelHost {
public:
    // Loads every module of folder (the install folder's KivoPlgs).
    explicit PanelHost(const std::string& moduleFolder);

    // A new effect for a filter area of width × height; throws for an unknown name.
    EffectHandle create(const std::string& name, int32_t width, int32_t height) const;

    // Creates the main dialog, forgetting every window, timer and count before.
    void openMainDialog();
    // Creates effect's panel inside the main dialog from the template its
    // module holds under effect.dialogId(); null when there is none.
    ui::WindowHandle openPanel(Effect& effect);

    ui::WindowHandle mainDialog() const { return mainDialog_; }
    // Refreshes fired since the main dialog opened or since the last reset.
    int refreshes = 0;
    // The answer of every panel message the effect handled, in order.
    std::vector<int>& answers() { return panelRouting().answers; }

private:
    const LoadedModule& moduleOf(const std::string& effectName) const;

    std::vector<std::unique_ptr<LoadedModule>> modules_;
    ui::WindowHandle mainDialog_ = nullptr;
};

// An effect's parameters as its settings text holds them, in its order.
std::vector<int64_t> savedValues(Effect& effect);

}  // namespace kivo::testing
