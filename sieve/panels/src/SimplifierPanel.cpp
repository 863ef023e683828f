/*
 * Connects an effect's mode, kinds and areas to its dialog. The constructor binds the described
 * parameters to controls_, and the shared parameter-panel functions then serve their combos,
 * edits, up-downs and trackbars. The mode has no described control, so onCommand catches its radio
 * buttons before it passes other commands on. showMode looks its controls up in panel, so
 * initPanel stores the window before calling it.
 */
#include "kivo/sieve/SimplifierPanel.h"

#include "kivo/ui/Dialog.h"
#include "kivo/ui/Messages.h"

namespace kivo::sieve {

namespace {

constexpr int32_t kSmallAreaControls[] = {kSmallAreaGroup, kSmallAreaTrackbar, kSmallAreaEdit,
                                          kSmallAreaUpDown, kSmallKindCombo,   kSmallKindGroup};

struct ModeRadio {
    int32_t radio;
    uint8_t mode;
};
constexpr ModeRadio kModeRadios[] = {
    {kSquashRadio, kModeSinglePass}, {kSpotblackRadio, kModeBand}, {kSpotoffRadio, kModeSmallBack}};


}  // namespace

SimplifierPanelEffect::SimplifierPanelEffect(const EffectDescription& description, int32_t width, int32_t height,
                                             int32_t flags, TwoPassCaptions captions)
    : SieveEffect(description, width, height, flags), captions_(captions) {
    bindDescribedControls(controls_, parameters());
}

void SimplifierPanelEffect::showMode() {
    // A mode that matches no entry leaves this button checked.
    int32_t checked = kSquashRadio;
    for (const ModeRadio& entry : kModeRadios)
        if (entry.mode == mode) checked = entry.radio;
    // Clears the other buttons between the two ids, so each mode's radio id has to lie within that
    // range.
    ui::checkRadioButton(panel, kSquashRadio, kSpotoffRadio, checked);
    const bool both = isTwoPassMode(mode);
    // Enabling a control does not show it, so a one-area panel keeps these hidden even in the
    // two-pass modes.
    for (int32_t id : kSmallAreaControls) ui::enableWindow(ui::getDialogItem(panel, id), both);
    ui::setDialogItemText(panel, kMainAreaGroup, both ? captions_.mainArea : "Remove");
    ui::setDialogItemText(panel, kSmallAreaGroup, both ? captions_.smallArea : "");
}

int SimplifierPanelEffect::initPanel(ui::WindowHandle panelWindow, ui::WParam, ui::LParam) {
    panel = panelWindow;
    initParameterPanel(controls_, panelWindow);
    showMode();
    return 1;
}

int SimplifierPanelEffect::onCommand(ui::WParam wParam, ui::LParam lParam) {
    const int32_t id = ui::lowWord(wParam);
    for (const ModeRadio& entry : kModeRadios) {
        if (entry.radio != id) continue;
        // Other notifications of a radio button are answered with 0 and leave the mode alone.
        if (ui::highWord(wParam) == ui::kButtonClicked) {
            mode = entry.mode;
            showMode();
            refreshPreview(controls_);
        }
        return 0;
    }
    return parameterCommand(controls_, wParam, lParam);
}

int SimplifierPanelEffect::onNotify(ui::WParam wParam, ui::NotifyHeader* notification) {
    return parameterNotify(controls_, wParam, notification);
}

int SimplifierPanelEffect::onHScroll(ui::WParam wParam, ui::WindowHandle trackbar) {
    return parameterHScroll(controls_, wParam, trackbar);
}

}  // namespace kivo::sieve
