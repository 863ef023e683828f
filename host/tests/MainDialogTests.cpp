// The main dialog: opening, the preview's refresh, OK through the memory
// check, Cancel, dragging the picture, zoom and the menu.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "DialogFixture.h"
#include "kivo/ui/Controls.h"
#include "kivo/ui/Dialog.h"
#include "kivo/ui/Drawing.h"
#include "kivo/ui/Messages.h"
#include "kivo/ui/Mouse.h"
#include "kivo/ui/SystemMetrics.h"
#include "kivo/ui/Timer.h"
#include "resources/ResourceIds.h"

namespace kivo::testing {
namespace {

namespace auto_ = ui::automation;
using namespace filter;

// The main dialog's height as its template makes it, without panels.
constexpr int32_t kBareHeight = 323;
// The panel of the main dialog's first effect: the marker's bottom-left corner.
constexpr ui::Point kPanelOrigin{4, 274};

// Copies the window's pixels out, so a snapshot taken earlier stays as it was when the window
// repaints and two snapshots compare pixel by pixel with ==. The cast widens the width before the
// product, which is then computed in size_t.
std::vector<uint32_t> canvasOf(ui::WindowHandle window) {
    ui::CanvasView canvas = ui::windowCanvas(window);
    return {canvas.pixels, canvas.pixels + size_t(canvas.width) * canvas.height};
}

// Three effects with panels check the stacking order and the growth of the dialog, then the place
// of both windows, the menu's opening texts, the pending refresh and the rectangles in the filter
// record. It runs on the fixture's 1024 by 768 screen.
TEST_F(DialogTest, OpeningLaysOutThePanelsAndPutsTheStackWindowBeside) {
    writeStack("Simplifier Two,115,109,109,5000,20;Gaussian Blur,20;Unsharp Mask,1,3,1;");
    runDialog([&](OpenDialog& dialog) {
        const std::vector<ui::Rect> panels = dialog.panels();
        ASSERT_EQ(panels.size(), 3u);
        EXPECT_EQ(dialog.panelNames(), (std::vector<std::string>{"Simplifier Two", "Gaussian Blur", "Unsharp Mask"}));
        // top walks down the panels: the first must start at 274 and the next ones exactly at the
        // bottom of the one before, so a gap or an overlap fails here. total gathers the heights
        // for the check of the dialog's own height.
        int32_t top = kPanelOrigin.y, total = 0;
        for (const ui::Rect& panel : panels) {
            EXPECT_EQ(panel.left, kPanelOrigin.x);
            EXPECT_EQ(panel.top, top);
            top = panel.bottom;
            total += panel.height();
        }
        EXPECT_EQ(dialog.height(), kBareHeight + total);

        // The pair is centred on the screen as the bare dialog was, side by side.
        const ui::Rect main = ui::getWindowRect(dialog.main), tools = ui::getWindowRect(dialog.stackWindow());
        // Half of both widths is taken from the middle. With a main dialog 300 wide and a stack
        // window 200 wide, left is 512 - 150 - 100 = 262 and the pair ends at 762, so its middle
        // is 512.
        EXPECT_EQ(main.left, 1024 / 2 - main.width() / 2 - tools.width() / 2);
        // The top comes from the bare height, not from the grown one: 384 - 161 = 223. Panels
        // therefore extend the dialog downwards without moving its top edge.
        EXPECT_EQ(main.top, 768 / 2 - kBareHeight / 2);
        EXPECT_EQ(tools.left, main.right);
        EXPECT_EQ(tools.top, main.top);
        EXPECT_EQ(dialog.caption(), "Mine");
        EXPECT_EQ(dialog.currentStack(),
                  (std::vector<std::string>{"Simplifier Two", "Gaussian Blur", "Unsharp Mask"}));

        EXPECT_EQ(dialog.state(kZoomText).text, " 100%");
        EXPECT_FALSE(dialog.state(kSelectedEffectCombo).visible);
        EXPECT_EQ(dialog.menuText(kMenuStackWindow), "Hide The Stack Window");
        EXPECT_EQ(dialog.menuText(kMenuDisplayMode), "Show Selected Effect Only");
        EXPECT_EQ(dialog.menuText(kMenuMemoryWarnings), "Hide Memory Warning");
        // Opening leaves the preview unprocessed and sets one timer for it. due is a reading of
        // the test clock, not a delay, and the clock stands at 0 here.
        const auto timers = auto_::pendingTimers();
        ASSERT_EQ(timers.size(), 1u);
        EXPECT_EQ(timers[0].window, dialog.main);
        EXPECT_EQ(timers[0].due, 400);
        // The whole image and a preview buffer the size of the frame's interior.
        const FilterRecord& record = host.record();
        // The fixture's image is 300 rows by 400 columns. The output rectangle is smaller, 220 by
        // 233, as the preview at 100 % shows just a part of the image.
        EXPECT_EQ(record.inRect.bottom, 300);
        EXPECT_EQ(record.inRect.right, 400);
        EXPECT_EQ(record.outRect.bottom, 220);
        EXPECT_EQ(record.outRect.right, 233);
        EXPECT_EQ(record.outputPadding, 255);

        // Lets the pending preview be processed first, so that the screenshot shows the result of
        // the Stack and not the opening picture.
        dialog.refresh();
        // Makes missing parent directories too and does not fail when the directory is already
        // there, so repeated runs work. The macro must expand to a string literal, since the file
        // names are joined to it by literal concatenation.
        std::filesystem::create_directories(KIVO_SCREENSHOT_DIR);
        EXPECT_TRUE(auto_::renderWindowPng(dialog.main, KIVO_SCREENSHOT_DIR "/main-dialog-three-effects.png"));
        EXPECT_TRUE(auto_::renderWindowPng(dialog.stackWindow(), KIVO_SCREENSHOT_DIR "/stack-window.png"));
    });
}

// Follows one effect from the opening picture through the timed preview to the applied image and
// the saved record. The preview must not touch the host's image before OK, which is why the copy
// is made before the dialog runs.
TEST_F(DialogTest, TheRefreshTimerShowsTheProcessedPreviewAndOkAppliesTheStack) {
    writeStack("Gaussian Blur,20;");
    const Image before = host.image();
    const int16_t result = runDialog([&](OpenDialog& dialog) {
        const std::vector<uint32_t> unprocessed = canvasOf(dialog.main);
        // One tick short of the 400 the timer was set for, so the picture must not have changed
        // yet. The single tick that follows reaches the limit and runs the refresh.
        auto_::advanceClock(399);
        EXPECT_EQ(canvasOf(dialog.main), unprocessed);
        auto_::advanceClock(1);
        EXPECT_NE(canvasOf(dialog.main), unprocessed);
        // The refresh is a one-shot: once it has run nothing is pending until something in the
        // dialog changes.
        EXPECT_TRUE(auto_::pendingTimers().empty());
        ASSERT_FALSE(host.displayed.empty());
        // The last rectangle handed to the host's display routine. Its size, not its position, is
        // compared, and it fills the preview box since the image is larger than the box in both
        // directions.
        const Rect32 shown = host.displayed.back();
        EXPECT_EQ(shown.bottom - shown.top, 220);
        EXPECT_EQ(shown.right - shown.left, 233);
        EXPECT_TRUE(auto_::click(dialog.control(ui::kIdOk)));
    });
    EXPECT_EQ(result, 0);
    EXPECT_NE(host.image().pixels, before.pixels);
    // The record carries the Stack's name and text after four numbers. As the tests here show, the
    // third follows the memory warnings (1 while they are on) and the fourth is the count of
    // effects in the Stack.
    EXPECT_EQ(host.readDataFile(), "4242:0:1:1:Mine:Gaussian Blur,20;");
}

// Takes one dialog through three presses of OK: two that the memory check stops and one with the
// warnings off. After a stopped press the windows, the Stack, the preview and the timers are
// compared with their state before it.
TEST_F(DialogTest, OkKeptOpenByTheMemoryCheckLeavesStackAndPreviewAsTheyWere) {
    writeStack(std::string(kGaussian) + kUnsharp);
    host.maxSpace = 1000;  // far less than the Stack needs
    // Both start as true and are declared outside the driver. Finding them false at the end proves
    // that the callback ran and that both windows were disabled while the box was open.
    bool stackWindowUsable = true, mainUsable = true;
    const int16_t result = runDialog([&](OpenDialog& dialog) {
        dialog.refresh();
        // Runs while the message box is up, the one moment at which the disabled state of the
        // windows can be seen. By the time click returns they are enabled again.
        host.onBox = [&](const ui::MessageBoxRequest&) {
            stackWindowUsable = ui::isInputEnabled(dialog.stackWindow());
            mainUsable = ui::isInputEnabled(dialog.main);
        };
        // Taken after the refresh, so this is the processed picture. A stopped OK must neither
        // fall back to the unprocessed one nor start another refresh.
        const std::vector<uint32_t> preview = canvasOf(dialog.main);
        const int32_t height = dialog.height();
        EXPECT_TRUE(auto_::click(dialog.control(ui::kIdOk)));
        EXPECT_EQ(boxCaptions(), std::vector<std::string>{"Kivo Out of Memory Warning"});
        // The box belongs to the main dialog and not to the stack window, although both are
        // disabled meanwhile.
        EXPECT_EQ(host.boxes[0].owner, dialog.main);
        EXPECT_FALSE(ui::dialogEnded(dialog.main));
        EXPECT_EQ(dialog.currentStack(), (std::vector<std::string>{"Gaussian Blur", "Unsharp Mask"}));
        EXPECT_EQ(dialog.panelNames(), dialog.currentStack());
        EXPECT_EQ(dialog.height(), height);
        EXPECT_EQ(canvasOf(dialog.main), preview);
        EXPECT_TRUE(auto_::pendingTimers().empty());
        EXPECT_TRUE(ui::isInputEnabled(dialog.stackWindow()));
        EXPECT_TRUE(dialog.state(ui::kIdOk).enabled);
        // OK again asks again.
        EXPECT_TRUE(auto_::click(dialog.control(ui::kIdOk)));
        EXPECT_EQ(host.boxes.size(), 2u);
        EXPECT_FALSE(ui::dialogEnded(dialog.main));

        // With the warnings off, OK applies at once.
        EXPECT_TRUE(auto_::chooseMenuItem(dialog.main, kMenuMemoryWarnings));
        EXPECT_EQ(dialog.menuText(kMenuMemoryWarnings), "Show Memory Warning");
        EXPECT_TRUE(auto_::click(dialog.control(ui::kIdOk)));
        EXPECT_TRUE(ui::dialogEnded(dialog.main));
    });
    EXPECT_FALSE(stackWindowUsable);
    EXPECT_FALSE(mainUsable);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(host.boxes.size(), 2u);
    // The third number is now 0, because the warnings were switched off before OK, and the fourth
    // is 2 for the two effects. The choice is thus saved along with the Stack.
    EXPECT_EQ(host.readDataFile(), std::string("4242:0:0:2:Mine:") + kGaussian + kUnsharp);
}

// The 64-bit figure, when the host gives one, is the memory the check goes
// by: a 32-bit figure says nothing of memory beyond 2 GiB.
TEST_F(DialogTest, TheMemoryCheckGoesByThe64BitFigureWhenTheHostGivesOne) {
    // Each row sets both figures and the number of boxes expected. A small 32-bit figure is
    // overruled by a large 64-bit one (no box), a large one by a small 64-bit one (one box), and a
    // 64-bit figure of 0 counts as not given, so 1000 decides.
    const struct {
        int32_t maxSpace;
        int64_t maxSpace64;
        size_t boxes;
    } cases[] = {{1000, int64_t(1) << 40, 0}, {1 << 30, 1000, 1}, {1000, 0, 1}};
    for (const auto& c : cases) {
        writeStack(kGaussian);
        // One host serves all the rounds, so the boxes of the round before would be counted again
        // without this.
        host.boxes.clear();
        host.maxSpace = c.maxSpace;
        host.maxSpace64 = c.maxSpace64;
        runDialog([&](OpenDialog& dialog) {
            EXPECT_TRUE(auto_::click(dialog.control(ui::kIdOk)));
            // When the check raised its box the dialog is still open and has to be cancelled. In
            // the round without a box OK has already ended it.
            if (!ui::dialogEnded(dialog.main)) {
                EXPECT_TRUE(auto_::click(dialog.control(ui::kIdCancel)));
            }
        });
        EXPECT_EQ(host.boxes.size(), c.boxes) << c.maxSpace << " / " << c.maxSpace64;
        EXPECT_EQ(host.record().maxSpace64, 0) << "read at prepare, then cleared";
    }
}

// The three ways out must behave alike, so they run through the same checks. Each round writes its
// Stack afresh and takes its own copy of the image.
TEST_F(DialogTest, CancelEscAndTheCloseBoxLeaveTheImageAndTheDataFile) {
    const std::function<bool(OpenDialog&)> ways[] = {
        [](OpenDialog& dialog) { return auto_::click(dialog.control(ui::kIdCancel)); },
        [](OpenDialog& dialog) { return auto_::closeWindow(dialog.main); },
        [](OpenDialog& dialog) { return auto_::pressKey(dialog.main, auto_::Key::escape); },
    };
    for (const auto& cancel : ways) {
        writeStack("Gaussian Blur,20;");
        const Image before = host.image();
        const int16_t result = runDialog([&](OpenDialog& dialog) {
            // Something is changed in the preview first, so that leaving has state to discard and
            // a change leaking into the image would show.
            EXPECT_TRUE(auto_::click(auto_::findControl(dialog.main, kZoomInButton)));
            EXPECT_TRUE(cancel(dialog));
            EXPECT_TRUE(ui::dialogEnded(dialog.main));
            // The controls can still be queried after the dialog has ended, as the driver has not
            // returned yet. OK is disabled by then, so a second way of closing cannot apply the
            // Stack.
            EXPECT_FALSE(dialog.state(ui::kIdOk).enabled);
        });
        EXPECT_EQ(result, kResultCancelled);
        EXPECT_EQ(host.image().pixels, before.pixels);
        EXPECT_EQ(host.readDataFile(), "4242:0:1:1:Mine:Gaussian Blur,20;");
        // Empty means that the stack window has gone together with the main dialog, whichever way
        // was taken.
        EXPECT_TRUE(ui::topLevelWindows().empty());
    }
}

// The failure comes while the dialog is being opened, before a driver could act. What counts is
// that the host's own code is returned and that no window or timer is left behind.
TEST_F(DialogTest, AHostThatCannotDeliverThePreviewEndsTheDialogWithItsError) {
    writeStack(kGaussian);
    host.advanceAnswer = kResultOutOfMemory;
    // Set by the driver alone, so it stays false when the dialog fails before it is handed over.
    bool driven = false;
    EXPECT_EQ(runDialog([&](OpenDialog&) { driven = true; }), kResultOutOfMemory);
    EXPECT_FALSE(driven);
    EXPECT_TRUE(ui::topLevelWindows().empty());
    EXPECT_TRUE(auto_::pendingTimers().empty());
    EXPECT_EQ(host.readDataFile(), std::string("4242:0:1:1:Mine:") + kGaussian);
}

// Follows one drag from hover to release and checks cursor, mouse capture, visible region and
// timer at each stage. The region is read through a reference to the program's own state, so it
// shows the current values after each message.
TEST_F(DialogTest, DraggingThePreviewHoldsTheCaptureWithTheClosedHand) {
    writeStack("");
    runDialog([&](OpenDialog& dialog) {
        const PreviewState& preview = host.globals().preview;
        const Rect16 start = preview.previewVisible;
        // (400 - 233) / 2 gives 83: the view opens on the middle of the image. The drag below is
        // measured from this starting rectangle, which is a copy and does not follow the state.
        EXPECT_EQ(start.left, (400 - 233) / 2);
        // The first point lies in the preview, the second to the right of it. They decide between
        // the hand and the arrow, and later between taking the capture and leaving it alone.
        const ui::Point inside{100, 100}, outside{300, 200};

        EXPECT_TRUE(auto_::mouseMove(dialog.main, inside));
        EXPECT_EQ(ui::cursorInfo(ui::currentCursor()).resourceId, kOpenHandCursorId);
        EXPECT_TRUE(auto_::mouseMove(dialog.main, outside));
        EXPECT_EQ(ui::cursorInfo(ui::currentCursor()).shape, ui::StandardCursor::arrow);
        // A standard shape has no resource, so the id 0 tells it from the hand cursors, which are
        // loaded by id.
        EXPECT_EQ(ui::cursorInfo(ui::currentCursor()).resourceId, 0);

        EXPECT_TRUE(auto_::mousePress(dialog.main, inside));
        EXPECT_EQ(ui::getCapture(), dialog.main);
        EXPECT_EQ(ui::cursorInfo(ui::currentCursor()).resourceId, kClosedHandCursorId);
        // Moves the clock within the first 400 so that a restarted timer can be told from the
        // opening one: restarted by the drag it is due at 700, untouched it would still say 400.
        auto_::advanceClock(300);
        EXPECT_TRUE(auto_::mouseMove(dialog.main, {inside.x - 30, inside.y - 20}));
        // The picture follows the hand, so the visible region moves the other way: 30 pixels to
        // the left with the mouse takes left from 83 to 113, and 20 upwards adds 20 to top. At
        // scale 1 a screen pixel is an image pixel.
        EXPECT_EQ(preview.previewVisible.left, start.left + 30);
        EXPECT_EQ(preview.previewVisible.top, start.top + 20);
        ASSERT_EQ(auto_::pendingTimers().size(), 1u);
        EXPECT_EQ(auto_::pendingTimers()[0].due, 300 + 400);
        // Far past the edge: the shown region stops at the image's corner.
        EXPECT_TRUE(auto_::mouseMove(dialog.main, {-2000, -2000}));
        EXPECT_EQ(preview.previewVisible.right, 400);
        EXPECT_EQ(preview.previewVisible.bottom, 300);

        EXPECT_TRUE(auto_::mouseRelease(dialog.main, inside));
        EXPECT_EQ(ui::getCapture(), nullptr);
        EXPECT_EQ(ui::cursorInfo(ui::currentCursor()).resourceId, kOpenHandCursorId);
        // A press outside the preview takes no capture.
        EXPECT_TRUE(auto_::mousePress(dialog.main, outside));
        EXPECT_EQ(ui::getCapture(), nullptr);
    });
}

// Climbs the whole ladder to its upper end and back down. The buttons enable and disable
// themselves at the ends, and the test relies on click returning false for a disabled one.
TEST_F(DialogTest, ZoomButtonsStepTheScaleShowItsTextAndRestartTheTimer) {
    writeStack("");
    // 100 rows by 200 columns fit the box of 220 by 233, so the picture is already whole at 100 %
    // and zooming out is disabled from the start.
    host.setImage(makeImage(100, 200, 3, 50));  // smaller than the preview box
    runDialog([&](OpenDialog& dialog) {
        ui::WindowHandle in = dialog.control(kZoomInButton), out = dialog.control(kZoomOutButton);
        EXPECT_FALSE(dialog.state(kZoomOutButton).enabled);
        auto_::advanceClock(100);
        EXPECT_TRUE(auto_::click(in));
        EXPECT_EQ(dialog.state(kZoomText).text, " 200%");
        EXPECT_TRUE(dialog.state(kZoomOutButton).enabled);
        EXPECT_EQ(auto_::pendingTimers().at(0).due, 100 + 400);
        // Six clicks take the scale from 2 to 8 in whole steps. At 800 % the ladder ends and the
        // button goes grey.
        for (int step = 3; step <= 8; ++step) EXPECT_TRUE(auto_::click(in));
        EXPECT_EQ(dialog.state(kZoomText).text, " 800%");
        EXPECT_FALSE(dialog.state(kZoomInButton).enabled);
        EXPECT_FALSE(auto_::click(in));
        // The disabled button stops the loop: click answers false once the picture is back at 100
        // %.
        while (auto_::click(out)) {
        }
        EXPECT_EQ(dialog.state(kZoomText).text, " 100%");
    });
}

// The image point under a client point of the preview, in image pixels.
std::pair<double, double> imagePointAt(const PreviewState& state, ui::Point point) {
    const Rect16& box = state.previewBox;
    const Rect16& scaled = state.previewScaled;
    // This is the middle of the box less half the picture's width, so it also holds for a picture
    // smaller than its box. With a box from 0 to 233 and a scaled region from 83 to 316, left is
    // 83 + (233 - 399) / 2 = 0, and client x 60 then means image column 143.
    const int32_t left = scaled.left + (box.left + box.right - scaled.left - scaled.right) / 2;
    const int32_t top = scaled.top + (box.top + box.bottom - scaled.top - scaled.bottom) / 2;
    return {(scaled.left + point.x - left) / state.previewScale, (scaled.top + point.y - top) / state.previewScale};
}

// The wheel steps the zoom ladder as the buttons do, keeping the image point
// under the pointer (to a preview pixel) until the picture meets its edges.
TEST_F(DialogTest, TheWheelZoomsOneLadderStepAboutThePointer) {
    writeStack("");
    runDialog([&](OpenDialog& dialog) {
        const PreviewState& preview = host.globals().preview;
        const ui::Point pointer{60, 80};
        const double ladderUp[] = {2, 3, 4};
        for (double scale : ladderUp) {
            const auto before = imagePointAt(preview, pointer);
            auto_::advanceClock(100);
            EXPECT_TRUE(auto_::mouseWheel(dialog.main, pointer, ui::kWheelNotch));
            EXPECT_EQ(preview.previewScale, scale);
            const auto after = imagePointAt(preview, pointer);
            // One preview pixel covers 1 / scale image pixels, for instance 0.25 at scale 4, and
            // whole-pixel positions cannot do better. The tiny addition absorbs floating-point
            // error at the limit itself.
            EXPECT_NEAR(after.first, before.first, 1 / scale + 1e-9) << scale;
            EXPECT_NEAR(after.second, before.second, 1 / scale + 1e-9) << scale;
            // Each notch starts the wait anew, so the preview is processed 400 after the last one
            // and not after the first.
            EXPECT_EQ(auto_::pendingTimers().at(0).due, ui::clockNow() + 400);
        }
        EXPECT_EQ(dialog.state(kZoomText).text, " 400%");
        for (int notch = 0; notch < 3; ++notch) EXPECT_TRUE(auto_::mouseWheel(dialog.main, pointer, -ui::kWheelNotch));
        EXPECT_EQ(preview.previewScale, 1.0);
        EXPECT_TRUE(auto_::mouseWheel(dialog.main, pointer, -ui::kWheelNotch));
        // Below 100 % the steps are factors of 2/3 instead of whole numbers. The image does not
        // fit the box yet at this scale (400 × 2/3 is more than 233), so there is no fit stop
        // here.
        EXPECT_EQ(preview.previewScale, 2.0 / 3.0);
        // Beside the preview the wheel does nothing.
        EXPECT_TRUE(auto_::mouseWheel(dialog.main, {300, 200}, ui::kWheelNotch));
        EXPECT_EQ(preview.previewScale, 2.0 / 3.0);
    });
}

// Ctrl+0, the View menu and a double-click fit the whole image; Ctrl+1 and a
// double-click on the fitted picture show it at 100 %.
TEST_F(DialogTest, FitAndActualSizeByKeysMenuAndDoubleClick) {
    writeStack("");
    runDialog([&](OpenDialog& dialog) {
        const PreviewState& preview = host.globals().preview;
        const Rect16 opening = preview.previewVisible;
        // Reads the region through the reference at each call, so one lambda serves after each
        // command.
        const auto wholeImageShown = [&] {
            const Rect16& v = preview.previewVisible;
            return v.left == 0 && v.top == 0 && v.right == 400 && v.bottom == 300;
        };
        EXPECT_TRUE(auto_::keyDown(dialog.main, '0', ui::kModifierControl));
        EXPECT_TRUE(wholeImageShown());
        EXPECT_EQ(preview.previewScale, 233.0 / 400);  // the width limits: 300 × 233 / 400 < 220
        EXPECT_EQ(preview.previewScaled.right, 233);
        EXPECT_FALSE(dialog.state(kZoomOutButton).enabled);
        EXPECT_TRUE(auto_::keyDown(dialog.main, '1', ui::kModifierControl));
        EXPECT_EQ(preview.previewScale, 1.0);
        // Going back from the fitted picture lands on the opening region again, because both are
        // centred on the image's middle.
        EXPECT_EQ(preview.previewVisible.left, opening.left);
        EXPECT_EQ(preview.previewVisible.top, opening.top);
        EXPECT_EQ(dialog.state(kZoomText).text, " 100%");
        EXPECT_TRUE(auto_::chooseMenuItem(dialog.main, kMenuFitImage));
        EXPECT_TRUE(wholeImageShown());
        EXPECT_TRUE(auto_::chooseMenuItem(dialog.main, kMenuActualSize));
        EXPECT_EQ(preview.previewScale, 1.0);

        // The double-click toggles: fit, then 100 % about the point clicked.
        const ui::Point point{130, 120};
        EXPECT_TRUE(auto_::mousePress(dialog.main, point) && auto_::mouseRelease(dialog.main, point));
        // A press comes before the double-click and takes the mouse capture as a drag would, so
        // the toggle has to work from that state. The release afterwards lets the capture go.
        EXPECT_TRUE(auto_::mousePress(dialog.main, point) && auto_::mouseDoubleClick(dialog.main, point));
        EXPECT_TRUE(auto_::mouseRelease(dialog.main, point));
        EXPECT_TRUE(wholeImageShown());
        // Taken while the picture is fitted, before the second double-click. The same client point
        // must then show this image point to within one pixel at 100 %.
        const auto fitted = imagePointAt(preview, point);
        EXPECT_TRUE(auto_::mousePress(dialog.main, point) && auto_::mouseDoubleClick(dialog.main, point));
        EXPECT_TRUE(auto_::mouseRelease(dialog.main, point));
        EXPECT_EQ(preview.previewScale, 1.0);
        const auto shown = imagePointAt(preview, point);
        EXPECT_NEAR(shown.first, fitted.first, 1.0);
        EXPECT_NEAR(shown.second, fitted.second, 1.0);
        // The preview and the zoom controls say what the mouse and keys do.
        EXPECT_NE(dialog.state(kPreviewFrame).toolTip.find("Double-click"), std::string::npos);
        EXPECT_NE(dialog.state(kZoomInButton).toolTip.find("wheel"), std::string::npos);
        EXPECT_NE(dialog.state(kZoomText).toolTip.find("Ctrl+1"), std::string::npos);
        // Keys the dialog has no use for are not taken.
        EXPECT_FALSE(auto_::keyDown(dialog.main, 'Q', ui::kModifierControl));
    });
}

// Held, B or the right button shows the picture before the Stack; let go,
// the processed one is back without recomputing, or computed then when a
// refresh fell due meanwhile.
TEST_F(DialogTest, TheBeforeViewLastsWhileTheKeyOrTheRightButtonIsHeld) {
    writeStack("Gaussian Blur,20;");
    runDialog([&](OpenDialog& dialog) {
        const std::vector<uint32_t> unprocessed = canvasOf(dialog.main);
        dialog.refresh();
        const std::vector<uint32_t> processed = canvasOf(dialog.main);
        ASSERT_NE(processed, unprocessed);
        const size_t displays = host.displayed.size();
        // Wraps the key and the right button in one form, true for down and false for up, so that
        // both go through the same sequence.
        const std::function<bool(bool)> holds[] = {
            [&](bool down) { return down ? auto_::keyDown(dialog.main, 'B', 0) : auto_::keyUp(dialog.main, 'B', 0); },
            [&](bool down) {
                return down ? auto_::mouseRightPress(dialog.main, {100, 100}) : auto_::mouseRightRelease(dialog.main, {100, 100});
            },
        };
        for (const auto& hold : holds) {
            EXPECT_TRUE(hold(true));
            EXPECT_EQ(canvasOf(dialog.main), unprocessed);
            EXPECT_TRUE(hold(true));  // the key's repeat changes nothing
            EXPECT_EQ(canvasOf(dialog.main), unprocessed);
            // With no timer pending, the processed picture that returns on release was kept and is
            // not waiting to be computed again.
            EXPECT_TRUE(auto_::pendingTimers().empty());
            EXPECT_TRUE(hold(false));
            EXPECT_EQ(canvasOf(dialog.main), processed);
        }
        // Switching between the two pictures draws through the host's display routine, so its
        // count has to rise.
        EXPECT_GT(host.displayed.size(), displays);

        // A setting changed while held is previewed once let go.
        EXPECT_TRUE(auto_::keyDown(dialog.main, 'B', 0));
        // Changes a field of the first effect's panel while B is down, which sets a new refresh
        // going.
        ASSERT_TRUE(auto_::replaceText(auto_::findPanelControl(dialog.main, 0, 1053), "4"));
        // The refresh falls due while the key is held. The unprocessed picture has to stay, and
        // the work is put off until the key is let go.
        dialog.refresh();
        EXPECT_EQ(canvasOf(dialog.main), unprocessed);
        EXPECT_TRUE(auto_::keyUp(dialog.main, 'B', 0));
        // Read straight after the release without moving the clock: the postponed work is done
        // within the key-up itself. The result differs from both earlier pictures because the
        // setting has changed.
        const std::vector<uint32_t> reprocessed = canvasOf(dialog.main);
        EXPECT_NE(reprocessed, unprocessed);
        EXPECT_NE(reprocessed, processed);
        EXPECT_TRUE(auto_::pendingTimers().empty());
    });
}

// Checks the toggle within one run and then its effect on the next run, both with the same host
// object, which carries the choice across.
TEST_F(DialogTest, TheStackWindowMenuItemClosesAndReopensItAndIsRemembered) {
    writeStack(kGaussian);
    runDialog([&](OpenDialog& dialog) {
        EXPECT_TRUE(auto_::chooseMenuItem(dialog.main, kMenuStackWindow));
        EXPECT_EQ(dialog.stackWindow(), nullptr);
        EXPECT_EQ(dialog.menuText(kMenuStackWindow), "Show The Stack Window");
        EXPECT_TRUE(auto_::chooseMenuItem(dialog.main, kMenuStackWindow));
        ASSERT_NE(dialog.stackWindow(), nullptr);
        EXPECT_EQ(dialog.menuText(kMenuStackWindow), "Hide The Stack Window");
        EXPECT_EQ(dialog.currentStack(), std::vector<std::string>{"Gaussian Blur"});
        // Moved from the main dialog's client corner by the main dialog's width.
        const ui::Rect main = ui::getWindowRect(dialog.main), tools = ui::getWindowRect(dialog.stackWindow());
        // The reopened window is placed by another rule than at the opening: from the client
        // corner, which lies inside the frame, and not from the window's right edge. With a window
        // at 100, 300 wide and a 3 pixel frame, that is 103 + 300 = 403 instead of 400.
        EXPECT_EQ(tools.left, ui::clientToScreen(dialog.main, {0, 0}).x + main.width());
        EXPECT_EQ(tools.top, main.top);
        // Hides the window once more, so that hidden is the state the next run finds.
        EXPECT_TRUE(auto_::chooseMenuItem(dialog.main, kMenuStackWindow));
    });
    // The next run of the same host opens without it.
    writeStack(kGaussian);
    runDialog([&](OpenDialog& dialog) {
        EXPECT_EQ(dialog.stackWindow(), nullptr);
        // Texts are compared exactly: a dialog that opens without the stack window words this item
        // differently from one whose window was hidden while it was open.
        EXPECT_EQ(dialog.menuText(kMenuStackWindow), "Show Tools Menu");
    });
}

// Escape is sent to the stack window and not to the main dialog, where it would cancel. Closing by
// the box must leave the same state as the menu item does: changed menu text, cleared flag, and a
// window that can be opened again with the Stack intact.
TEST_F(DialogTest, TheStackWindowsCloseBoxHidesItAsTheMenuDoesAndEscThereIsIgnored) {
    writeStack(kGaussian);
    runDialog([&](OpenDialog& dialog) {
        EXPECT_TRUE(auto_::pressKey(dialog.stackWindow(), auto_::Key::escape));
        ASSERT_NE(dialog.stackWindow(), nullptr);
        EXPECT_FALSE(ui::dialogEnded(dialog.main));
        EXPECT_TRUE(auto_::closeWindow(dialog.stackWindow()));
        EXPECT_EQ(dialog.stackWindow(), nullptr);
        EXPECT_FALSE(ui::dialogEnded(dialog.main));
        EXPECT_EQ(dialog.menuText(kMenuStackWindow), "Show The Stack Window");
        // The flag in the globals is what must agree with the menu text, whichever way the window
        // was closed.
        EXPECT_FALSE(host.globals().stackWindowShown);
        EXPECT_TRUE(auto_::chooseMenuItem(dialog.main, kMenuStackWindow));
        ASSERT_NE(dialog.stackWindow(), nullptr);
        EXPECT_EQ(dialog.menuText(kMenuStackWindow), "Hide The Stack Window");
        EXPECT_EQ(dialog.currentStack(), std::vector<std::string>{"Gaussian Blur"});
    });
}

// The height limit is the virtual screen's height, or the primary screen's
// without the multi-monitor services; a Stack taller than it opens in
// selected-only mode with a message.
TEST_F(DialogTest, OpeningWithAStackTallerThanTheScreenShowsOnlyTheFirstPanel) {
    struct Case {
        bool multiMonitor;
        bool allShown;
    };
    // The same five effects are opened under both limits. With the services the height is 768 +
    // 600 = 1368 and all panels fit below the bare 323; without them it is 768 and they do not.
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        ui::ScreenConfiguration screens;  // a second monitor above the primary one
        screens.virtualScreen = {0, -600, 1024, 768};
        screens.multiMonitorServices = c.multiMonitor;
        // Set before the dialog runs, because the limit is applied while it opens.
        ui::setScreenConfiguration(screens);
        writeStack(std::string(kUnsharp) + kGaussian + kUnsharp + kUnsharp + kUnsharp);
        host.boxes.clear();
        runDialog([&](OpenDialog& dialog) {
            if (c.allShown) {
                EXPECT_EQ(dialog.panels().size(), 5u);
                EXPECT_TRUE(host.boxes.empty());
                return;
            }
            EXPECT_EQ(boxCaptions(), std::vector<std::string>{"Cannot View Entire Stack"});
            EXPECT_EQ(host.boxes[0].owner, dialog.main);
            EXPECT_EQ(dialog.panelNames(), std::vector<std::string>{"Unsharp Mask"});
            EXPECT_EQ(dialog.panels()[0].top, kPanelOrigin.y);
            // The height counts just the one panel shown, not the four hidden ones.
            EXPECT_EQ(dialog.height(), kBareHeight + dialog.panels()[0].height());
            const auto combo = dialog.state(kSelectedEffectCombo);
            EXPECT_TRUE(combo.visible);
            EXPECT_TRUE(dialog.state(kSelectedEffectLabel).visible);
            // The combo lists the whole Stack, including the effects whose panels are hidden,
            // since it is the way to reach them in this mode.
            EXPECT_EQ(combo.items, dialog.currentStack());
            EXPECT_EQ(combo.selection, 0);
            EXPECT_EQ(dialog.menuText(kMenuDisplayMode), "Show All Effects");
        });
    }
}

// The test module carries no panel templates: its effects take no room.
struct TemplatelessDialogTest : DialogTest {
    TemplatelessDialogTest() : DialogTest(FakeHost::Install{}) {}
};

// Covers the zero-height case in opening, adding and switching the display mode, then proves that
// effects without panels are still applied on OK.
TEST_F(TemplatelessDialogTest, EffectsWithoutAPanelTemplateTakeNoRoom) {
    host.writeDataFile("4242:0:1:2:Mine:Invert;Invert;");
    const Image before = host.image();
    const int16_t result = runDialog([&](OpenDialog& dialog) {
        EXPECT_TRUE(dialog.panels().empty());
        EXPECT_EQ(dialog.height(), kBareHeight);
        EXPECT_TRUE(dialog.add("Invert"));
        EXPECT_EQ(dialog.currentStack(), (std::vector<std::string>{"Invert", "Invert", "Invert"}));
        EXPECT_EQ(dialog.height(), kBareHeight);
        // Switching twice returns to the first mode, so the run ends as it began. Neither layout
        // may change the height when there is no panel to show.
        EXPECT_TRUE(auto_::chooseMenuItem(dialog.main, kMenuDisplayMode));
        EXPECT_TRUE(auto_::chooseMenuItem(dialog.main, kMenuDisplayMode));
        EXPECT_EQ(dialog.height(), kBareHeight);
        EXPECT_TRUE(auto_::click(dialog.control(ui::kIdOk)));
    });
    EXPECT_EQ(result, 0);
    // Three inversions amount to one: 50 becomes 205, then 50, then 205. With the two effects from
    // the file alone the pixel would be unchanged, so this also proves that the added one was
    // applied.
    EXPECT_EQ(host.image().at(0, 0, 0), 255 - before.pixels[0]);
}

// An enlarged dialog: a model of the preview's rules on a box of any size
// (the visible region centred at scale 1, the "-" steps with their fit
// stop, and the nearest-neighbour picture), to hold the dialog to.
struct PreviewModel {
    int32_t width, height;  // the image
    int32_t boxWidth, boxHeight;
    double scale = 1;
    Rect16 visible{};

    // Opening position along one axis, as a half-open range from low to high. An extent of 1200 in
    // a box of 233 gives 483 to 716; an extent no larger than the box is shown whole, from 0.
    static void centreOne(int16_t& low, int16_t& high, int32_t extent, int32_t box) {
        low = int16_t(extent > box ? (extent - box) / 2 : 0);
        high = int16_t(extent > box ? low + box : extent);
    }
    void reset() {
        scale = 1;
        centreOne(visible.left, visible.right, width, boxWidth);
        centreOne(visible.top, visible.bottom, height, boxHeight);
    }
    // Keeps the middle of the present range and shows box / z image pixels around it. With 483 to
    // 716, a box of 533 and z = 1, first is (1199 - 533) / 2 = 333 and last is 866. Both the start
    // and the length are cut to whole numbers, and that order decides the exact pixel.
    static void centre(int16_t& low, int16_t& high, int32_t extent, double box, double z) {
        if (extent * z <= box) {
            low = 0, high = int16_t(extent);
            return;
        }
        const double shown = box / z;
        int32_t first = int32_t(((low + high) - shown) * 0.5), last = first + int32_t(shown);
        // Moves the range back inside without changing its length. last has to be corrected before
        // first is set to 0, or the shift would be lost: -20 to 380 becomes 0 to 400. The line
        // after does the same at the far edge, and the early return ensures that the range is
        // shorter than the extent.
        if (first < 0) last -= first, first = 0;
        if (last > extent) first += extent - last, last = extent;
        low = int16_t(first), high = int16_t(last);
    }
    // visible must still hold the view before the change, as its middle becomes the middle of the
    // new one. A new box size therefore has to be set before this call.
    void setScale(double z) {
        centre(visible.left, visible.right, width, boxWidth, z);
        centre(visible.top, visible.bottom, height, boxHeight, z);
        scale = z;
    }
    // Takes a step of 2/3 unless the image would then be smaller than the box both ways. In that
    // case the smaller of the two ratios brings the scale back up until the tighter side just
    // fills the box, and further calls give the same scale.
    void zoomOut() {
        const double b = scale * (2.0 / 3.0);
        const double fv = height * b < boxHeight ? boxHeight / (height * b) : 1;
        const double fh = width * b < boxWidth ? boxWidth / (width * b) : 1;
        setScale(fv > 1 && fh > 1 ? b * std::min(fv, fh) : b);
    }
    // The scaled edges are cut to whole numbers first and then subtracted, which can differ by one
    // from scaling the width. Columns 199 to 998 at 2/3 give 665 - 132 = 533, while 799 × 2/3
    // would be cut to 532.
    int32_t pictureWidth() const { return int32_t(visible.right * scale) - int32_t(visible.left * scale); }
    int32_t pictureHeight() const { return int32_t(visible.bottom * scale) - int32_t(visible.top * scale); }
    // The picture's first differing pixel against the preview buffer, or -1.
    int64_t firstDifference(Image& image, const FilterRecord& record) const {
        const auto* buffer = static_cast<const uint8_t*>(record.outData);
        for (int32_t i = 0; i < pictureHeight(); ++i)
            for (int32_t j = 0; j < pictureWidth(); ++j)
                for (int32_t p = 0; p < image.planes; ++p) {
                    // Maps a picture row back to its nearest source row. The minimum keeps
                    // rounding in the division from reaching one row past the image.
                    const int32_t row = std::min(visible.top + int32_t(i / scale), height - 1);
                    const int32_t column = std::min(visible.left + int32_t(j / scale), width - 1);
                    if (buffer[i * record.outRowBytes + j * image.planes + p] != image.at(row, column, p))
                        return int64_t(i) * pictureWidth() + j;
                }
        return -1;
    }
};

// Neighbours differ by 7 down, 13 across and 101 between planes, so a picture shifted by one pixel
// or with swapped planes cannot pass. Values wrap at 256: row 20, column 10, plane 0 is 270,
// stored as 14.
Image numberedImage(int32_t rows, int32_t columns) {
    Image image = makeImage(rows, columns, 3, 0);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c)
            for (int32_t p = 0; p < 3; ++p) image.at(r, c, p) = uint8_t(r * 7 + c * 13 + p * 101);
    return image;
}

// Prepares a screen with room for the enlarged dialog and an image larger than the enlarged box,
// so that growing the box reveals more of the image. The growth is even both ways, which lets
// controls kept in the middle move by exactly half.
struct ResizeTest : DialogTest {
    static constexpr int32_t kGrowX = 300, kGrowY = 200;
    ResizeTest() {
        ui::ScreenConfiguration screens;
        screens.primaryWidth = 1920, screens.primaryHeight = 1200;
        screens.virtualScreen = {0, 0, 1920, 1200};
        ui::setScreenConfiguration(screens);
        host.window = 5151;  // a host of its own: the size it leaves is kept for it alone
        host.setImage(numberedImage(900, 1200));
        writeStack("Gaussian Blur,20;");
    }
    // The unprocessed picture, with B held, against the model.
    void expectPicture(OpenDialog& dialog, const PreviewModel& model) {
        const PreviewState& state = host.globals().preview;
        EXPECT_EQ(state.previewScale, model.scale);
        EXPECT_EQ(state.previewVisible.left, model.visible.left);
        EXPECT_EQ(state.previewVisible.top, model.visible.top);
        EXPECT_EQ(state.previewVisible.right, model.visible.right);
        EXPECT_EQ(state.previewVisible.bottom, model.visible.bottom);
        EXPECT_TRUE(auto_::keyDown(dialog.main, 'B', 0));
        EXPECT_EQ(model.firstDifference(host.image(), host.record()), -1);
        EXPECT_TRUE(auto_::keyUp(dialog.main, 'B', 0));
    }
};

// Enlarged by its corner, the preview box grows with the dialog and the
// host delivers a buffer its size; OK and Cancel keep the top right corner,
// the zoom controls the middle below the preview, the combo and its label
// the right edge below it, the panels the left edge below it. The view
// keeps its scale and centre, and zooming out stops where the image fits
// the larger box.
TEST_F(ResizeTest, TheEnlargedDialogGrowsThePreviewAndKeepsTheControlsAtTheirEdges) {
    runDialog([&](OpenDialog& dialog) {
        const ui::Rect window = ui::getWindowRect(dialog.main);
        const int32_t ids[] = {ui::kIdOk, ui::kIdCancel, kZoomText, kZoomInButton, kZoomOutButton,
                               kSelectedEffectLabel, kSelectedEffectCombo, kPreviewFrame};
        std::map<int32_t, ui::Rect> before;
        for (int32_t id : ids) before[id] = dialog.state(id).rect;
        const ui::Rect panel = dialog.panels().at(0);

        // The stack window keeps its size; the dialog grows but not below the size it opened at.
        EXPECT_FALSE(auto_::resizeWindow(dialog.stackWindow(), 800, 800));
        EXPECT_TRUE(auto_::resizeWindow(dialog.main, 10, 10));
        EXPECT_EQ(ui::getWindowRect(dialog.main).width(), window.width());
        EXPECT_EQ(ui::getWindowRect(dialog.main).height(), window.height());

        ASSERT_TRUE(auto_::resizeWindow(dialog.main, window.width() + kGrowX, window.height() + kGrowY));
        // dx and dy are the expected shift, and grow is 0 or 1 and multiplies the growth, so one
        // set of formulas covers controls that move and the frame that stretches.
        struct Moved {
            int32_t id, dx, dy, grow;
        };
        for (const Moved& m : {Moved{ui::kIdOk, kGrowX, 0, 0}, Moved{ui::kIdCancel, kGrowX, 0, 0},
                               Moved{kZoomText, kGrowX / 2, kGrowY, 0}, Moved{kZoomInButton, kGrowX / 2, kGrowY, 0},
                               Moved{kZoomOutButton, kGrowX / 2, kGrowY, 0},
                               Moved{kSelectedEffectLabel, kGrowX, kGrowY, 0},
                               Moved{kSelectedEffectCombo, kGrowX, kGrowY, 0}, Moved{kPreviewFrame, 0, 0, 1}}) {
            const ui::Rect was = before[m.id], now = dialog.state(m.id).rect;
            EXPECT_EQ(now.left, was.left + m.dx) << m.id;
            EXPECT_EQ(now.top, was.top + m.dy) << m.id;
            EXPECT_EQ(now.width(), was.width() + m.grow * kGrowX) << m.id;
            EXPECT_EQ(now.height(), was.height() + m.grow * kGrowY) << m.id;
        }
        EXPECT_EQ(dialog.panels().at(0).left, panel.left);
        EXPECT_EQ(dialog.panels().at(0).top, panel.top + kGrowY);
        const FilterRecord& record = host.record();
        EXPECT_EQ(record.outRect.bottom - record.outRect.top, 220 + kGrowY);
        EXPECT_EQ(record.outRect.right - record.outRect.left, 233 + kGrowX);

        // Takes the same path as the dialog: opened at the original box, then enlarged at scale 1
        // about the same middle.
        PreviewModel model{1200, 900, 233, 220};
        model.reset();
        model.boxWidth += kGrowX, model.boxHeight += kGrowY;
        model.setScale(1);
        expectPicture(dialog, model);
        // The percentage is cut, not rounded: 66.67 reads 66. The third step goes from 4/9 only to
        // 533 / 1200, about 0.4442, so the text stays at 44 although the scale has changed.
        for (const char* text : {"  66%", "  44%", "  44%"}) {
            EXPECT_TRUE(auto_::click(dialog.control(kZoomOutButton)));
            model.zoomOut();
            EXPECT_EQ(dialog.state(kZoomText).text, text);
            expectPicture(dialog, model);
        }
        // The last step stopped where the whole image fits the larger box.
        EXPECT_LT(model.scale, 4.0 / 9);
        EXPECT_EQ(model.visible.right - model.visible.left, 1200);
        EXPECT_EQ(model.visible.bottom - model.visible.top, 900);

        const std::vector<uint32_t> unprocessed = canvasOf(dialog.main);
        dialog.refresh();
        EXPECT_NE(canvasOf(dialog.main), unprocessed);
        const Rect32 shown = host.displayed.back();
        // The host is asked to show the picture's own size and not the box's: the width fills the
        // box, while the height of 399 leaves some of the 420 free.
        EXPECT_EQ(shown.right - shown.left, model.pictureWidth());
        EXPECT_EQ(shown.bottom - shown.top, model.pictureHeight());
        std::filesystem::create_directories(KIVO_SCREENSHOT_DIR);
        EXPECT_TRUE(auto_::renderWindowPng(dialog.main, KIVO_SCREENSHOT_DIR "/main-dialog-enlarged.png"));
    });
}

// The next opening in the same host takes the size the dialog was left at;
// another host's opens at the template's size.
TEST_F(ResizeTest, TheSizeIsKeptForTheNextOpeningInTheSameHost) {
    ui::Rect enlarged, smallest;
    runDialog([&](OpenDialog& dialog) {
        smallest = ui::getWindowRect(dialog.main);
        ASSERT_TRUE(auto_::resizeWindow(dialog.main, smallest.width() + kGrowX, smallest.height() + kGrowY));
        enlarged = ui::getWindowRect(dialog.main);
    });
    const intptr_t window = host.window;
    host.window = window + 1;
    writeStack(kGaussian);
    runDialog([&](OpenDialog& dialog) { EXPECT_EQ(ui::getWindowRect(dialog.main).width(), smallest.width()); });
    host.window = window;
    writeStack(kGaussian);
    runDialog([&](OpenDialog& dialog) {
        EXPECT_EQ(ui::getWindowRect(dialog.main).width(), enlarged.width());
        EXPECT_EQ(ui::getWindowRect(dialog.main).height(), enlarged.height());
        EXPECT_EQ(dialog.panels().at(0).top, kPanelOrigin.y + kGrowY);
        // Reset directly at the enlarged box: the scale and view are not carried over, and the
        // preview opens centred at 100 % in the larger size.
        PreviewModel model{1200, 900, 233 + kGrowX, 220 + kGrowY};
        model.reset();
        expectPicture(dialog, model);
        // Leaves a height that this screen of 1200 allows but the next one does not.
        EXPECT_TRUE(auto_::resizeWindow(dialog.main, smallest.width(), 1100));
    });
    // On a screen 768 high the dialog stays below its height, all its panels shown.
    ui::setScreenConfiguration(ui::ScreenConfiguration{});
    runDialog([&](OpenDialog& dialog) {
        // The kept 1100 is cut to one less than the screen's height. That must not count as a
        // Stack too tall to show, so the panel stays and no message appears.
        EXPECT_EQ(ui::getWindowRect(dialog.main).height(), 767);
        EXPECT_EQ(dialog.panels().size(), 1u);
        EXPECT_TRUE(host.boxes.empty());
        // Back to its smallest size, which is kept in turn.
        EXPECT_TRUE(auto_::resizeWindow(dialog.main, 0, 0));
    });
    // The height left by the last run replaces the earlier 1100, so shrinking is remembered just
    // as enlarging is.
    runDialog([&](OpenDialog& dialog) { EXPECT_EQ(ui::getWindowRect(dialog.main).height(), smallest.height()); });
}

}  // namespace
}  // namespace kivo::testing
