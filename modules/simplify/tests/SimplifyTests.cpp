// The module Simplify through its boundary: the built .plug loaded with
// dlopen, effects made by its factories and driven as the filter drives them.
#include <gtest/gtest.h>

#include <set>

#include "kivo/sieve/Sieve.h"
#include "kivo/testing/LoadedModule.h"
#include "kivo/testing/TestHost.h"
#include "kivo/testing/WorkerCap.h"

namespace kivo::testing {
namespace {

using Calls = std::vector<std::pair<int32_t, int32_t>>;

// Each test opens the module anew. Effects are locals of the test bodies, so they are destroyed
// before this member closes the library.
class SimplifyModule : public ::testing::Test {
protected:
    LoadedModule module{SIMPLIFY_MODULE};
};

// Dots of one to six pixels, light and dark, on a grey ground, in three planes.
TestImage spottedImage(int32_t rows = 24, int32_t columns = 30) {
    TestImage image(rows, columns, 3);
    image.fill(120);
    // A dot has (r + c) % 6 + 1 pixels, laid out three to a row. At r = 2, c = 2 that is 5 pixels,
    // three above two, and light because 4 % 4 is below 2. Steps of 5 rows and 6 columns leave
    // ground between dots, so each stays a separate detail, and subtracting p makes the planes
    // differ slightly.
    for (int32_t r = 2; r + 3 < rows; r += 5)
        for (int32_t c = 2; c + 3 < columns; c += 6)
            for (int32_t k = 0; k <= (r + c) % 6; ++k)
                for (int32_t p = 0; p < 3; ++p) image.at(r + k / 3, c + k % 3, p) = ((r + c) % 4 < 2 ? 220 : 30) - p;
    return image;
}

// Runs the effect in place, with one map as both source and destination. The scale counts only for
// a preview; a final render gets a null PreviewInfo.
int16_t run(Effect& effect, TestImage& image, TestHost& host, bool preview = false, double scale = 1.0,
            int32_t mode = kModeRGB) {
    PixelMap map = image.map(mode);
    const PreviewInfo info = previewAt(scale);
    return effect.process(host.record(), &map, &map, preview, preview ? &info : nullptr, 0);
}

TEST_F(SimplifyModule, RegistersSimplifierTwoThenOne) {
    EXPECT_EQ(module.count(), 2);
    // The names are compared as a list, so the order of registration is checked as well.
    EXPECT_EQ(module.names(), (std::vector<std::string>{"Simplifier Two", "Simplifier One"}));
}

TEST_F(SimplifyModule, DefaultsTemplatesAndSettingsText) {
    struct Case {
        const char* name;
        int16_t dialog;
        const char* defaults;
    };
    // The first three numbers of the text are character codes, such as 115 for 's' and 108 for
    // 'l'; the last two are the main and the small area.
    for (const Case& c : {Case{"Simplifier One", 118, "108,109,109,0,0;"}, Case{"Simplifier Two", 117, "115,109,109,0,0;"}}) {
        EffectHandle effect = module.create(c.name, 640, 480);
        ASSERT_TRUE(effect);
        EXPECT_EQ(effect->getName(), c.name);
        EXPECT_EQ(effect->dialogId(), c.dialog);
        EXPECT_EQ(savedSettings(*effect), c.defaults);
        loadSettings(*effect, "115,111,99,1000,20;");
        EXPECT_EQ(savedSettings(*effect), "115,111,99,1000,20;");
        // Loading a second text into the same effect shows that no field keeps its earlier value.
        loadSettings(*effect, "108,109,109,500,0;");
        EXPECT_EQ(savedSettings(*effect), "108,109,109,500,0;");
    }
}

TEST_F(SimplifyModule, MainAreaBelowTwoLeavesTheImage) {
    EffectHandle one = module.create("Simplifier One", 30, 24);
    // Both 0 and 1 lie below kSmallestArea, so process returns before the sieve asks for any
    // memory.
    for (const char* text : {"108,109,109,0,0;", "108,109,109,1,0;"}) {
        TestHost host;
        TestImage image = spottedImage();
        const auto before = image.bytes;
        loadSettings(*one, text);
        EXPECT_EQ(run(*one, image, host), 0);
        EXPECT_EQ(image.bytes, before) << text;
        EXPECT_EQ(host.allocations(), 0);
    }
}

TEST_F(SimplifyModule, FinalRenderIsTheSieveOfTheStoredParameters) {
    EffectHandle two = module.create("Simplifier Two", 30, 24);
    loadSettings(*two, "115,109,111,12,3;");
    TestHost host;
    TestImage image = spottedImage(), expected = image;
    ASSERT_EQ(run(*two, image, host), 0);
    PixelMap map = expected.map();
    // The same sieve is called directly, without host services, on a copy taken before the effect
    // ran.
    ASSERT_EQ(sieve::simplifyImage(map, map, {'s', 'm', 'o', 12, 3}, {}), 0);
    EXPECT_EQ(image.bytes, expected.bytes);
    // Without this check the comparison above would also pass if neither call changed anything.
    EXPECT_NE(image.bytes, spottedImage().bytes);
    EXPECT_EQ(host.outstandingBuffers(), 0);
    EXPECT_EQ(host.progressCalls().back(), (std::pair<int32_t, int32_t>{1, 1}));
}

// With a small area of 0 there are no details to put back, so mode 's' must give the bytes of mode
// 'l' at the same main area.
TEST_F(SimplifyModule, SimplifierTwoWithSmallAreaZeroIsTheMainPass) {
    EffectHandle one = module.create("Simplifier One", 30, 24), two = module.create("Simplifier Two", 30, 24);
    loadSettings(*one, "108,109,109,9,0;");
    loadSettings(*two, "115,109,109,9,0;");
    TestHost host;
    TestImage a = spottedImage(), b = spottedImage();
    ASSERT_EQ(run(*one, a, host), 0);
    ASSERT_EQ(run(*two, b, host), 0);
    EXPECT_EQ(a.bytes, b.bytes);
}

TEST_F(SimplifyModule, PreviewScalesBothAreasByTheSquareOfTheScale) {
    EffectHandle two = module.create("Simplifier Two", 30, 24);
    loadSettings(*two, "115,109,109,400,40;");
    TestHost host;
    TestImage image = spottedImage();
    for (int32_t r = 0; r < 5; ++r)  // a block of 30 pixels outlives the small pass
        for (int32_t c = 0; c < 6; ++c)
            for (int32_t p = 0; p < 3; ++p) image.at(r, c, p) = 250;
    ASSERT_EQ(run(*two, image, host, true, 0.5), 0);
    // Progress reports each step against its pass's limit: 40 → 10, 400 → 100.
    std::set<int32_t> limits;
    for (auto [done, total] : host.progressCalls())
        if (total != 1) limits.insert(total);
    EXPECT_EQ(limits, (std::set<int32_t>{10, 100}));
    EXPECT_EQ(savedSettings(*two), "115,109,109,400,40;");  // the stored areas are unchanged

    // Area 7 at 50 % becomes 1: the preview is left unchanged.
    loadSettings(*two, "115,109,109,7,0;");
    // 7 × 0.25 is 1.75, which is cut to 1 and so falls below kSmallestArea; rounding it to 2 would
    // have run the sieve.
    TestImage untouched = spottedImage();
    ASSERT_EQ(run(*two, untouched, host, true, 0.5), 0);
    EXPECT_EQ(untouched.bytes, spottedImage().bytes);
}

TEST_F(SimplifyModule, DeepZoomOfAHugeAreaIsHeldAtTheLargestArea) {
    EffectHandle one = module.create("Simplifier One", 30, 24);
    // At scale 8 the area would be 1000000000 × 64, far beyond 32 bits. The total of the first
    // progress report reveals the limit really used.
    loadSettings(*one, "108,109,109,1000000000,0;");
    TestHost host;
    TestImage image = spottedImage();
    ASSERT_EQ(run(*one, image, host, true, 8.0), 0);
    ASSERT_FALSE(host.progressCalls().empty());
    EXPECT_EQ(host.progressCalls().front().second, INT32_MAX);
}

TEST_F(SimplifyModule, MultichannelIsRefusedUnchanged) {
    EffectHandle one = module.create("Simplifier One", 30, 24);
    // The area must be at least 2 here, or process would return 0 before the mode is looked at.
    loadSettings(*one, "108,109,109,50,0;");
    TestHost host;
    TestImage image = spottedImage();
    EXPECT_EQ(run(*one, image, host, false, 1.0, kModeMultichannel), kResultUnsupportedMode);
    EXPECT_EQ(image.bytes, spottedImage().bytes);
}

TEST_F(SimplifyModule, CancelThroughTheHostReleasesEveryBuffer) {
    const WorkerCap sequential(1);  // one worker: the host polled after every step
    EffectHandle two = module.create("Simplifier Two", 30, 24);
    loadSettings(*two, "115,109,109,50,3;");
    // Stopping at different polls ends the run at different depths. The host is new each time so
    // that its polls count from the start, while the effect is reused after each cancelled run.
    for (int at : {1, 2, 5}) {
        TestHost host;
        host.abortAtPoll(at);
        TestImage image = spottedImage();
        EXPECT_EQ(run(*two, image, host), kResultCancelled);
        EXPECT_EQ(host.outstandingBuffers(), 0);
    }
}

}  // namespace
}  // namespace kivo::testing
