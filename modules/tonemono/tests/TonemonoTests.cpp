// The module Tonemono through its boundary: the built .plug loaded with
// dlopen, Highlights White and Lowlights Black driven as the filter drives
// them, and the grey conversions on their own.
#include <gtest/gtest.h>

#include <set>

#include "MonoPlanes.h"
#include "MonoToneEffect.h"
#include "kivo/testing/LoadedModule.h"
#include "kivo/testing/TestHost.h"

namespace kivo::testing {
namespace {

constexpr const char* kWhite = "Highlights White";
constexpr const char* kBlack = "Lowlights Black";

// Loads the built module anew for each test and runs one of its effects on an image in place.
class TonemonoModule : public ::testing::Test {
protected:
    LoadedModule module{TONEMONO_MODULE};

    // Source and destination are the same map, so the image holds the result afterwards and a
    // second run needs a new image. Empty settings keep the effect's defaults, and a non-null
    // preview also sets the preview flag.
    int16_t run(const std::string& name, TestImage& image, TestHost& host, const std::string& settings = "",
                int32_t imageMode = kModeRGB, const PreviewInfo* preview = nullptr) {
        host.setImage(image.rows, image.columns);
        EffectHandle effect = module.create(name, image.columns, image.rows);
        if (!settings.empty()) loadSettings(*effect, settings);
        PixelMap map = image.map(imageMode);
        return effect->process(host.record(), &map, &map, preview != nullptr, preview, 0);
    }
};

// A dark ground of 40 × 30 = 1200 pixels in colour, a fourth plane (such
// as transparency) that no step may touch, and one bright pixel.
TestImage groundWithBrightPixel(bool withPixel = true) {
    // The size matters: the 1199 ground pixels around the bright one exceed the default large area
    // of 1000, so the dark sieve does not take the ground for a detail.
    TestImage image(30, 40, 4);
    for (int32_t r = 0; r < 30; ++r)
        for (int32_t c = 0; c < 40; ++c) {
            // Luminance 17.61 + 6.84 + 11.96 = 36.41, cut to 36.
            image.at(r, c, 0) = 40, image.at(r, c, 1) = 30, image.at(r, c, 2) = 60;
            // The pixel's index modulo 256, so that an overwritten or shifted byte shows: row 12,
            // column 17 is 497 and holds 241.
            image.at(r, c, 3) = static_cast<uint8_t>(r * 40 + c);
        }
    if (withPixel) image.at(12, 17, 0) = image.at(12, 17, 1) = image.at(12, 17, 2) = 250;
    return image;
}

// Expects one value in the first planes of every pixel, except at one position. The default
// position −1, −1 matches no pixel. A failed ASSERT_EQ leaves this function but not the test that
// called it.
void expectColourPlanes(const TestImage& image, int32_t planes, uint8_t everywhere, int32_t exceptRow = -1,
                        int32_t exceptColumn = -1, uint8_t there = 0) {
    for (int32_t r = 0; r < image.rows; ++r)
        for (int32_t c = 0; c < image.columns; ++c)
            for (int32_t p = 0; p < planes; ++p)
                ASSERT_EQ(image.at(r, c, p), r == exceptRow && c == exceptColumn ? there : everywhere)
                    << r << "," << c << " plane " << p;
}

// Repeats the formula of groundWithBrightPixel, so it fits images from there, 40 columns wide.
void expectFourthPlaneKept(const TestImage& image) {
    for (int32_t r = 0; r < image.rows; ++r)
        for (int32_t c = 0; c < image.columns; ++c) ASSERT_EQ(image.at(r, c, 3), static_cast<uint8_t>(r * 40 + c));
}

TEST_F(TonemonoModule, RegistersHighlightsWhiteThenLowlightsBlack) {
    EXPECT_EQ(module.count(), 2);
    EXPECT_EQ(module.names(), (std::vector<std::string>{kWhite, kBlack}));
}

TEST_F(TonemonoModule, TemplatesDefaultsAndSettingsText) {
    struct Case {
        const char* name;
        int16_t dialog;
        const char* defaults;
    };
    // The defaults differ in their second number, the letter of combo item 1: 111 is 'o' for
    // white, 99 is 'c' for black.
    for (const Case& c : {Case{kWhite, 120, "98,111,109,1000,0;"}, Case{kBlack, 118, "98,99,109,1000,0;"}}) {
        EffectHandle effect = module.create(c.name, 640, 480);
        ASSERT_TRUE(effect);
        EXPECT_EQ(effect->getName(), c.name);
        EXPECT_EQ(effect->dialogId(), c.dialog);
        EXPECT_EQ(savedSettings(*effect), c.defaults);
        loadSettings(*effect, "98,109,109,5000,20;");
        EXPECT_EQ(savedSettings(*effect), "98,109,109,5000,20;");
    }
}

// Without details both sieve passes give the same plane and the band is empty, which leaves the
// background of each map: 0 for highlights, 255 for lowlights.
TEST_F(TonemonoModule, FlatColourGivesBlackForHighlightsAndWhiteForLowlights) {
    for (auto [name, expected] : {std::pair{kWhite, 0}, std::pair{kBlack, 255}}) {
        TestHost host;
        TestImage image = groundWithBrightPixel(false);
        ASSERT_EQ(run(name, image, host), 0);
        expectColourPlanes(image, 3, static_cast<uint8_t>(expected));
        expectFourthPlaneKept(image);
        EXPECT_EQ(host.outstandingBuffers(), 0);
    }
}

// By default the areas are 0 and 1000. The single pixel outlasts the small one and is removed by
// the large one, so it lies in the band. A dark sieve does not see it as a detail.
TEST_F(TonemonoModule, SingleBrightPixelIsWhiteOnBlackOrGoneInWhite) {
    TestHost host;
    TestImage white = groundWithBrightPixel(), black = groundWithBrightPixel();
    ASSERT_EQ(run(kWhite, white, host), 0);
    expectColourPlanes(white, 3, 0, 12, 17, 255);
    expectFourthPlaneKept(white);
    ASSERT_EQ(run(kBlack, black, host), 0);
    expectColourPlanes(black, 3, 255);
    expectFourthPlaneKept(black);
}

// Pass 1 has nothing left to do: P0 = P1 everywhere, also when the text puts
// the small area above the large one (run as it stands).
TEST_F(TonemonoModule, NoBandBetweenEqualOrCrossedAreas) {
    // The bright pixel has area 1, below the small area of either text (50 and 400), so it is gone
    // before the band starts and does not show as 255.
    for (const char* settings : {"98,111,109,50,50;", "98,111,109,10,400;"})
        for (auto [name, expected] : {std::pair{kWhite, 0}, std::pair{kBlack, 255}}) {
            TestHost host;
            TestImage image = groundWithBrightPixel();
            ASSERT_EQ(run(name, image, host, settings), 0);
            expectColourPlanes(image, 3, static_cast<uint8_t>(expected));
        }
}

// "98,99,109,1000,0;" loaded into Highlights White names no item of its
// combo and still runs with 'c': the dark details are sieved, and the bright
// band of a dark sieve is empty.
TEST_F(TonemonoModule, HighlightsWhiteRunsAStoredDarkKind) {
    // A letter the combo does not show comes back as its own code, here 99, instead of an item
    // number.
    EXPECT_EQ(itemOfLetter(tonemono::kHighlightsWhiteKinds, 'c'), 'c');
    TestHost host;
    TestImage image = groundWithBrightPixel();
    ASSERT_EQ(run(kWhite, image, host, "98,99,109,1000,0;"), 0);
    expectColourPlanes(image, 3, 0);
}

TEST(TonemonoKinds, LetterTablesOfTheFilterTypeCombo) {
    struct Case {
        const KindTable& table;
        std::vector<uint8_t> readItems;    // letters of items 0, 1, 2, 3, −1
        std::vector<int32_t> shownItems;   // items of 'm', 'o', 'c', 'x'
    };
    // The two directions differ. Highlights White reads item 2 as 'c' but does not show 'c' as an
    // item. Items outside the table, −1 included, read as 'm'; letters without an item come back
    // unchanged.
    const Case cases[] = {
        {tonemono::kHighlightsWhiteKinds, {'m', 'o', 'c', 'm', 'm'}, {0, 1, 'c', 'x'}},
        {tonemono::kLowlightsBlackKinds, {'m', 'c', 'm', 'm', 'm'}, {0, 'o', 1, 'x'}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> read;
        for (int32_t item : {0, 1, 2, 3, -1}) read.push_back(letterOfItem(c.table, item));
        EXPECT_EQ(read, c.readItems);
        std::vector<int32_t> shown;
        for (uint8_t letter : {'m', 'o', 'c', 'x'}) shown.push_back(itemOfLetter(c.table, letter));
        EXPECT_EQ(shown, c.shownItems);
    }
}

TEST(MonoPlanes, LuminanceIntoEveryColourPlane) {
    struct Case {
        int32_t imageMode, planes;
        std::vector<uint8_t> pixel, expected;
    };
    // The products are cut, not rounded: 255 × 0.114 = 29.07 and 100 × 0.299 = 29.9 both give 29.
    // White would become 254 if the sum in doubles fell just short of 255. Multichannel stays as
    // it is although it has three planes.
    const Case cases[] = {
        {kModeRGB, 3, {10, 200, 30}, {123, 123, 123}},       // 117.4 + 3.42 + 2.99
        {kModeRGB, 3, {255, 255, 255}, {255, 255, 255}},
        {kModeRGB, 4, {0, 0, 255, 77}, {29, 29, 29, 77}},     // an extra plane is not a colour plane
        {kModeCMYK, 4, {100, 0, 0, 9}, {29, 29, 29, 29}},     // the fourth colour plane is overwritten too
        {kModeGreyScale, 1, {140}, {140}},                    // one plane is its own luminance
        {kModeGreyScale, 2, {140, 3}, {140, 3}},
        {kModeMultichannel, 3, {10, 200, 30}, {10, 200, 30}},
    };
    for (const Case& c : cases) {
        TestImage image(2, 3, c.planes);
        for (int32_t r = 0; r < 2; ++r)
            for (int32_t col = 0; col < 3; ++col)
                for (int32_t p = 0; p < c.planes; ++p) image.at(r, col, p) = c.pixel[p];
        tonemono::lumaToAllPlanes(image.map(c.imageMode));
        // Looks at the last pixel, which is reached only if the conversion covers all rows and
        // columns.
        for (int32_t p = 0; p < c.planes; ++p) EXPECT_EQ(image.at(1, 2, p), c.expected[p]) << "mode " << c.imageMode;
    }
}

TEST(MonoPlanes, PlaneZeroCopiedIntoTheOtherColourPlanes) {
    TestImage rgba(1, 2, 4), cmyk(1, 2, 4), grey(1, 2, 2);
    // Each image holds the bytes 1 to 8, two pixels of four planes or four pixels of two. In RGB
    // the fourth plane keeps 4 and 8, in CMYK it is overwritten, and grey has no second colour
    // plane to fill.
    for (TestImage* image : {&rgba, &cmyk, &grey})
        for (size_t i = 0; i < image->bytes.size(); ++i) image->bytes[i] = static_cast<uint8_t>(i + 1);
    tonemono::copyPlaneZero(rgba.map(kModeRGB));
    tonemono::copyPlaneZero(cmyk.map(kModeCMYK));
    tonemono::copyPlaneZero(grey.map(kModeGreyScale));
    EXPECT_EQ(rgba.bytes, (std::vector<uint8_t>{1, 1, 1, 4, 5, 5, 5, 8}));
    EXPECT_EQ(cmyk.bytes, (std::vector<uint8_t>{1, 1, 1, 1, 5, 5, 5, 5}));
    EXPECT_EQ(grey.bytes, (std::vector<uint8_t>{1, 2, 3, 4}));
}

// A grey image (one colour plane, here with a transparency plane) is its own
// luminance: the same map as the colour image gives, and nothing outside
// plane 0 is touched.
TEST_F(TonemonoModule, GreyImageGivesTheSameMap) {
    TestImage grey(30, 40, 2);
    // The ground of 35 need not equal the colour image's luminance of 36, because the map shows
    // where details are and not how bright they were.
    for (int32_t r = 0; r < 30; ++r)
        for (int32_t c = 0; c < 40; ++c) grey.at(r, c, 0) = 35, grey.at(r, c, 1) = static_cast<uint8_t>(r + c);
    grey.at(12, 17, 0) = 250;
    for (const char* name : {kWhite, kBlack}) {
        TestHost host;
        TestImage image = grey, colour = groundWithBrightPixel();
        ASSERT_EQ(run(name, image, host, "", kModeGreyScale), 0);
        ASSERT_EQ(run(name, colour, host), 0);
        for (int32_t r = 0; r < 30; ++r)
            for (int32_t c = 0; c < 40; ++c) {
                EXPECT_EQ(image.at(r, c, 0), colour.at(r, c, 0));
                EXPECT_EQ(image.at(r, c, 1), static_cast<uint8_t>(r + c));
            }
    }
}

// A repeatable pattern with strong steps between neighbours. Dividing by 3 gives the three planes
// of a pixel the same value; with a 64-bit size_t, pixels 0 to 3 get 0, 39, 79 and 118.
TestImage speckled() {
    TestImage image(24, 30, 3);
    for (size_t i = 0; i < image.bytes.size(); ++i) image.bytes[i] = static_cast<uint8_t>((i / 3 * 2654435761u) >> 26);
    return image;
}

// The scale counts in both directions, so areas shrink by its square: 0.5 × 0.5 × 800 = 200 and
// 0.25 × 400 = 100.
TEST_F(TonemonoModule, PreviewScalesBothAreasToTheShownShareOfTheImage) {
    TestHost host;
    TestImage image = speckled();
    PreviewInfo preview{};
    preview.scale = 0.5;
    // Filter area = image: a quarter of 800 and of 400.
    ASSERT_EQ(run(kBlack, image, host, "98,109,109,800,400;", kModeRGB, &preview), 0);
    // The limits are read from the totals of the progress calls. Calls with a total of 1 are left
    // out, and the set folds the repeats of each pass.
    std::set<int32_t> limits;
    for (auto [done, total] : host.progressCalls())
        if (total != 1) limits.insert(total);
    EXPECT_EQ(limits, (std::set<int32_t>{100, 200}));
}

// The effect runs both grey conversions even when the sieve refuses the mode, so the unchanged
// bytes also depend on each conversion finding too few colour planes and returning early.
TEST_F(TonemonoModule, MultichannelIsRefusedUnchanged) {
    for (const char* name : {kWhite, kBlack}) {
        TestHost host;
        TestImage image = groundWithBrightPixel();
        const auto before = image.bytes;
        EXPECT_EQ(run(name, image, host, "", kModeMultichannel), kResultUnsupportedMode);
        EXPECT_EQ(image.bytes, before);
        EXPECT_EQ(host.allocations(), 0);
    }
}

// A first full run counts the polls, then one run per poll is cancelled exactly there. This needs
// the same image and settings to poll equally often each time.
TEST_F(TonemonoModule, CancelAtAnyPollReturns128WithNoBufferLeft) {
    for (const char* name : {kWhite, kBlack}) {
        int polls = 0;
        {
            TestHost host;
            TestImage image = speckled();
            ASSERT_EQ(run(name, image, host, "98,109,109,300,3;"), 0);
            polls = host.polls();
        }
        // Guards against a loop that would test next to nothing.
        ASSERT_GT(polls, 3);
        for (int at = 1; at <= polls; ++at) {
            TestHost host;
            host.abortAtPoll(at);
            TestImage image = speckled();
            EXPECT_EQ(run(name, image, host, "98,109,109,300,3;"), kResultCancelled) << at;
            EXPECT_EQ(host.outstandingBuffers(), 0) << at;
        }
    }
}

// Each of the first six allocations fails in turn. The run must reach all six, since otherwise it
// would end with 0, and the host's own error code has to come back unchanged.
TEST_F(TonemonoModule, AllocationFailureIsPassedBackWithNoBufferLeft) {
    for (int at = 1; at <= 6; ++at) {
        TestHost host;
        host.failAllocation(at, -1234);
        TestImage image = speckled();
        EXPECT_EQ(run(kWhite, image, host, "98,109,109,300,3;"), -1234) << at;
        EXPECT_EQ(host.outstandingBuffers(), 0) << at;
    }
}

}  // namespace
}  // namespace kivo::testing
