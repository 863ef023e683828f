#include "kivo/sieve/SimplifierPanel.h"

#include <utility>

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

bool twoPass(uint8_t mode) { return mode == kModeBand || mode == kModeSmallBack; }

}  // namespace

SimplifierPanelEffect::SimplifierPanelEffect(std::string effectName, int16_t templateId, int32_t width,
                                             int32_t height, int32_t flags, uint8_t defaultMode,
                                             TwoPassCaptions captions)
    : SieveEffect(std::move(effectName), templateId, width, height, flags, defaultMode), captions_(captions) {
    controls_.numeric = {
        {&area, 0, maxArea, kMainAreaTrackbar, kMainAreaEdit, kMainAreaUpDown, SliderMapping::area},
        {&smallArea, 0, maxArea, kSmallAreaTrackbar, kSmallAreaEdit, kSmallAreaUpDown, SliderMapping::area},
    };
    controls_.kinds = {{&kind, kMainKindCombo}, {&smallKind, kSmallKindCombo}};
}

void SimplifierPanelEffect::showMode() {
    int32_t checked = kSquashRadio;
    for (const ModeRadio& entry : kModeRadios)
        if (entry.mode == mode) checked = entry.radio;
    ui::checkRadioButton(panel, kSquashRadio, kSpotoffRadio, checked);
    const bool both = twoPass(mode);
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
