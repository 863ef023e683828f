// User input through the automation interface: what reaches the dialog,
// and what a user could not have done.
#include <gtest/gtest.h>

#include "TestDialogs.h"
#include "kivo/ui/Controls.h"

namespace kivo::ui::testing {
namespace {

using namespace automation;

// The recording procedure answers 0 and sets no state, so the check mark comes from the
// kControlAuto style of the item: the first click checks it, the second unchecks it.
TEST_F(UiTest, ClicksChangeCheckStatesBeforeTheyAreSent) {
    WindowHandle dialog = openSample();
    received().clear();
    EXPECT_TRUE(click(getDialogItem(dialog, kCheck)));
    EXPECT_EQ(isDialogButtonChecked(dialog, kCheck), kChecked);
    EXPECT_TRUE(click(getDialogItem(dialog, kCheck)));
    EXPECT_EQ(isDialogButtonChecked(dialog, kCheck), kUnchecked);
    EXPECT_EQ(commands(), (Commands{{kCheck, kButtonClicked}, {kCheck, kButtonClicked}}));

    // Hidden radio buttons cannot be clicked; shown, one checks and the other clears.
    EXPECT_FALSE(click(getDialogItem(dialog, kRadioFirst)));
    // Both radio buttons are created with kControlHidden, so they have to be shown before a click
    // can succeed.
    showWindow(getDialogItem(dialog, kRadioFirst), true);
    showWindow(getDialogItem(dialog, kRadioSecond), true);
    // Starts with the first button checked; otherwise its cleared state below would prove nothing
    // about the click on the second.
    checkRadioButton(dialog, kRadioFirst, kRadioSecond, kRadioFirst);
    EXPECT_TRUE(click(getDialogItem(dialog, kRadioSecond)));
    EXPECT_EQ(isDialogButtonChecked(dialog, kRadioFirst), kUnchecked);
    EXPECT_EQ(isDialogButtonChecked(dialog, kRadioSecond), kChecked);
}

TEST_F(UiTest, DisabledControlsAndControlsOfDisabledWindowsTakeNoInput) {
    WindowHandle dialog = openSample();
    WindowHandle edit = getDialogItem(dialog, kEdit);
    enableWindow(edit, false);
    EXPECT_FALSE(typeText(edit, "5"));
    // With the edit itself enabled again, the refusals below can come only from the disabled
    // dialog.
    enableWindow(edit, true);
    enableWindow(dialog, false);
    EXPECT_FALSE(typeText(edit, "5"));
    EXPECT_FALSE(moveTrackbar(getDialogItem(dialog, kTrackbar), 3));
    EXPECT_FALSE(closeWindow(dialog));
    // isWindowEnabled reports the edit's own flag, which is still set, while isInputEnabled also
    // takes the disabled dialog above it into account.
    EXPECT_TRUE(isWindowEnabled(edit));
    EXPECT_FALSE(isInputEnabled(edit));
    EXPECT_FALSE(click(edit));  // not a button
}

TEST_F(UiTest, TypingNotifiesPerKeystrokeAndDigitsOnlyIgnoresTheRest) {
    WindowHandle dialog = openSample();
    received().clear();
    // The x is dropped without making the call fail: typeText still returns true and the text
    // becomes "42".
    EXPECT_TRUE(typeText(getDialogItem(dialog, kDigitsEdit), "4x2"));
    EXPECT_EQ(getDialogItemText(dialog, kDigitsEdit, 19), "42");
    // Three characters are typed but only two pairs arrive, one each for 4 and 2, with the
    // about-to-show notification ahead of the change. The dropped x sends neither.
    EXPECT_EQ(commands(), (Commands{{kDigitsEdit, kEditAboutToShow},
                                    {kDigitsEdit, kEditChanged},
                                    {kDigitsEdit, kEditAboutToShow},
                                    {kDigitsEdit, kEditChanged}}));
    // Code may set any text; only typing is filtered.
    setDialogItemText(dialog, kDigitsEdit, "abc");
    EXPECT_EQ(getDialogItemText(dialog, kDigitsEdit, 19), "abc");
    EXPECT_TRUE(typeText(getDialogItem(dialog, kEdit), "-3"));
    EXPECT_EQ(getDialogItemText(dialog, kEdit, 19), "-3");
    EXPECT_TRUE(clearText(getDialogItem(dialog, kEdit)));
    EXPECT_EQ(getDialogItemText(dialog, kEdit, 19), "");
}

TEST_F(UiTest, TrackbarDragSendsTheClampedPositionInTheScrollMessage) {
    WindowHandle dialog = openSample();
    WindowHandle trackbar = getDialogItem(dialog, kTrackbar);
    // The upper end of 50 is what the drag to 80 is clamped to.
    setTrackbarRange(trackbar, 0, 50, false);
    received().clear();
    EXPECT_TRUE(moveTrackbar(trackbar, 80));
    // An assertion that ends the test, because the lines below index element 0 and an empty log
    // would be read out of bounds.
    ASSERT_GE(received().size(), 1u);
    EXPECT_EQ(received()[0].message, kMessageHScroll);
    // The high word of wParam carries the position after clamping, and lParam identifies the
    // trackbar by its handle.
    EXPECT_EQ(highWord(received()[0].wParam), 50);
    EXPECT_EQ(received()[0].lParam, reinterpret_cast<LParam>(trackbar));
    EXPECT_EQ(trackbarPosition(trackbar), 50);
}

TEST_F(UiTest, ListClicksNotifySelectionChangeThenDoubleClick) {
    WindowHandle dialog = openSample();
    WindowHandle list = getDialogItem(dialog, kSortedList);
    listAddString(list, "A");
    listAddString(list, "B");
    received().clear();
    EXPECT_TRUE(doubleClickListItem(list, 1));
    // The list has rows 0 and 1, so index 2 is one past the end. The refused call must add no
    // command to the two that the double click sent.
    EXPECT_FALSE(selectListItem(list, 2));
    EXPECT_EQ(commands(), (Commands{{kSortedList, kListSelectionChanged}, {kSortedList, kListDoubleClicked}}));
    Point firstRow = centreOf(dialog, list);
    // Keeps the x of the list's centre and moves y to the middle of row 0: the list's top edge in
    // the dialog's client coordinates plus half a row. Only y of the converted point is used, so
    // the 0 passed for x does not matter.
    firstRow.y = screenToClient(dialog, {0, getWindowRect(list).top}).y + kListItemHeight / 2;
    EXPECT_TRUE(mousePress(dialog, firstRow));  // the press on row 0 selects it
    EXPECT_EQ(listSelection(list), 0);
}

// A panel: a child dialog placed inside its parent's client area.
const DialogItemTemplate kPanelItems[] = {
    {K(WindowKind::groupBox), 0, -1, 2, 0, 177, 27, "Gaussian Blur", 0},
    {K(WindowKind::edit), kControlBorder, 1053, 137, 9, 22, 13, "", 0},
};
// The 2 before kPanelItems is the number of its rows, written by hand, so it must change together
// with that array.
const DialogTemplate kPanel = {kStyleChild | kStyleVisible | kStyleControlParent, 0, 0, 181, 29, "", "MS Sans Serif", 8,
                               0, 2, kPanelItems};

TEST_F(UiTest, ChildPanelLivesInItsParentsClientAreaWithItsOwnProcedure) {
    WindowHandle dialog = openSample();
    // Static, so that the lambda can write to these two variables without a capture.
    static WindowHandle panelInitialised;
    static LParam panelParameter;
    auto panelProcedure = [](WindowHandle window, uint32_t message, WParam, LParam lParam) -> intptr_t {
        if (message == kMessageInitDialog) {
            panelInitialised = window;
            panelParameter = lParam;
            setDialogItemText(window, 1053, "7");
        }
        // Answers 1 to the initialisation message and 0 to all others.
        return message == kMessageInitDialog;
    };
    // Drops what opening the dialog logged, so that the emptiness check below speaks only of
    // creating the panel.
    received().clear();
    WindowHandle panel = createDialogIndirect(kPanel, dialog, panelProcedure, 1234);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panelInitialised, panel);
    EXPECT_EQ(panelParameter, 1234);
    EXPECT_EQ(getParent(panel), dialog);
    EXPECT_TRUE(received().empty());  // the panel's own messages went to its own procedure
    // The position is in pixels of the parent's client area, hence the conversion to screen
    // coordinates in the next check.
    setWindowPosition(panel, 4, 266);
    EXPECT_EQ(getWindowRect(panel).top, clientToScreen(dialog, {0, 266}).y);
    // The panel has neither caption nor border, so its window height is just the template's 29
    // dialog units, and moving it has not changed that.
    EXPECT_EQ(getWindowRect(panel).height(), dialogUnitsToPixelsY(29));
    // The sample dialog has no item 1053 of its own; findControl reaches the edit by searching
    // down into the panel.
    EXPECT_EQ(findControl(dialog, 1053), getDialogItem(panel, 1053));
    EXPECT_EQ(getWindowText(findControl(dialog, 1053)), "7");
    destroyWindow(dialog);
    EXPECT_FALSE(isWindow(panel));
}

}  // namespace
}  // namespace kivo::ui::testing
