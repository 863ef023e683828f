// The panel of Highlights Colour: the tone effects' area pair, and the
// threshold and gain trackbars, whose read-only edits only show their
// values. The edits' notifications are not handled, so a move of either
// trackbar asks for the refresh itself; Lock Sliders leaves them alone.
#include "HighlightsColour.h"

namespace kivo::tonetint {

int HighlightsColour::initPanel(ui::WindowHandle panelWindow, ui::WParam, ui::LParam) {
    panel = panelWindow;
    areaPair_.init(panelWindow);
    initParameterPanel(strength_, panelWindow);
    return 1;
}

int HighlightsColour::onCommand(ui::WParam wParam, ui::LParam) { return areaPair_.command(wParam); }

int HighlightsColour::onNotify(ui::WParam, ui::NotifyHeader* notification) { return areaPair_.notify(notification); }

int HighlightsColour::onHScroll(ui::WParam wParam, ui::WindowHandle trackbar) {
    if (!areaPair_.hScroll(trackbar) && parameterHScroll(strength_, wParam, trackbar)) refreshPreview(strength_);
    return 1;
}

}  // namespace kivo::tonetint
