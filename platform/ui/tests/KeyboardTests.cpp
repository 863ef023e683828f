// The keyboard of dialogs: the focus and its order, Esc, Enter and the
// arrow keys of an edit with an up-down; and finding controls by panel.
#include <gtest/gtest.h>

#include "TestDialogs.h"
#include "kivo/ui/Controls.h"

namespace kivo::ui::testing {
namespace {

using namespace automation;

TEST_F(UiTest, TabMovesTheFocusThroughTheControlsThatCanTakeItAndWraps) {
    WindowHandle dialog = openSample();
    EXPECT_EQ(getFocus(), getDialogItem(dialog, kIdOk));  // the first control that takes the focus
    enableWindow(getDialogItem(dialog, kCombo), false);
    // Statics, group boxes, up-downs, disabled and hidden controls are passed over.
    const int32_t forward[] = {kIdCancel, kEdit, kTrackbar, kSortedList, kDragList, kCheck, kDigitsEdit, kIdOk};
    for (int32_t id : forward) {
        EXPECT_TRUE(pressKey(dialog, Key::tab));
        EXPECT_EQ(getControlId(getFocus()), id);
    }
    EXPECT_TRUE(pressKey(dialog, Key::backTab));
    EXPECT_EQ(getControlId(getFocus()), kDigitsEdit);
    EXPECT_TRUE(commands().empty());  // moving the focus sends nothing

    // A panel's controls follow in their panel's place.
    const DialogItemTemplate panelItems[] = {{K(WindowKind::edit), kControlBorder, 1053, 10, 10, 22, 13, "", 0}};
    const DialogTemplate panel = {kStyleChild | kStyleVisible, 0, 0, 40, 30, "", "MS Sans Serif", 8, 0, 1, panelItems};
    WindowHandle child = createDialogIndirect(panel, dialog, recordingProcedure, 0);
    EXPECT_TRUE(pressKey(dialog, Key::tab));
    EXPECT_EQ(getFocus(), getDialogItem(child, 1053));
    showWindow(child, false);
    EXPECT_TRUE(pressKey(dialog, Key::tab));
    EXPECT_EQ(getControlId(getFocus()), kIdOk);
    destroyWindow(getDialogItem(dialog, kIdOk));
    EXPECT_EQ(getFocus(), nullptr);
}

TEST_F(UiTest, EnterClicksTheFocusedOrTheDefaultButtonAndEscCancels) {
    WindowHandle dialog = openSample();
    setFocus(getDialogItem(dialog, kEdit));
    received().clear();
    EXPECT_TRUE(pressKey(dialog, Key::enter));
    EXPECT_EQ(commands(), (Commands{{kIdOk, kButtonClicked}}));  // OK is the default button

    dialog = openSample();
    enableWindow(getDialogItem(dialog, kIdOk), false);
    setFocus(getDialogItem(dialog, kEdit));
    received().clear();
    EXPECT_FALSE(pressKey(getDialogItem(dialog, kEdit), Key::enter));  // a disabled default does nothing
    setFocus(getDialogItem(dialog, kIdCancel));
    EXPECT_TRUE(pressKey(dialog, Key::enter));  // a focused push button is pressed itself
    EXPECT_EQ(commands(), (Commands{{kIdCancel, kButtonClicked}}));

    dialog = openSample();
    received().clear();
    EXPECT_TRUE(pressKey(dialog, Key::escape));
    EXPECT_EQ(commands(), (Commands{{kIdCancel, kButtonClicked}}));
    WindowHandle frame = createFrameWindow("Host", {0, 0, 200, 100}, kStyleVisible, nullptr, nullptr);
    EXPECT_FALSE(pressKey(frame, Key::escape));
    EXPECT_TRUE(isWindow(frame));
    enableWindow(dialog, false);
    EXPECT_FALSE(pressKey(dialog, Key::escape));
}

int32_t lastDelta = 0;
intptr_t deltaProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    if (message == kMessageNotify) lastDelta = reinterpret_cast<UpDownNotification*>(lParam)->delta;
    return recordingProcedure(window, message, wParam, lParam);
}

TEST_F(UiTest, ArrowKeysInAnEditStepItsUpDownAsItsArrowsDo) {
    WindowHandle dialog = createDialog(nullptr, kSampleDialogId, nullptr, deltaProcedure, 0);
    WindowHandle upDown = getDialogItem(dialog, kUpDown);
    spinUpDown(upDown, true);
    int32_t byArrow = lastDelta;
    lastDelta = 0;
    setFocus(getDialogItem(dialog, kEdit));
    EXPECT_TRUE(pressKey(dialog, Key::up));
    EXPECT_EQ(lastDelta, byArrow);
    EXPECT_TRUE(pressKey(dialog, Key::down));
    EXPECT_EQ(lastDelta, -byArrow);
    EXPECT_EQ(upDownPosition(upDown), 1);
    setFocus(getDialogItem(dialog, kDigitsEdit));  // no up-down of its own
    EXPECT_FALSE(pressKey(dialog, Key::up));
    setFocus(getDialogItem(dialog, kTrackbar));
    EXPECT_FALSE(pressKey(dialog, Key::down));
}

TEST_F(UiTest, PanelControlsAreFoundByThePanelsPlaceFromTheTop) {
    WindowHandle dialog = openSample();
    const DialogItemTemplate panelItems[] = {{K(WindowKind::edit), kControlBorder, 1053, 10, 10, 22, 13, "", 0}};
    const DialogTemplate panel = {kStyleChild | kStyleVisible, 0, 0, 40, 30, "", "MS Sans Serif", 8, 0, 1, panelItems};
    std::vector<WindowHandle> panels;
    for (int32_t top : {300, 100, 200, 50}) {
        panels.push_back(createDialogIndirect(panel, dialog, recordingProcedure, 0));
        setWindowPosition(panels.back(), 4, top);
    }
    showWindow(panels[3], false);  // hidden panels do not count
    const struct {
        int32_t index;
        WindowHandle panel;
    } cases[] = {{0, panels[1]}, {1, panels[2]}, {2, panels[0]}, {3, nullptr}, {-1, nullptr}};
    for (const auto& each : cases)
        EXPECT_EQ(findPanelControl(dialog, each.index, 1053), each.panel ? getDialogItem(each.panel, 1053) : nullptr)
            << each.index;
    EXPECT_EQ(findPanelControl(dialog, 0, kEdit), nullptr);  // the dialog's own controls are in no panel
}

}  // namespace
}  // namespace kivo::ui::testing
