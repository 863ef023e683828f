// The Radial effects: the weight and its rings, and the three effects
// through the built module.
#include <gtest/gtest.h>

#include <set>

#include "RadialEffects.h"
#include "RadialGeometry.h"
#include "kivo/testing/LoadedModule.h"
#include "kivo/testing/TestHost.h"
#include "kivo/testing/WorkerCap.h"

namespace kivo::testing {
namespace {

using radial::kRingBands;

// The factor takes an index and a span length, so index 4 of 9 is the exact middle. The ends are
// compared with a tolerance because they may miss zero by a rounding error.
TEST(RadialWeight, CentreIsOneEndsAreZeroAndAOnePixelSpanIsCentre) {
    EXPECT_DOUBLE_EQ(radial::radialFactor(4, 9), 1.0);
    EXPECT_NEAR(radial::radialFactor(0, 9), 0.0, 1e-15);
    EXPECT_NEAR(radial::radialFactor(8, 9), 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(radial::radialFactor(0, 1), 1.0);
}

// Checks the overlap of the weight bands, then replays the copying of the rings in rising order,
// which is what lets a higher ring overwrite a lower one.
TEST(RadialWeight, RingsOverlapAndTheHigherRingWinsInCopyRing) {
    EXPECT_TRUE(kRingBands[0].contains(200) && kRingBands[1].contains(200));
    EXPECT_TRUE(kRingBands[7].contains(0) && !kRingBands[6].contains(0));
    TestImage destination(1, 3, 3), source(1, 3, 3), mask(1, 3, 3);
    mask.at(0, 0, 0) = 200, mask.at(0, 1, 0) = 250, mask.at(0, 2, 0) = 150;
    PixelMap out = destination.map(), in = source.map(), weights = mask.map();
    // Ring 0 is left out, so weight 250, which no band from 1 upwards contains, keeps the
    // destination's initial 0.
    for (int ring = 1; ring < radial::kRings; ++ring) {
        // Each ring gets its own fill value, so a destination byte tells which ring wrote it last:
        // 20 means ring 2.
        source.fill(static_cast<uint8_t>(ring * 10));
        radial::copyRing(out, in, weights, ring, {0, 3});
    }
    EXPECT_EQ(destination.at(0, 0, 0), 10);  // band 0 and 1: ring 1
    EXPECT_EQ(destination.at(0, 1, 0), 0);   // centre only: untouched
    EXPECT_EQ(destination.at(0, 2, 0), 20);  // bands 1 and 2: the higher
}

TEST(RadialBlurPass, FinalCrossAndPreviewKernel) {
    TestImage image(3, 3, 3);
    // Each plane is a separate case: plane 0 a centre with one side neighbour, plane 1 a lone
    // corner, plane 2 a lone centre.
    image.at(1, 1, 0) = 100, image.at(0, 1, 0) = 8, image.at(0, 0, 1) = 100, image.at(1, 1, 2) = 100;
    // The pass overwrites its map, so the preview case needs its copy before the first pass runs.
    TestImage preview = image;
    PixelMap map = image.map(), previewMap = preview.map();
    ASSERT_EQ(radial::blurPass(nullptr, map, false), 0);
    EXPECT_EQ(image.at(1, 1, 0), 51);  // 0.5 × 100 + 0.125 × 8
    EXPECT_EQ(image.at(1, 1, 1), 0);   // the corner does not count
    EXPECT_EQ(image.at(0, 1, 0), 8);   // the border keeps its value
    ASSERT_EQ(radial::blurPass(nullptr, previewMap, true), 0);
    // The product is 7.5 and the expected byte 7, so the half is not rounded up.
    EXPECT_EQ(preview.at(1, 1, 1), 7);   // corner 0.075 × 100
    EXPECT_EQ(preview.at(1, 1, 2), 14);  // centre 0.14 × 100
}

// Rows finished on several workers are reported in order, each once: the
// progress only grows.
TEST(RadialBlurPass, ReportsEveryInteriorRowInOrderOnSeveralWorkers) {
    testing::WorkerCap cap(7);
    // Of the 4002 rows the first and last are border, which leaves the 4000 interior rows that the
    // progress counts.
    TestImage image(4002, 8, 3);
    image.fillRandom(5);
    std::vector<std::pair<int32_t, int32_t>> rowByRow;
    for (int32_t row = 1; row <= 4000; ++row) rowByRow.emplace_back(row, 4000);
    // The order in which workers finish varies from run to run, so one pass could succeed by luck.
    // The image is blurred further on each attempt, which does not matter because only the
    // progress is compared.
    for (int attempt = 0; attempt < 5; ++attempt) {
        TestHost host;
        ASSERT_EQ(radial::blurPass(host.record(), image.map(), false), 0);
        ASSERT_EQ(host.progressCalls(), rowByRow) << "attempt " << attempt;
    }
}

class RadialModule : public ::testing::Test {
protected:
    LoadedModule module{RADIAL_MODULE};
};

// Runs the effect in place, with one map as both source and destination. The preview flag follows
// from the pointer, so passing a PreviewInfo is what turns a run into a preview.
int16_t run(Effect& effect, TestImage& image, TestHost& host, const PreviewInfo* preview = nullptr,
            int32_t mode = kModeRGB) {
    PixelMap map = image.map(mode);
    return effect.process(host.record(), &map, &map, preview != nullptr, preview, 0);
}

// The fixed starting state gives the same bytes for the same size on every call, so tests call
// this again to get back the input that an in-place run has overwritten. The top byte is used
// because the low bits of such a generator repeat after short periods.
TestImage noiseImage(int32_t rows, int32_t columns) {
    TestImage image(rows, columns, 3);
    uint32_t state = 12345;
    for (auto& b : image.bytes) b = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);
    return image;
}

TEST_F(RadialModule, RegistersThreeEffectsInOrder) {
    EXPECT_EQ(module.count(), 3);
    EXPECT_EQ(module.names(), (std::vector<std::string>{"Radial Simplifier", "Radial Screen", "Radial Blur"}));
    struct Case {
        const char* name;
        int16_t dialog;
        const char* entry;
    };
    for (const Case& c : {Case{"Radial Simplifier", 118, "Radial Simplifier,108,109,109,0,0;"},
                          Case{"Radial Screen", 119, "Radial Screen;"}, Case{"Radial Blur", 101, "Radial Blur;"}}) {
        EffectHandle effect = module.create(c.name, 100, 80);
        EXPECT_EQ(effect->dialogId(), c.dialog);
        savedSettings(*effect);
        EXPECT_EQ(effect->entryText(), c.entry);
    }
    EffectHandle simplifier = module.create("Radial Simplifier", 100, 80);
    // These values differ from the defaults in the entry text above, so a load that changed
    // nothing would fail the comparison.
    loadSettings(*simplifier, "115,111,99,1000,20;");
    EXPECT_EQ(savedSettings(*simplifier), "115,111,99,1000,20;");
}

// Gathers the distinct totals from the progress reports, which the tests read as the sieve's area
// limits. Reports with a total of 1 are dropped, and the set forgets order and repeats, so neither
// is checked.
std::set<int32_t> sievedLimits(const TestHost& host) {
    std::set<int32_t> limits;
    for (auto [done, total] : host.progressCalls())
        if (total != 1) limits.insert(total);
    return limits;
}

TEST_F(RadialModule, RadialSimplifierSievesRingByRingInEighthsOfTheArea) {
    EffectHandle effect = module.create("Radial Simplifier", 90, 70);
    loadSettings(*effect, "108,109,109,800,0;");
    TestHost host;
    TestImage image = noiseImage(70, 90);
    ASSERT_EQ(run(*effect, image, host), 0);
    // Ring k is sieved with k eighths of the area setting: 800 / 8 = 100, so rings 1 to 7 give 100
    // to 700.
    EXPECT_EQ(sievedLimits(host), (std::set<int32_t>{100, 200, 300, 400, 500, 600, 700}));
    EXPECT_EQ(host.outstandingBuffers(), 0);
    // The centre keeps its input; the border is sieved.
    const TestImage input = noiseImage(70, 90);
    EXPECT_EQ(image.at(35, 45, 0), input.at(35, 45, 0));
    EXPECT_NE(image.bytes, input.bytes);
}

TEST_F(RadialModule, RadialSimplifierPreviewScalesTheAreaLinearly) {
    EffectHandle effect = module.create("Radial Simplifier", 180, 140);
    loadSettings(*effect, "108,109,109,800,0;");
    TestHost host;
    TestImage image = noiseImage(70, 90);
    // The image is half the effect's size in each direction. The area scales by 0.5 to 400, giving
    // steps of 50; scaling by the square would give 200 and steps of 25.
    PreviewInfo info{{0, 0, 140, 180}, {0, 0, 140, 180}, {0, 0, 70, 90}, 0.5};
    ASSERT_EQ(run(*effect, image, host, &info), 0);
    EXPECT_EQ(sievedLimits(host), (std::set<int32_t>{50, 100, 150, 200, 250, 300, 350}));
}

TEST_F(RadialModule, RadialSimplifierBelowEightLeavesTheImage) {
    EffectHandle effect = module.create("Radial Simplifier", 30, 20);
    // An area of 7 holds no whole eighth, since 7 / 8 truncates to 0.
    loadSettings(*effect, "108,109,109,7,0;");
    TestHost host;
    TestImage image = noiseImage(20, 30);
    ASSERT_EQ(run(*effect, image, host), 0);
    EXPECT_EQ(image.bytes, noiseImage(20, 30).bytes);
}

TEST_F(RadialModule, RadialScreenWhiteStaysWhiteBlackGetsAWhiteBorder) {
    EffectHandle effect = module.create("Radial Screen", 31, 21);
    TestHost host;
    TestImage white(21, 31, 3), black(21, 31, 3);
    white.fill(255);
    ASSERT_EQ(run(*effect, white, host), 0);
    for (uint8_t b : white.bytes) EXPECT_EQ(b, 255);
    ASSERT_EQ(run(*effect, black, host), 0);
    for (int32_t p = 0; p < 3; ++p) {
        EXPECT_EQ(black.at(10, 15, p), 0);  // the centre stays
        // Column 15 is the middle, so the row's zero factor alone must be enough to reach full
        // white.
        EXPECT_EQ(black.at(0, 15, p), 255);
        EXPECT_EQ(black.at(10, 0, p), 255);
        EXPECT_EQ(black.at(20, 30, p), 255);
    }
    // Both pixels lie in the middle column, so only their distance from the middle row differs.
    EXPECT_GT(black.at(5, 15, 0), black.at(8, 15, 0));  // fading towards the centre
}

TEST_F(RadialModule, OnePixelSpansTakeFactorOne) {
    EffectHandle screen = module.create("Radial Screen", 9, 1);
    TestHost host;
    TestImage row(1, 9, 3), column(9, 1, 3);
    ASSERT_EQ(run(*screen, row, host), 0);
    ASSERT_EQ(run(*screen, column, host), 0);
    for (int32_t i = 0; i < 9; ++i) {
        // The product is truncated before the subtraction: a factor of 0.5 would give 255 - 127 =
        // 128, not 127.
        const uint8_t expected = static_cast<uint8_t>(255 - static_cast<int>(radial::radialFactor(i, 9) * 255));
        EXPECT_EQ(row.at(0, i, 0), expected);
        EXPECT_EQ(column.at(i, 0, 0), expected);
    }
    EXPECT_EQ(row.at(0, 4, 0), 0);
    // For these two only success is checked, on an image whose single row leaves no interior rows.
    for (const char* name : {"Radial Simplifier", "Radial Blur"}) {
        EffectHandle effect = module.create(name, 9, 1);
        loadSettings(*effect, "108,109,109,800,0;");
        TestImage line = noiseImage(1, 9);
        EXPECT_EQ(run(*effect, line, host), 0) << name;
    }
}

TEST_F(RadialModule, RadialBlurKeepsTheCentreAndTheOutermostPixels) {
    EffectHandle effect = module.create("Radial Blur", 41, 31);
    TestHost host;
    const TestImage input = noiseImage(31, 41);
    TestImage image = input;
    ASSERT_EQ(run(*effect, image, host), 0);
    EXPECT_EQ(host.outstandingBuffers(), 0);
    for (int32_t p = 0; p < 3; ++p) {
        EXPECT_EQ(image.at(15, 20, p), input.at(15, 20, p));
        for (int32_t c = 0; c < 41; ++c) EXPECT_EQ(image.at(0, c, p), input.at(0, c, p));
        for (int32_t r = 0; r < 31; ++r) EXPECT_EQ(image.at(r, 40, p), input.at(r, 40, p));
    }
    EXPECT_NE(image.at(3, 20, 0), input.at(3, 20, 0));
    // A flat image stays flat: the cross sums to exactly 1.
    TestImage flat(31, 41, 3);
    flat.fill(201);
    ASSERT_EQ(run(*effect, flat, host), 0);
    // The products are 100.5 and four times 25.125, exact in binary, and add up to 201. Truncating
    // each product separately would give 200.
    for (uint8_t b : flat.bytes) EXPECT_EQ(b, 201);
}

TEST_F(RadialModule, MultichannelIsRefusedUnchanged) {
    for (const char* name : {"Radial Simplifier", "Radial Screen", "Radial Blur"}) {
        EffectHandle effect = module.create(name, 30, 20);
        loadSettings(*effect, "108,109,109,800,0;");
        TestHost host;
        TestImage image = noiseImage(20, 30);
        EXPECT_EQ(run(*effect, image, host, nullptr, kModeMultichannel), kResultUnsupportedMode) << name;
        EXPECT_EQ(image.bytes, noiseImage(20, 30).bytes) << name;
        EXPECT_EQ(host.outstandingBuffers(), 0);
    }
}

TEST_F(RadialModule, CancelAndAllocationFailureReleaseEveryBuffer) {
    const WorkerCap sequential(1);  // one worker: the host polled after every step
    EffectHandle effect = module.create("Radial Simplifier", 30, 20);
    loadSettings(*effect, "108,109,109,800,8;");
    // The three poll numbers stop the run at different depths, with different work already done
    // when the buffers have to be released.
    for (int at : {1, 3, 10}) {
        TestHost host;
        host.abortAtPoll(at);
        TestImage image = noiseImage(20, 30);
        EXPECT_EQ(run(*effect, image, host), kResultCancelled);
        EXPECT_EQ(host.outstandingBuffers(), 0);
    }
    // Fails each of the first four allocations in turn. The run must therefore request at least
    // four buffers; if the effect came to need fewer, the last round would succeed and this bound
    // would have to follow.
    for (int at = 1; at <= 4; ++at) {
        TestHost host;
        host.failAllocation(at, kResultOutOfMemory);
        TestImage image = noiseImage(20, 30);
        EXPECT_EQ(run(*effect, image, host), kResultOutOfMemory);
        EXPECT_EQ(host.outstandingBuffers(), 0);
    }
}

}  // namespace
}  // namespace kivo::testing
