/*
 * Ties each test panel's window to its effect in one program-wide table when the dialog is
 * initialised, then looks the window up for later messages and records the answers given.
 */
#include "kivo/testing/PanelRouting.h"

#include "kivo/ui/Messages.h"

namespace kivo::testing {

PanelRouting& panelRouting() {
    static PanelRouting routing;
    return routing;
}

intptr_t panelProcedure(ui::WindowHandle window, uint32_t message, ui::WParam wParam, ui::LParam lParam) {
    PanelRouting& routing = panelRouting();
    if (message == ui::kMessageInitDialog) {
        Effect* effect = reinterpret_cast<Effect*>(lParam);
        // Entered before initPanel, so messages raised while the panel is being filled already
        // find the effect.
        routing.panels[window] = effect;
        return effect->initPanel(window, wParam, lParam);
    }
    auto found = routing.panels.find(window);
    if (found == routing.panels.end()) return 0;
    int answer = 0;
    if (!answerPanelMessage(*found->second, message, wParam, lParam, &answer)) return 0;
    routing.answers.push_back(answer);
    return answer;
}

}  // namespace kivo::testing
