// An effect panel's messages routed as the filter routes them, for tests
// that create panels: the initialisation hands the panel to the effect that
// came as its lParam, which then answers the panel's command, notify and
// horizontal-scroll messages.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "kivo/framework/Effect.h"
#include "kivo/ui/Window.h"

namespace kivo::testing {

struct PanelRouting {
    std::map<ui::WindowHandle, Effect*> panels;
    // Every answer an effect gave, in order.
    std::vector<int> answers;
};

// The routing panelProcedure uses; a test resets it with its main dialog.
PanelRouting& panelRouting();

intptr_t panelProcedure(ui::WindowHandle window, uint32_t message, ui::WParam wParam, ui::LParam lParam);

}  // namespace kivo::testing
