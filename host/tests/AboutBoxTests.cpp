// The about selector through the filter library: the box it opens, where,
// and what closes it.
#include <string>

#include <gtest/gtest.h>

#include "FakeHost.h"
#include "kivo/ui/Automation.h"
#include "kivo/ui/Dialog.h"

namespace kivo::testing {
namespace {

namespace automation = ui::automation;

struct AboutBoxSeen {
    bool opened = false;
    automation::WindowState box{};
    ui::WindowHandle picture = nullptr;
    automation::WindowState pictureState{};
    bool closedByClick = false;
};

// Runs the about selector; the driver records the box, saves its picture
// and clicks into it, away from its picture.
AboutBoxSeen showAbout(FakeHost& host, const std::string& screenshot) {
    AboutBoxSeen seen;
    automation::setModalDriver([&](ui::WindowHandle box) {
        seen.opened = true;
        seen.box = automation::readState(box);
        seen.picture = automation::findControl(box, 1100);
        seen.pictureState = automation::readState(seen.picture);
        automation::renderWindowPng(box, std::string(KIVO_SCREENSHOT_DIR) + "/" + screenshot);
        automation::mousePress(box, {310, 210});
        automation::mouseRelease(box, {310, 210});
        seen.closedByClick = ui::dialogEnded(box);
    });
    EXPECT_EQ(host.callAbout(), FakeHost::kUntouchedResult);
    automation::setModalDriver(nullptr);
    return seen;
}

TEST(AboutBox, OpensCentredOverTheHostWindowAndClosesOnAClickWithoutARun) {
    automation::resetAll();
    FakeHost host;
    // Client area 794 × 575 at (103, 102).
    ui::WindowHandle hostWindow =
        ui::createFrameWindow("Host", {100, 80, 900, 680}, ui::kStyleCaption | ui::kStyleVisible, nullptr, nullptr);
    host.window = reinterpret_cast<intptr_t>(hostWindow);
    const AboutBoxSeen seen = showAbout(host, "about-box.png");

    ASSERT_TRUE(seen.opened);
    EXPECT_EQ(seen.box.owner, hostWindow);
    // 214 × 137 dialog units; centred across less two thirds of a caption
    // button (no system menu), a third of the way down.
    EXPECT_EQ(seen.box.rect.width(), 321);
    EXPECT_EQ(seen.box.rect.height(), 222);
    EXPECT_EQ(seen.box.rect.left, 103 + (794 - 321) / 2 - 12);
    EXPECT_EQ(seen.box.rect.top, 102 + (575 - 222) / 3);
    ASSERT_NE(seen.picture, nullptr);
    EXPECT_EQ(seen.pictureState.rect.width(), 300);
    EXPECT_EQ(seen.pictureState.rect.height(), 175);
    EXPECT_TRUE(seen.closedByClick);
    EXPECT_FALSE(ui::isWindow(seen.picture));
    EXPECT_TRUE(ui::isWindowEnabled(hostWindow));
    EXPECT_EQ(host.dataWord(), 0);
    EXPECT_EQ(host.record().parameters, nullptr);
    EXPECT_TRUE(host.boxes.empty());
    automation::resetAll();
}

TEST(AboutBox, WithoutALiveHostWindowIsCentredOverTheScreen) {
    automation::resetAll();
    FakeHost host;  // its window value names no window
    const AboutBoxSeen seen = showAbout(host, "about-box-unowned.png");
    ASSERT_TRUE(seen.opened);
    EXPECT_EQ(seen.box.owner, nullptr);
    EXPECT_EQ(seen.box.rect.left, (1024 - 321) / 2 - 12);
    EXPECT_EQ(seen.box.rect.top, (768 - 222) / 3);
    EXPECT_TRUE(seen.closedByClick);
    EXPECT_EQ(host.dataWord(), 0);
    automation::resetAll();
}

}  // namespace
}  // namespace kivo::testing
