/*
 * Pins the memory check made before a Stack is applied: the estimate in bytes, then the decision
 * drawn from it. The fixture swaps in a message box handler that records requests and replies with
 * a preset answer. Its Stack needs 29,600,016 bytes, and the tests vary the host's space, the
 * physical memory and the warning switch around that figure. Each test sets these before calling
 * check, then looks at the decision and the recorded boxes.
 */
#include <gtest/gtest.h>

#include "StackFixture.h"
#include "kivo/ui/MessageBox.h"
#include "stack/ApplyStack.h"

namespace kivo::testing {
namespace {

using filter::checkMemory;
using filter::estimateStackMemory;
using filter::MemoryDecision;

// A named array, since createRecording takes the name as a template argument and a string literal
// cannot be one.
constexpr char kSimplifierThree[] = "Simplifier Three";

TEST(MemoryEstimate, FirstFittingRuleByCaseInsensitivePrefix) {
    struct Case {
        std::vector<std::string> names;
        uint64_t need;
    };
    // The image holds 2,400,000 samples, so 4,800,000 is two bytes per sample and 7,200,000 three.
    // 29,600,016 is 31 * 800,000 + 4,800,000 + 16. The third case expects the factor 19, not 31,
    // so the need is neither the sum nor the largest over the Stack.
    const Case cases[] = {
        {{"Gaussian Blur"}, 7'200'000},
        {{"Gaussian Blur", "Simplifier Three"}, 29'600'016},
        {{"Simplifier Three", "Simplifier One"}, 19 * 800'000ull + 4'800'000 + 16},
        {{"Simplifier HSV"}, 21 * 800'000ull + 4'800'000 + 16},
        {{"gaussian blur and more"}, 7'200'000},
        {{"Highlights White"}, 4'800'000},
        {{}, 4'800'000},
    };
    for (const Case& c : cases) EXPECT_EQ(estimateStackMemory(c.names, 1000, 800, 3), c.need);
}

struct MemoryCheck : ::testing::Test {
    MemoryCheck() {
        // The handler reads answer when a box is requested, so a test can change it between
        // checks. It holds this, which is why the destructor must put the previous handler back.
        previous = ui::setMessageBoxHandler([this](const ui::MessageBoxRequest& request) {
            boxes.push_back(request);
            return answer;
        });
        fixture.record.imageSize = Point16{800, 1000};
        fixture.record.planes = 3;
        fixture.record.hostSig = KIVO_HOST_SIGNATURE_8BIM;
        fixture.globals.hostMaxSpace = 1 << 30;
        fixture.globals.catalogue->entries["Simplifier Three"] = {&createRecording<kSimplifierThree>, nullptr};
        filter::appendEffect(fixture.globals, fixture.record, "Simplifier Three");  // needs 29,600,016
    }
    ~MemoryCheck() override { ui::setMessageBoxHandler(std::move(previous)); }
    MemoryDecision check(uint64_t total, uint64_t available) {
        return checkMemory(fixture.globals, fixture.record, nullptr, system::PhysicalMemory{total, available});
    }

    StackFixture fixture;
    std::vector<ui::MessageBoxRequest> boxes;
    int answer = ui::kAnswerOk;
    ui::MessageBoxHandler previous;
};

TEST_F(MemoryCheck, EnoughMemoryAppliesWithoutABox) {
    EXPECT_EQ(check(1ull << 34, 1ull << 33), MemoryDecision::apply);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MemoryCheck, HostShortOfSpaceShowsTheOutOfMemoryBoxAndStays) {
    // The shortfall is 9,600,016 of 29,600,016 bytes, or 32.4 %, which the text gives as 33.
    fixture.globals.hostMaxSpace = 20'000'000;
    EXPECT_EQ(check(1ull << 34, 1ull << 33), MemoryDecision::stay);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Kivo Out of Memory Warning");
    EXPECT_EQ(boxes[0].text,
              "You are about to run out of memory\nand lose your current Stack settings.\nReduce the image size by "
              "about 33 % or\nincrease the memory allocated to the application.");
    EXPECT_EQ(boxes[0].style, ui::kButtonsOk | ui::kIconWarning);
}

TEST_F(MemoryCheck, OtherHostsNeverGetTheOutOfMemoryBoxButTheShorterSlowWarning) {
    fixture.record.hostSig = KIVO_FOURCC('O', 'T', 'H', 'R');
    fixture.globals.hostMaxSpace = 1;
    answer = ui::kAnswerYes;
    // A quarter of 40 MB is below 29.6 MB less 1 MB available.
    EXPECT_EQ(check(40'000'000, 1'000'000), MemoryDecision::apply);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Kivo Memory Warning");
    EXPECT_EQ(boxes[0].text,
              "This Stack requires more memory for optimum performance\nand at the current image size it may run "
              "slowly.\n\n\tContinue with current Stack?");
}

TEST_F(MemoryCheck, SlowWarningAnswersMapToApplyCancelOrStay) {
    const std::pair<int, MemoryDecision> answers[] = {{ui::kAnswerYes, MemoryDecision::apply},
                                                      {ui::kAnswerNo, MemoryDecision::cancelRun},
                                                      {ui::kAnswerCancel, MemoryDecision::stay}};
    for (auto [given, decision] : answers) {
        answer = given;
        EXPECT_EQ(check(40'000'000, 1'000'000), decision);
    }
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NE(boxes[0].text.find("If possible increase the memory allocated to the application."), std::string::npos);
    EXPECT_EQ(boxes[0].style, ui::kButtonsYesNoCancel | ui::kIconWarning);
}

TEST_F(MemoryCheck, WarningsOffNeverShowABox) {
    fixture.globals.memoryWarnings = false;
    // Either this limit or the physical memory below would bring up a box if warnings were on.
    fixture.globals.hostMaxSpace = 1;
    EXPECT_EQ(check(1, 0), MemoryDecision::apply);
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace kivo::testing
