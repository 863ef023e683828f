// The panel of Simplifier Three: the three area bindings, the sensitivity
// combo ("High" … "Low" for 6 … 2) and the Regions check box, which shows
// the bands in the preview.
#include "SimplifierThreePanel.h"

#include <iterator>

#include "SimplifierThree.h"
#include "kivo/ui/Controls.h"
#include "kivo/ui/Dialog.h"
#include "kivo/ui/Messages.h"

namespace kivo::banded {

namespace {

// Item i stands for sensitivity kHighestSensitivity − i.
constexpr const char* kSensitivityItems[] = {"High", "Med High", "Medium", "Med Low", "Low"};
constexpr int32_t kHighestSensitivity = 6;
constexpr int32_t kLowestSensitivity = kHighestSensitivity - static_cast<int32_t>(std::size(kSensitivityItems)) + 1;

// No selection reads as the highest sensitivity.
uint8_t sensitivityOfItem(int32_t item) {
    return static_cast<uint8_t>(item >= 0 ? kHighestSensitivity - item : kHighestSensitivity);
}
// A sensitivity outside the items selects none.
int32_t itemOfSensitivity(uint8_t sensitivity) {
    return sensitivity >= kLowestSensitivity && sensitivity <= kHighestSensitivity ? kHighestSensitivity - sensitivity
                                                                                   : ui::kNoItem;
}

}  // namespace

// The check box is left as the template creates it, whatever showRegions holds.
int SimplifierThree::initPanel(ui::WindowHandle panelWindow, ui::WParam wParam, ui::LParam lParam) {
    ParameterPanelEffect::initPanel(panelWindow, wParam, lParam);
    ui::WindowHandle combo = ui::getDialogItem(panelWindow, kSensitivityCombo);
    for (const char* item : kSensitivityItems) ui::comboAddString(combo, item);
    ui::comboSetSelection(combo, itemOfSensitivity(sensitivity));
    return 1;
}

int SimplifierThree::onCommand(ui::WParam wParam, ui::LParam lParam) {
    const int32_t id = ui::lowWord(wParam);
    if (id == kSensitivityCombo) {
        if (ui::highWord(wParam) == ui::kComboSelectionChanged) {
            sensitivity = sensitivityOfItem(ui::comboSelection(ui::getDialogItem(panel, kSensitivityCombo)));
            refreshPreview(controls);
        }
        return 0;
    }
    if (id == kRegionsCheckBox) {
        const int32_t state = ui::isDialogButtonChecked(panel, kRegionsCheckBox);
        if (state == ui::kUnchecked || state == ui::kChecked) showRegions = state;
        refreshPreview(controls);
        return 0;
    }
    return ParameterPanelEffect::onCommand(wParam, lParam);
}

}  // namespace kivo::banded
