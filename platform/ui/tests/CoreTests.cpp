// The headless core: dialogs from templates, the modal loop, control state,
// timers, capture, cursors, menus, message boxes, file dialogs, painting.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "TestDialogs.h"
#include "kivo/ui/Controls.h"
#include "kivo/ui/Drawing.h"
#include "kivo/ui/FileDialog.h"
#include "kivo/ui/Menu.h"
#include "kivo/ui/MessageBox.h"
#include "kivo/ui/Mouse.h"
#include "kivo/ui/Timer.h"
#include "kivo/ui/View.h"

namespace kivo::ui::testing {
namespace {

using namespace automation;

// Drives the core through its public calls and the automation helpers, then checks answers,
// control state and the messages window procedures receive. A typical test opens the sample dialog
// with recordingProcedure, clears the shared received() log, acts, and compares what arrived.
// Modal drivers and queued answers play the user's part for calls that would otherwise wait.
// Whatever holds references to a test's locals, such as a view or a message box handler, has to be
// taken out before that test ends.
WindowHandle hostWindow() { return createFrameWindow("Host", {100, 100, 900, 700}, kStyleVisible, nullptr, nullptr); }

TEST_F(UiTest, ModalDialogRunsTheDriverWithItsOwnerDisabledAndAnswersTheEndValue) {
    WindowHandle host = hostWindow();
    bool ownerEnabledInside = true;
    LParam parameterSeen = 0;
    // Runs while dialogBox is still waiting, the one moment when the owner's disabled state can be
    // seen; the captured variables carry it out to the checks below.
    setModalDriver([&](WindowHandle dialog) {
        ownerEnabledInside = isWindowEnabled(host);
        // The front of the log is the first message the dialog got. It must be kMessageInitDialog,
        // carrying the 42 passed to dialogBox.
        parameterSeen = received().front().lParam;
        EXPECT_EQ(received().front().message, kMessageInitDialog);
        EXPECT_EQ(getOwner(dialog), host);
        EXPECT_TRUE(click(getDialogItem(dialog, kIdOk)));
    });
    // Returns once the driver's click on OK has ended the dialog, with that button's id as the
    // result.
    EXPECT_EQ(dialogBox(nullptr, kSampleDialogId, host, recordingProcedure, 42), kIdOk);
    EXPECT_FALSE(ownerEnabledInside);
    EXPECT_EQ(parameterSeen, 42);
    EXPECT_TRUE(isWindowEnabled(host));
    EXPECT_EQ(topLevelWindows().size(), 1u);  // the dialog is gone
}

// A view that records what the core asks of it and runs its modal loop by
// calling the drive it is given.
struct RecordingView : WindowView {
    std::vector<std::pair<WindowHandle, Change>> changes;
    // Above zero only while runModalLoop is on the stack, which lets a driver tell that it was
    // called from inside the view's loop.
    int loopDepth = 0;
    void windowCreated(WindowHandle) override {}
    void windowDestroyed(WindowHandle) override {}
    void windowChanged(WindowHandle window, Change change) override { changes.emplace_back(window, change); }
    void canvasChanged(WindowHandle) override {}
    void cursorChanged() override {}
    void captureChanged(WindowHandle) override {}
    void timersChanged() override {}
    void runModalLoop(WindowHandle dialog, const std::function<void()>& drive) override {
        ++loopDepth;
        if (drive) drive();
        // Once drive returns, the dialog must have ended even if the driver did nothing; a real
        // view's loop could not finish otherwise.
        EXPECT_TRUE(dialogEnded(dialog));
        --loopDepth;
    }
};

TEST_F(UiTest, WithAViewTheModalDriverRunsInsideTheViewsLoop) {
    RecordingView view;
    setWindowView(&view);
    int depthInDriver = 0;
    setModalDriver([&](WindowHandle dialog) {
        // Copied out here because the depth is back to 0 by the time dialogBox returns.
        depthInDriver = view.loopDepth;
        click(getDialogItem(dialog, kIdOk));
    });
    EXPECT_EQ(dialogBox(nullptr, kSampleDialogId, nullptr, recordingProcedure, 0), kIdOk);
    EXPECT_EQ(depthInDriver, 1);
    setModalDriver([](WindowHandle) {});  // leaves it open: cancelled from inside the loop
    EXPECT_EQ(dialogBox(nullptr, kSampleDialogId, nullptr, recordingProcedure, 0), kIdCancel);

    WindowHandle first = openSample();
    WindowHandle second = openSample();
    // Opening the two dialogs reports changes of its own, which would spoil the exact comparison
    // below.
    view.changes.clear();
    setActiveWindow(getDialogItem(first, kEdit));
    EXPECT_EQ(activeWindow(), first);
    // Exactly one change is expected: the window that loses activation is not reported separately.
    EXPECT_EQ(view.changes, (std::vector<std::pair<WindowHandle, Change>>{{first, Change::active}}));
    EXPECT_EQ(getFocus(), getDialogItem(first, kIdOk));  // each window keeps its own focus
    setFocus(getDialogItem(second, kEdit));  // and focusing a control activates its window
    EXPECT_EQ(activeWindow(), second);
    EXPECT_EQ(getFocus(), getDialogItem(second, kEdit));
    // The edit focused in the second dialog must not have disturbed the first one's remembered
    // focus.
    setActiveWindow(first);
    EXPECT_EQ(getFocus(), getDialogItem(first, kIdOk));
    // The view is a local of this test, so the core must drop its pointer before it goes out of
    // scope.
    setWindowView(nullptr);
}

TEST_F(UiTest, ModalDialogLeftOpenByItsDriverIsCancelledOrEndsWithMinusOne) {
    // No driver is set here, so nobody presses a button; the dialog is cancelled and its procedure
    // ends it with kIdCancel.
    EXPECT_EQ(dialogBox(nullptr, kSampleDialogId, nullptr, recordingProcedure, 0), kIdCancel);
    // Answers 0 to everything and never ends the dialog, so the cancel has no effect and dialogBox
    // has to give up with -1.
    auto deaf = [](WindowHandle, uint32_t, WParam, LParam) -> intptr_t { return 0; };
    EXPECT_EQ(dialogBox(nullptr, kSampleDialogId, nullptr, deaf, 0), -1);
}

TEST_F(UiTest, DialogCreationFailsCleanlyForMissingTemplatesAndStaleOwners) {
    EXPECT_EQ(dialogBox(nullptr, 999, nullptr, recordingProcedure, 0), -1);
    EXPECT_EQ(lastError(), kErrorResourceNotFound);
    // The modeless call reports the same failure as a null handle, where the modal one answers -1.
    EXPECT_EQ(createDialog(nullptr, 999, nullptr, recordingProcedure, 0), nullptr);
    WindowHandle host = hostWindow();
    // Leaves host as a stale handle. That is an error for an owner, unlike a null owner, which
    // simply means none.
    destroyWindow(host);
    EXPECT_EQ(dialogBox(nullptr, kSampleDialogId, host, recordingProcedure, 0), -1);
    EXPECT_EQ(lastError(), kErrorInvalidWindow);
    EXPECT_FALSE(errorMessageText(kErrorResourceNotFound).empty());
}

TEST_F(UiTest, TemplateUnitsBecomePixelsFromFixedBaseUnits) {
    WindowHandle dialog = openSample();
    // 225 × 172 units: x · 6 / 4 and y · 13 / 8.
    EXPECT_EQ(getClientRect(dialog).width(), 337);
    // Fractions are dropped: 225 · 6 / 4 = 337.5 gives 337, and 172 · 13 / 8 = 279.5 gives 279.
    EXPECT_EQ(getClientRect(dialog).height(), 279);
    Rect window = getWindowRect(dialog);
    EXPECT_EQ(window.width(), 337 + 2 * kFrameWidth);
    // The frame counts twice, at top and bottom, while the caption and menu bar add their height
    // once.
    EXPECT_EQ(window.height(), 279 + 2 * kFrameWidth + kCaptionHeight + kMenuBarHeight);
    WindowState ok = readState(getDialogItem(dialog, kIdOk));
    // readState gives the rectangle in the dialog's client coordinates; getWindowRect further down
    // gives the same button on the screen.
    EXPECT_EQ(ok.rect.left, 258);
    EXPECT_EQ(ok.rect.top, 4);
    EXPECT_EQ(ok.rect.width(), 64);
    EXPECT_EQ(ok.rect.height(), 22);
    // A combo's template height is its dropped-down list; closed it is 14 units.
    EXPECT_EQ(readState(getDialogItem(dialog, kCombo)).rect.height(), dialogUnitsToPixelsY(kComboClosedHeightUnits));
    Point okOnScreen = clientToScreen(dialog, {258, 4});
    EXPECT_EQ(getWindowRect(getDialogItem(dialog, kIdOk)).left, okOnScreen.x);
}

TEST_F(UiTest, SettingAnEditsTextNotifiesItsParentAboutToShowThenChanged) {
    WindowHandle dialog = openSample();
    // Drops the messages from creating the dialog, so that only those caused by the next two calls
    // are compared.
    received().clear();
    setDialogItemText(dialog, kEdit, "12");
    setWindowText(dialog, "caption");  // not an edit: no notification
    using Command = std::pair<int32_t, int32_t>;
    EXPECT_EQ(commands(), (std::vector<Command>{{kEdit, kEditAboutToShow}, {kEdit, kEditChanged}}));
    // The last argument limits the length: "12" cut to one character is "1".
    EXPECT_EQ(getDialogItemText(dialog, kEdit, 1), "1");
}

TEST_F(UiTest, TrackbarClampsEveryPositionToItsRange) {
    WindowHandle trackbar = getDialogItem(openSample(), kTrackbar);
    setTrackbarRange(trackbar, 1, 10, true);
    struct Case {
        int32_t requested, expected;
    };
    // Inside the range, just below, far below, just above and on the upper bound. The extreme
    // value would expose a clamp that overflows.
    for (Case c : {Case{5, 5}, Case{0, 1}, Case{-2147483647, 1}, Case{11, 10}, Case{10, 10}}) {
        setTrackbarPosition(trackbar, c.requested, true);
        EXPECT_EQ(trackbarPosition(trackbar), c.expected) << c.requested;
    }
    // The position was 10 after the last case, so the new maximum of 4 has to move it.
    setTrackbarRange(trackbar, 0, 4, false);  // a narrower range pulls the thumb in
    EXPECT_EQ(trackbarPosition(trackbar), 4);
    // The channel is inset by the same constant that drawControl uses, so the reported and the
    // rendered channel agree.
    Rect channel = trackbarChannelRect(trackbar);
    EXPECT_EQ(channel.left, kTrackbarChannelInset);
    EXPECT_EQ(channel.right, readState(trackbar).rect.width() - kTrackbarChannelInset);
}

TEST_F(UiTest, UpDownSendsItsDeltaWhichTheReceiverMayNegateInPlace) {
    // Static because the lambda captures nothing and could not reach an ordinary local.
    static int32_t deltaSeen;
    auto negating = [](WindowHandle, uint32_t message, WParam, LParam lParam) -> intptr_t {
        if (message != kMessageNotify) return 0;
        auto* notification = reinterpret_cast<UpDownNotification*>(lParam);
        if (notification->header.code != kUpDownDeltaPosition) return 0;
        deltaSeen = notification->delta;
        // lParam points at the sender's own structure, so the control reads the changed delta when
        // the message returns.
        notification->delta = -notification->delta;
        return 0;
    };
    WindowHandle dialog = createDialog(nullptr, kSampleDialogId, nullptr, negating, 0);
    WindowHandle upDown = getDialogItem(dialog, kUpDown);
    EXPECT_EQ(upDownBuddy(upDown), getDialogItem(dialog, kEdit));
    // A delta of -1 arrives, the procedure turns it into +1, and the position goes from 0 to 1.
    // The opposite spin sends +1, which becomes -1 and leads back to 0.
    EXPECT_TRUE(spinUpDown(upDown, true));
    EXPECT_EQ(deltaSeen, -1);  // the default range runs from 100 down to 0
    EXPECT_EQ(upDownPosition(upDown), 1);
    EXPECT_TRUE(spinUpDown(upDown, false));
    EXPECT_EQ(deltaSeen, 1);
    EXPECT_EQ(upDownPosition(upDown), 0);
}

TEST_F(UiTest, ComboSelectsOnlyItemsItHolds) {
    WindowHandle dialog = openSample();
    WindowHandle combo = getDialogItem(dialog, kCombo);
    for (const char* text : {"Both", "Light", "Dark"}) comboAddString(combo, text);
    EXPECT_EQ(comboSetSelection(combo, 2), 2);
    // 'c' is 99, far beyond the three items. The refused call also clears the earlier selection of
    // item 2, as the next check shows.
    EXPECT_EQ(comboSetSelection(combo, 'c'), kNoItem);  // a letter used as an index selects nothing
    EXPECT_EQ(comboSelection(combo), kNoItem);
    received().clear();
    // Picks as a user would, so the parent is notified; the refused pick of item 3 must add
    // nothing to the log.
    EXPECT_TRUE(pickComboItem(combo, 1));
    EXPECT_FALSE(pickComboItem(combo, 3));
    EXPECT_EQ(commands(), (std::vector<std::pair<int32_t, int32_t>>{{kCombo, kComboSelectionChanged}}));
    EXPECT_EQ(comboItemText(combo, comboSelection(combo)), "Light");
}

TEST_F(UiTest, SortedListKeepsCaseInsensitiveOrderAndFindsByPrefixWrapping) {
    WindowHandle list = getDialogItem(openSample(), kSortedList);
    // Added out of order and in mixed case; a comparison by character code would put "gaussian
    // Blur" last.
    for (const char* name : {"Spread White", "gaussian Blur", "Simplifier Two", "Simplifier One", "Unsharp Mask"})
        listAddString(list, name);
    std::vector<std::string> items = readState(list).items;
    EXPECT_EQ(items, (std::vector<std::string>{"gaussian Blur", "Simplifier One", "Simplifier Two", "Spread White",
                                               "Unsharp Mask"}));
    // A start of -1 searches from the top. "Simplifier One" at 1 shares most of the prefix but
    // fails on its last letter, so 2 is the answer.
    EXPECT_EQ(listFindString(list, -1, "simplifier t"), 2);
    EXPECT_EQ(listFindString(list, 3, "GAUSS"), 0);  // wraps round to the top
    EXPECT_EQ(listFindString(list, -1, "Radial"), kNoItem);
    listSetSelection(list, 3);
    // Removing item 1 shifts the selected item from 3 to 2, and the selection must follow the
    // item, not keep the number.
    listDeleteString(list, 1);
    EXPECT_EQ(listSelection(list), 2);  // the selection stays on "Spread White"
    // An explicit insert goes where it is told even in a sorted list, ahead of "gaussian Blur",
    // and pushes the selected item down again.
    EXPECT_EQ(listInsertString(list, 0, "Simplifier Three"), 0);
    EXPECT_EQ(listItemText(list, listSelection(list)), "Spread White");
    EXPECT_EQ(listDeleteString(list, 9), kNoItem);
}

// A stack-window-like procedure: allows drags, appends a placeholder at the
// start, answers the move cursor, and records the notifications (and, as
// recordingProcedure, every other message).
struct DragRecord {
    std::vector<uint32_t> notifications;
    // kNoItem also stands for a notification that never came, so a skipped begin or drop cannot
    // pass for item 0.
    int32_t itemAtBegin = kNoItem, itemAtDrop = kNoItem;
    bool allow = true;
};
// dragProcedure has no other way to reach a test's data, so the record is global and each use
// starts by resetting it.
DragRecord drag;

intptr_t dragProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    // The message number comes from a call, so it is compared here; anything else goes to the
    // ordinary recorder.
    if (message != dragListMessage()) return recordingProcedure(window, message, wParam, lParam);
    auto* info = reinterpret_cast<DragListInfo*>(lParam);
    drag.notifications.push_back(info->notification);
    switch (info->notification) {
    case kDragBegin:
        // false looks the item up without scrolling the list; the later notifications pass true,
        // so that dragging past an edge scrolls.
        drag.itemAtBegin = listItemFromPoint(info->list, info->cursor, false);
        // Gives the drag a row after the last real item to be dropped on.
        if (drag.allow) listAddString(info->list, "placeholder");
        // The answer decides whether the drag goes on; after false no further notification
        // follows.
        return drag.allow;
    // Moves the insertion mark to the row under the pointer, and the returned value picks the
    // cursor to show.
    case kDragging: drawInsertMark(nullptr, info->list, listItemFromPoint(info->list, info->cursor, true)); return kDragCursorMove;
    case kDragDropped: drag.itemAtDrop = listItemFromPoint(info->list, info->cursor, true); return 0;
    default: return 0;
    }
}

TEST_F(UiTest, DragListTurnsPressMoveAndReleaseIntoItsNotifications) {
    drag = {};
    WindowHandle dialog = createDialog(nullptr, kSampleDialogId, nullptr, dragProcedure, 0);
    WindowHandle list = getDialogItem(dialog, kDragList);
    for (const char* name : {"A", "B", "C"}) listAddString(list, name);
    // Refused until makeDragList has been called, although the list already has items.
    EXPECT_FALSE(dragListItem(list, 0, 2));  // not a drag list yet
    ASSERT_TRUE(makeDragList(list));
    // The list holds items 0 to 2; row 3 exists only once kDragBegin has added the placeholder.
    EXPECT_TRUE(dragListItem(list, 1, 3));  // onto the placeholder
    EXPECT_EQ(drag.notifications, (std::vector<uint32_t>{kDragBegin, kDragging, kDragging, kDragDropped}));
    EXPECT_EQ(drag.itemAtDrop, 3);
    // The procedure does not remove the mark on a drop, so it stays at the last row dragged over.
    EXPECT_EQ(listInsertMark(list), 3);
    EXPECT_EQ(getCapture(), nullptr);
    EXPECT_EQ(cursorInfo(currentCursor()).shape, StandardCursor::arrow);

    drag = {};
    drag.allow = false;
    // The gesture itself is carried out, hence true, even though the procedure turns the drag down
    // at its start.
    EXPECT_TRUE(dragListItem(list, 0, 1));
    EXPECT_EQ(drag.notifications, (std::vector<uint32_t>{kDragBegin}));
    EXPECT_EQ(getCapture(), nullptr);

    drag = {};
    Point onItem = centreOf(dialog, list);
    EXPECT_TRUE(mousePress(dialog, onItem));
    EXPECT_EQ(getCapture(), list);
    // One pixel past the threshold. This single move causes both kDragBegin and the first
    // kDragging.
    EXPECT_TRUE(mouseMove(dialog, {onItem.x, onItem.y + kDragThreshold + 1}));
    releaseCapture();  // losing the capture cancels the drag
    EXPECT_EQ(drag.notifications, (std::vector<uint32_t>{kDragBegin, kDragging, kDragCancelled}));
}

// Rows of the drag list in the dialog's client coordinates.
Point rowOf(WindowHandle dialog, WindowHandle list, int32_t row) {
    Rect onScreen = getWindowRect(list);
    // Aims at the middle of a row: 1 pixel for the border, the full rows above, then half a row.
    // For row 2 that is 2.5 item heights below the border, provided the list is not scrolled.
    return screenToClient(dialog, {onScreen.left + 10, onScreen.top + 1 + row * kListItemHeight + kListItemHeight / 2});
}

TEST_F(UiTest, DragListPressesStayClicksUntilThePointerPassesTheThreshold) {
    drag = {};
    WindowHandle dialog = createDialog(nullptr, kSampleDialogId, nullptr, dragProcedure, 0);
    WindowHandle list = getDialogItem(dialog, kDragList);
    for (const char* name : {"A", "B", "C"}) listAddString(list, name);
    makeDragList(list);
    // Filters the log down to this list's notification codes; the control's id is in the low word
    // of wParam and the code in the high word.
    auto commandsFromList = [&] {
        std::vector<int32_t> codes;
        for (const Received& each : received())
            if (each.message == kMessageCommand && lowWord(each.wParam) == kDragList) codes.push_back(highWord(each.wParam));
        return codes;
    };
    received().clear();
    // A click that wanders within the threshold selects; released outside the list it still does.
    Point second = rowOf(dialog, list, 1);
    EXPECT_TRUE(mousePress(dialog, second));
    // Moves by exactly the threshold on both axes, the furthest the pointer may go while the press
    // still counts as a click.
    EXPECT_TRUE(mouseMove(dialog, {second.x + kDragThreshold, second.y - kDragThreshold}));
    // The release lies outside the list, so the selected row comes from the press, not from here.
    EXPECT_TRUE(mouseRelease(dialog, {-50, -50}));
    EXPECT_EQ(listSelection(list), 1);
    EXPECT_EQ(getCapture(), nullptr);

    // A double-click: press, release, press, the double-click, release.
    Point third = rowOf(dialog, list, 2);
    for (auto input : {mousePress, mouseRelease, mousePress, mouseDoubleClick, mouseRelease}) input(dialog, third);
    EXPECT_EQ(listSelection(list), 2);
    EXPECT_TRUE(drag.notifications.empty());
    // The log still holds the earlier click on row 1. That leaves one selection change and one
    // double-click for this whole sequence, so the second press does not report the selection
    // again.
    EXPECT_EQ(commandsFromList(), (std::vector<int32_t>{kListSelectionChanged, kListSelectionChanged, kListDoubleClicked}));

    // Past the threshold the drag begins from the pressed item.
    EXPECT_TRUE(mousePress(dialog, rowOf(dialog, list, 0)));
    EXPECT_TRUE(mouseMove(dialog, rowOf(dialog, list, 2)));
    EXPECT_TRUE(mouseRelease(dialog, rowOf(dialog, list, 2)));
    EXPECT_EQ(drag.notifications, (std::vector<uint32_t>{kDragBegin, kDragging, kDragDropped}));
    // The move went straight from row 0 to row 2, so this shows that kDragBegin carries the point
    // of the press and not the pointer's new place.
    EXPECT_EQ(drag.itemAtBegin, 0);
    EXPECT_EQ(drag.itemAtDrop, 2);
    EXPECT_EQ(listSelection(list), 2);  // a drag selects nothing itself
}

TEST_F(UiTest, ListItemFromPointScrollsByOneItemOutsideTheList) {
    WindowHandle dialog = openSample();
    WindowHandle list = getDialogItem(dialog, kDragList);
    for (int i = 0; i < 10; ++i) listAddString(list, "item " + std::to_string(i));
    Rect onScreen = getWindowRect(list);
    int32_t rows = listVisibleRows(list);
    // With room for ten rows there would be nothing to scroll, and the checks below would prove
    // nothing.
    ASSERT_LT(rows, 10);
    // Below the list with scrolling off: no item, and the top row stays put.
    EXPECT_EQ(listItemFromPoint(list, {onScreen.left + 5, onScreen.bottom + 3}, false), kNoItem);
    EXPECT_EQ(listTopIndex(list), 0);
    // With scrolling on, the same point moves the list down by one but still answers no item.
    EXPECT_EQ(listItemFromPoint(list, {onScreen.left + 5, onScreen.bottom + 3}, true), kNoItem);
    EXPECT_EQ(listTopIndex(list), 1);
    // The first visible row is now item 1, so the lookup takes the scrolled position into account.
    EXPECT_EQ(listItemFromPoint(list, {onScreen.left + 5, onScreen.top + 1}, true), 1);
    // Just above the list the scroll goes the other way, back to the top.
    EXPECT_EQ(listItemFromPoint(list, {onScreen.left + 5, onScreen.top - 1}, true), kNoItem);
    EXPECT_EQ(listTopIndex(list), 0);
}

TEST_F(UiTest, TimersFireOnceInDueOrderAndRestartWhenSetAgain) {
    WindowHandle first = openSample();
    WindowHandle second = openSample();
    received().clear();
    // Set in the opposite order to their due times, 400 and 300, so firing in list order would
    // show.
    setTimer(first, 0, 400);
    setTimer(second, 7, 300);
    advanceClock(200);
    setTimer(first, 0, 400);  // restarted: now due at 600
    advanceClock(399);        // second fires at 300
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].window, second);
    EXPECT_EQ(received()[0].wParam, 7u);
    // The clock stood at 200 + 399 = 599; this last millisecond reaches the restarted timer's due
    // time of 600.
    advanceClock(1);
    ASSERT_EQ(received().size(), 2u);
    EXPECT_EQ(received()[1].window, first);
    advanceClock(5000);  // one-shot: nothing more
    EXPECT_EQ(received().size(), 2u);
    setTimer(first, 1, 10);
    // Destroying the window must take its pending timer along; otherwise a message would later go
    // to a dead handle.
    destroyWindow(first);
    EXPECT_TRUE(pendingTimers().empty());
    EXPECT_EQ(nextTimerDue(), -1);
}

TEST_F(UiTest, CaptureTakesEveryMouseMessageUntilReleased) {
    WindowHandle dialog = openSample();
    WindowHandle other = openSample();
    setCapture(dialog);
    received().clear();
    // Aimed at the other dialog, yet the one holding the capture must receive it.
    EXPECT_TRUE(mouseMove(other, {5, 6}));
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].window, dialog);
    EXPECT_EQ(received()[0].message, kMessageMouseMove);
    Point local = pointFromParam(received()[0].lParam);
    // The point is converted through the screen into the capturing window's coordinates, so it
    // generally differs from the {5, 6} that was sent.
    Point expected = screenToClient(dialog, clientToScreen(other, {5, 6}));
    EXPECT_EQ(local.x, expected.x);
    EXPECT_EQ(local.y, expected.y);
    releaseCapture();
    // The window that loses the capture is told so, even when the release was asked for by the
    // program.
    EXPECT_EQ(received().back().message, kMessageCaptureChanged);
    EXPECT_EQ(getCapture(), nullptr);
}

TEST_F(UiTest, CursorsComeFromResourcesWithTheirHotSpot) {
    CursorHandle hand = loadCursor(nullptr, 200);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(loadCursor(nullptr, 200), hand);  // loading again on the next run does not grow
    EXPECT_EQ(loadCursor(nullptr, 201), nullptr);
    setCursor(hand);
    CursorInfo info = cursorInfo(currentCursor());
    EXPECT_EQ(info.resourceId, 200);
    EXPECT_EQ(info.hotX, 3);
    EXPECT_EQ(info.hotY, 1);
    // setCursor answers the cursor it replaces, which lets a caller put it back later.
    EXPECT_EQ(setCursor(standardCursor(StandardCursor::arrow)), hand);
}

TEST_F(UiTest, MenuItemTextsChangeAndChoosingOneSendsItsCommand) {
    WindowHandle dialog = openSample();
    MenuHandle menu = getMenu(dialog);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menuItemText(menu, kMenuItemToggle), "Hide The Stack Window");
    EXPECT_TRUE(setMenuItemText(menu, kMenuItemToggle, "Show Tools Menu"));
    // An id that no item has is refused and changes nothing.
    EXPECT_FALSE(setMenuItemText(menu, 1, "no such item"));
    // Items are pairs of id and text. Reading through the popups shows that the change reached the
    // menu itself.
    EXPECT_EQ(menuPopups(menu)[0].items[0].second, "Show Tools Menu");
    received().clear();
    EXPECT_TRUE(chooseMenuItem(dialog, kMenuItemToggle));
    // A menu command carries 0 where a control would put its notification code.
    EXPECT_EQ(commands(), (std::vector<std::pair<int32_t, int32_t>>{{kMenuItemToggle, 0}}));
    // A disabled window's menu takes no choices, just as its controls would not.
    enableWindow(dialog, false);
    EXPECT_FALSE(chooseMenuItem(dialog, kMenuItemToggle));
}

TEST_F(UiTest, MessageBoxTakesQueuedAnswersWithItsOwnerDisabled) {
    WindowHandle host = hostWindow();
    bool ownerEnabled = true;
    // Stands in for the user when no queued answer fits. It also notes the owner's state, which
    // has to be read while the box is up.
    MessageBoxHandler previous = setMessageBoxHandler([&](const MessageBoxRequest& request) {
        ownerEnabled = isWindowEnabled(host);
        return defaultAnswer(request.style);
    });
    answerNextMessageBox(kAnswerNo);
    answerNextMessageBox(kAnswerYes);  // not offered by an OK box: its default answers
    EXPECT_EQ(messageBox(host, "text", "Kivo Memory Warning", kButtonsYesNoCancel), kAnswerNo);
    EXPECT_EQ(messageBox(nullptr, "text", "Error", kButtonsOk), kAnswerOk);
    // The queue is empty by now, so the handler answers with the default button, the second of OK
    // and Cancel.
    EXPECT_EQ(messageBox(host, "text", "Error", kButtonsOkCancel | kDefaultButton2), kAnswerCancel);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(isWindowEnabled(host));
    // Boxes are recorded in the order shown, whether a queued answer or the handler closed them.
    ASSERT_EQ(shownMessageBoxes().size(), 3u);
    EXPECT_EQ(shownMessageBoxes()[0].caption, "Kivo Memory Warning");
    // The handler refers to locals of this test, so it must not outlive them.
    setMessageBoxHandler(previous);
}

TEST_F(UiTest, SaveDialogAddsTheExtensionAndAsksBeforeReplacingAFile) {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "kivo_ui_file_dialog";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "taken.stk") << "x";
    WindowHandle host = hostWindow();
    FileDialogRequest request;
    request.owner = host;
    request.filters = {{"Stack Files (*.stk)", "*.stk"}};
    request.initialFolder = folder.string();
    request.defaultExtension = "stk";
    request.overwritePrompt = true;

    // Becomes "taken.stk" once the extension is added, and only under that name does it meet the
    // existing file and cause the prompt.
    answerNextFileDialog((folder / "taken").string());
    answerNextMessageBox(kAnswerNo);  // keep the file: the dialog comes back
    answerNextFileDialog((folder / "fresh").string());
    EXPECT_EQ(getSaveFileName(request), (folder / "fresh.stk").string());
    // "fresh.stk" does not exist, so the second choice goes through without a question.
    EXPECT_EQ(shownMessageBoxes().size(), 1u);
    EXPECT_TRUE(isWindowEnabled(host));

    // A queued nullopt stands for the user pressing Cancel.
    answerNextFileDialog(std::nullopt);
    EXPECT_EQ(getSaveFileName(request), std::nullopt);
    EXPECT_EQ(getOpenFileName(request), std::nullopt);  // nothing queued: cancelled
    EXPECT_EQ(shownFileDialogs().back().kind, FileDialogKind::open);
    std::filesystem::remove_all(folder);
}

TEST_F(UiTest, SaveDialogAsksBeforeCreatingAFileWhenTheCreatePromptIsSet) {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "kivo_ui_create_prompt";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "taken.stk") << "x";
    FileDialogRequest request;
    request.defaultExtension = "stk";
    request.overwritePrompt = true;
    request.createPrompt = true;
    // The queued answers play out as: choose fresh, decline to create it, choose taken, agree to
    // replace it.
    answerNextFileDialog((folder / "fresh").string());
    answerNextMessageBox(kAnswerNo);  // do not create it: the dialog comes back
    answerNextFileDialog((folder / "taken").string());
    answerNextMessageBox(kAnswerYes);
    EXPECT_EQ(getSaveFileName(request), (folder / "taken.stk").string());
    answerNextFileDialog((folder / "fresh").string());
    answerNextMessageBox(kAnswerYes);
    EXPECT_EQ(getSaveFileName(request), (folder / "fresh.stk").string());
    EXPECT_FALSE(std::filesystem::exists(folder / "fresh.stk"));  // the caller creates it
    std::vector<MessageBoxRequest> asked = shownMessageBoxes();
    ASSERT_EQ(asked.size(), 3u);
    // The first and third questions were about the new file, the second about the existing one, so
    // the two prompts must not be mixed up.
    for (size_t i : {0u, 2u}) EXPECT_NE(asked[i].text.find("does not exist"), std::string::npos) << asked[i].text;
    EXPECT_NE(asked[1].text.find("already exists"), std::string::npos) << asked[1].text;
    std::filesystem::remove_all(folder);
}

intptr_t paintingProcedure(WindowHandle window, uint32_t message, WParam, LParam) {
    // Both parameters are logged as 0, since the test looks only at the window and the kind of
    // message.
    received().push_back({window, message, 0, 0});
    if (message == kMessagePaint) {
        DrawingContext* context = beginPaint(window, nullptr);
        // Covers pixels 10 to 19 both ways, so the probe at {15, 15} in the test below falls well
        // inside.
        fillRect(context, {10, 10, 20, 20}, {255, 0, 0});
        endPaint(window);
    }
    return 0;
}

TEST_F(UiTest, InvalidatedWindowsArePaintedAfterInputAndRenderToPng) {
    WindowHandle dialog = createDialog(nullptr, kSampleDialogId, nullptr, paintingProcedure, 0);
    received().clear();
    invalidateRect(dialog, nullptr, true);
    EXPECT_TRUE(received().empty());  // paints wait for the input to be handled
    // Any handled input will do: the pending paint is delivered after the click's own messages,
    // hence last in the log.
    click(getDialogItem(dialog, kCheck));
    ASSERT_FALSE(received().empty());
    EXPECT_EQ(received().back().message, kMessagePaint);
    CanvasView canvas = windowCanvas(dialog);
    EXPECT_EQ(canvas.pixels[15 * canvas.width + 15], 0xFF0000u);

    std::string path = (std::filesystem::temp_directory_path() / "kivo_ui_render.png").string();
    ASSERT_TRUE(renderWindowPng(dialog, path));
    std::ifstream png(path, std::ios::binary);
    // The first 24 bytes are enough: an 8-byte signature, the IHDR chunk's length and type, then
    // width at offset 16 and height at 20, both with the high byte first.
    unsigned char header[24] = {};
    png.read(reinterpret_cast<char*>(header), sizeof header);
    EXPECT_EQ(header[1], 'P');
    uint32_t width = (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19];
    uint32_t height = (header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23];
    EXPECT_EQ(width, 337u);
    // The client height plus the menu strip; the window's caption and frame are left out of the
    // picture.
    EXPECT_EQ(height, 279u + kMenuBarHeight);
    EXPECT_TRUE(renderCanvasPng(dialog, path));
    std::filesystem::remove(path);
}

TEST_F(UiTest, ADialogHearsOfItsDestructionWhileItsControlsStillExist) {
    static bool editAliveAtDestroy;
    auto procedure = [](WindowHandle window, uint32_t message, WParam, LParam) -> intptr_t {
        // The lookup has to happen inside the handler, because the controls are gone once
        // destroyWindow returns.
        if (message == kMessageDestroy) editAliveAtDestroy = getDialogItem(window, kEdit) != nullptr;
        return 0;
    };
    // Starts out false, so the check also fails if kMessageDestroy never arrives.
    editAliveAtDestroy = false;
    destroyWindow(createDialog(nullptr, kSampleDialogId, nullptr, procedure, 0));
    EXPECT_TRUE(editAliveAtDestroy);
}

TEST_F(UiTest, DestroyingAnOwnerDestroysWhatItOwnsAndStaleHandlesAreHarmless) {
    WindowHandle host = hostWindow();
    WindowHandle tool = openSample(host);
    WindowHandle edit = getDialogItem(tool, kEdit);
    // Taken while the window is alive, so that the drawing call after its destruction uses a
    // context whose window has gone.
    DrawingContext* context = getDrawingContext(tool);
    destroyWindow(host);
    fillRect(context, {0, 0, 10, 10}, {1, 2, 3});
    EXPECT_FALSE(isWindow(tool));
    EXPECT_FALSE(isWindow(edit));
    // From here on, calls with stale handles must neither crash nor have an effect: setters do
    // nothing, click refuses, and the text reads as empty.
    setWindowText(edit, "ignored");
    setTrackbarPosition(edit, 3, true);
    EXPECT_FALSE(click(edit));
    EXPECT_EQ(getWindowText(edit), "");
    EXPECT_EQ(drawingContextWindow(context), nullptr);
    EXPECT_TRUE(topLevelWindows().empty());
}

}  // namespace
}  // namespace kivo::ui::testing
