// Window placement and the screen metric with its fall-back.
#include <gtest/gtest.h>

#include "TestDialogs.h"
#include "kivo/ui/Placement.h"
#include "kivo/ui/SystemMetrics.h"

namespace kivo::ui::testing {
namespace {

// A top-level box of the given window size owned by parent.
WindowHandle box(WindowHandle parent, int32_t width, int32_t height, uint32_t style) {
    // The box starts at the screen's origin, so a position away from it shows that the code under
    // test moved the box.
    return createFrameWindow("box", {0, 0, width, height}, style, parent, nullptr);
}

TEST_F(UiTest, ScreenMetricFallsBackToThePrimaryScreenWithoutMultiMonitorServices) {
    ScreenConfiguration screens;
    screens.primaryWidth = 1280;
    screens.primaryHeight = 800;
    // The rectangle runs from left −1920 to right 1280, so the virtual screen begins left of the
    // primary one and is 1080 high, against the primary's 800.
    screens.virtualScreen = {-1920, 0, 1280, 1080};
    screens.monitorCount = 2;
    setScreenConfiguration(screens);
    EXPECT_EQ(screenMetric(kMetricVirtualScreenHeight), 1080);
    EXPECT_EQ(screenMetric(kMetricVirtualScreenLeft), -1920);
    EXPECT_EQ(screenMetric(kMetricMonitorCount), 2);

    // Only this flag changes. The virtual rectangle and the count of 2 stay configured, so the
    // answers below must come from the fall-back and not from those fields.
    screens.multiMonitorServices = false;
    setScreenConfiguration(screens);
    EXPECT_EQ(systemMetric(kMetricVirtualScreenHeight), 0);  // what the system itself answers
    struct Case {
        int32_t index, expected;
    };
    // Without the services the virtual screen is the primary one: origin 0, 0, size 1280 × 800,
    // one monitor, and trivially one display format.
    for (Case c : {Case{kMetricVirtualScreenLeft, 0}, Case{kMetricVirtualScreenTop, 0},
                   Case{kMetricVirtualScreenWidth, 1280}, Case{kMetricVirtualScreenHeight, 800},
                   Case{kMetricMonitorCount, 1}, Case{kMetricSameDisplayFormat, 1},
                   Case{kMetricCaptionButtonWidth, kCaptionButtonWidth}})
        EXPECT_EQ(screenMetric(c.index), c.expected) << c.index;
}

TEST_F(UiTest, CentreOverParentPlacesTheBoxAcrossLessACaptionButtonAndAThirdDown) {
    // The parent's client area on screen is (100 + 3, 50 + 3 + 19) sized 600 × 400.
    WindowHandle parent = createFrameWindow("host", {100, 50, 706, 475}, kStyleCaption, nullptr, nullptr);
    // The expected positions below rest on this size: 706 − 100 less 3 on either side is 600, and
    // 475 − 50 less 3, 3 and the caption's 19 is 400.
    ASSERT_EQ(getClientRect(parent).width(), 600);
    ASSERT_EQ(getClientRect(parent).height(), 400);
    const int32_t s = kCaptionButtonWidth;
    struct Case {
        int32_t width, height;
        uint32_t style;
        int32_t x, y;
    };
    // For a box of 200 × 100 the offsets are (600 − 200) / 2 = 200 across and (400 − 100) / 3 =
    // 100 down, from the client corner 103, 72. With a system menu the box then moves left by s,
    // without one by only s less its third.
    for (Case c : {Case{200, 100, kStyleSystemMenu, 103 + 200 - s, 72 + 100},
                   Case{200, 100, 0, 103 + 200 - (s - s / 3), 72 + 100},
                   // Larger than the parent: its left edge less s, its top.
                   Case{800, 500, kStyleSystemMenu, 103 - s, 72}}) {
        WindowHandle about = box(parent, c.width, c.height, c.style);
        centreOverParent(about);
        EXPECT_EQ(getWindowRect(about).left, c.x) << c.width << " " << c.style;
        EXPECT_EQ(getWindowRect(about).top, c.y) << c.width << " " << c.style;
        EXPECT_EQ(getWindowRect(about).width(), c.width);
    }
}

TEST_F(UiTest, CentreOverParentPullsBackOnlyPastTheRightOrBottomScreenEdge) {
    ScreenConfiguration screens;
    screens.primaryWidth = 800;
    screens.primaryHeight = 600;
    setScreenConfiguration(screens);
    // The parent is 600 × 500, so a third of the spare height puts the box at 400 + 300 / 3 = 500.
    // Its bottom would be at 700, past the screen's 600, and it is pulled back to 400.
    WindowHandle right = createFrameWindow("host", {500, 400, 1100, 900}, 0, nullptr, nullptr);
    WindowHandle about = box(right, 300, 200, kStyleSystemMenu);
    centreOverParent(about);
    EXPECT_EQ(getWindowRect(about).left, 800 - 300);
    EXPECT_EQ(getWindowRect(about).top, 600 - 200);
    // The spare space is 200 across and 140 down, which gives offsets of 100 and 46. Both results
    // lie off the screen and are left there.
    WindowHandle left = createFrameWindow("host", {-400, -300, -100, -100}, 0, nullptr, nullptr);
    WindowHandle kept = box(left, 100, 60, kStyleSystemMenu);
    centreOverParent(kept);
    EXPECT_EQ(getWindowRect(kept).left, -400 + 100 - kCaptionButtonWidth);  // left of the screen is kept
    EXPECT_EQ(getWindowRect(kept).top, -300 + 140 / 3);
    // Pulling the right edge back to 800 would put the left edge at −200; the result stops at 0
    // instead.
    WindowHandle alone = box(nullptr, 1000, 100, kStyleSystemMenu);  // over the desktop, too wide
    centreOverParent(alone);
    EXPECT_EQ(getWindowRect(alone).left, 0);
}

TEST_F(UiTest, MainDialogAndItsCompanionOpenCentredTogetherOverTheOwner) {
    WindowHandle host = createFrameWindow("host", {0, 0, 1000, 800}, 0, nullptr, nullptr);
    WindowHandle main = box(host, 343, 330, kStyleCaption);
    WindowHandle stack = box(main, 369, 160, kStyleCaption | kStyleToolWindow);
    Point centred = centredOverParent(main);
    EXPECT_EQ(centred.x, 500 - 343 / 2);
    EXPECT_EQ(centred.y, 400 - 330 / 2);
    // Moves the companion but only returns the place for the main dialog. Main moves left by half
    // the companion's width, 329 − 184 = 145, and the companion starts at 145 + 343 = 488, so the
    // pair spans 145 to 857 of the host's 1000.
    Point pair = placeCompanionBeside(main, centred, stack);
    EXPECT_EQ(pair.x, centred.x - 369 / 2);
    EXPECT_EQ(getWindowRect(stack).left, pair.x + 343);
    EXPECT_EQ(getWindowRect(stack).top, centred.y);
    EXPECT_EQ(getWindowRect(main).left, 0);  // the caller moves the main dialog itself

    setWindowPosition(main, 40, 30);
    setWindowPosition(stack, 43, 71);  // as created: at main's client corner
    placeRightOf(stack, main);
    // The new left edge is the companion's own left plus main's width, 386, and not main's right
    // edge at 383. The starting position of the companion therefore matters; the top is taken from
    // main.
    EXPECT_EQ(getWindowRect(stack).left, 43 + 343);
    EXPECT_EQ(getWindowRect(stack).top, 30);
    EXPECT_EQ(getWindowRect(stack).height(), 160);
}

// A window's rectangle changes from before to after; its companion
// (200 x 100, the screens 1000 wide) stood at from.
TEST_F(UiTest, ACompanionKeepsBesideAResizedWindowOnlyWhereItStoodBesideItOrWouldBeCovered) {
    ScreenConfiguration screens;
    screens.virtualScreen = {0, 0, 1000, 800};
    setScreenConfiguration(screens);
    struct Case {
        const char* what;
        Rect before;
        Point from;
        Rect after;
        Point expected;
    };
    const Rect opened{100, 50, 400, 350}, screen{0, 0, 1000, 800};
    // Beside means that the companion's left is at the old right edge, or where the screen's edge
    // pulled it back to, and that it is level with the window. Growing to a right edge of 1000
    // leaves no room for its 200, so it stands at 800; from there, shrinking to 400 brings it back
    // to 400.
    const Case cases[] = {
        {"against the right edge: follows it", opened, {400, 120}, {100, 50, 600, 500}, {600, 120}},
        {"against it, shrinking: follows it back", opened, {400, 120}, {100, 50, 300, 350}, {300, 120}},
        {"against it: kept on the screen", opened, {400, 120}, screen, {800, 120}},
        {"pulled back at the screen's edge: follows the window back", screen, {800, 120}, opened, {400, 120}},
        {"elsewhere, not covered: stays", opened, {700, 500}, {100, 50, 600, 450}, {700, 500}},
        {"elsewhere, now covered: beside", opened, {500, 100}, {100, 50, 650, 350}, {650, 100}},
        {"over the window already: stays", opened, {150, 100}, {100, 50, 650, 350}, {150, 100}},
        {"at the edge's x but below the window: stays", opened, {400, 400}, {100, 50, 600, 350}, {400, 400}},
    };
    // Serves only as the owner. It is never moved, since the old and new rectangles are passed in
    // from each case.
    WindowHandle main = box(nullptr, 300, 300, kStyleCaption);
    WindowHandle stack = box(main, 200, 100, kStyleCaption | kStyleToolWindow);
    for (const Case& c : cases) {
        // The same companion is used for all cases, so its starting place must be set anew each
        // time.
        setWindowPosition(stack, c.from.x, c.from.y);
        keepCompanionBeside(c.before, c.after, stack);
        EXPECT_EQ(getWindowRect(stack).left, c.expected.x) << c.what;
        EXPECT_EQ(getWindowRect(stack).top, c.expected.y) << c.what;
    }
}

}  // namespace
}  // namespace kivo::ui::testing
