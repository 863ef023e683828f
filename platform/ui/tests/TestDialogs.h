// Templates and a recording procedure shared by the windowing tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "kivo/resources/Resources.h"
#include "kivo/ui/Automation.h"
#include "kivo/ui/Dialog.h"
#include "kivo/ui/Messages.h"

namespace kivo::ui::testing {

// Control ids of the sample dialog.
enum : int32_t {
    kEdit = 100,
    kTrackbar = 101,
    kUpDown = 102,
    kCombo = 103,
    kSortedList = 104,
    kDragList = 105,
    kCheck = 106,
    kRadioFirst = 107,
    kRadioSecond = 108,
    kDigitsEdit = 109,
};
inline constexpr int32_t kSampleDialogId = 300;
inline constexpr int32_t kSampleMenuId = 301;
inline constexpr int32_t kMenuItemToggle = 40001;

// Gives a window kind as the uint32_t with which each item row begins.
inline constexpr uint32_t K(WindowKind kind) { return static_cast<uint32_t>(kind); }

// The order of the rows matters. The keyboard tests expect Tab to follow it from OK onwards, and
// the up-down comes directly after kEdit, the edit whose arrow keys step it. The radio buttons
// start hidden, so a test that clicks them must show them first.
inline const DialogItemTemplate kSampleItems[] = {
    {K(WindowKind::pushButton), kControlDefault, kIdOk, 172, 3, 43, 14, "OK", 0},
    {K(WindowKind::pushButton), 0, kIdCancel, 172, 24, 43, 14, "Cancel", 0},
    {K(WindowKind::groupBox), 0, -1, 2, 0, 160, 120, "Sample", 0},
    {K(WindowKind::edit), kControlBorder, kEdit, 10, 10, 30, 13, "", 0},
    {K(WindowKind::upDown), kControlAutoBuddy | kControlArrowKeys, kUpDown, 40, 10, 11, 13, "", 0},
    {K(WindowKind::trackbar), kControlNoTicks, kTrackbar, 60, 10, 80, 15, "", 0},
    {K(WindowKind::comboBox), kControlVerticalScroll, kCombo, 10, 30, 60, 60, "", 0},
    {K(WindowKind::listBox), kControlSorted | kControlNotify | kControlBorder, kSortedList, 10, 50, 60, 40, "", 0},
    {K(WindowKind::listBox), kControlNotify | kControlBorder, kDragList, 80, 50, 60, 40, "", 0},
    {K(WindowKind::checkBox), kControlAuto, kCheck, 10, 95, 50, 10, "Regions", 0},
    {K(WindowKind::radioButton), kControlAuto | kControlHidden, kRadioFirst, 70, 95, 40, 10, "One", 0},
    {K(WindowKind::radioButton), kControlAuto | kControlHidden, kRadioSecond, 110, 95, 40, 10, "Two", 0},
    {K(WindowKind::edit), kControlBorder | kControlDigitsOnly, kDigitsEdit, 10, 107, 30, 12, "", 0},
};
// Position and size are in dialog units, not pixels. The item count is computed from the array, so
// rows can be added without touching this line.
inline const DialogTemplate kSampleDialog = {kStyleCaption | kStyleSystemMenu | kStyleModalFrame | kStyleVisible,
                                            0, 0, 225, 172, "Sample Dialog", "MS Sans Serif", 8, kSampleMenuId,
                                            sizeof(kSampleItems) / sizeof(kSampleItems[0]), kSampleItems};

// What a procedure received, in order.
struct Received {
    WindowHandle window;
    uint32_t message;
    WParam wParam;
    // Logged as the bare value: where a message passes a pointer, what it points to is not copied.
    LParam lParam;
};
// One log for the whole test program, returned by reference so that a test can clear it just
// before the action it checks.
std::vector<Received>& received();

// Records every message and answers 0; ends the dialog with the id of
// OK and Cancel clicks.
intptr_t recordingProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

// The sample dialog, modeless, with recordingProcedure.
WindowHandle openSample(WindowHandle owner = nullptr);

// The commands received, as (control id, notification code).
using Commands = std::vector<std::pair<int32_t, int32_t>>;
// Builds a new list from the log on each call, in the order of arrival, leaving the log as it was.
Commands commands();

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        automation::resetAll();
        // Cleared after the reset, so that anything logged while resetAll runs does not reach the
        // test.
        received().clear();
    }
    void TearDown() override { automation::resetAll(); }
};

}  // namespace kivo::ui::testing
