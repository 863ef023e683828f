// The module Tonetint through its boundary: Highlights Colour from the built
// .plug, and its hue–saturation–value planes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "HighlightsColour.h"
#include "TintPlanes.h"
#include "kivo/testing/LoadedModule.h"
#include "kivo/testing/TestHost.h"

namespace kivo::testing {
namespace {

constexpr const char* kColour = "Highlights Colour";

// GoogleTest builds a new fixture for each test, so every test has its own LoadedModule. Effect
// handles are locals of run() or of a test body, and therefore go before the module member does.
class TonetintModule : public ::testing::Test {
protected:
    LoadedModule module{TONETINT_MODULE};

    // Runs the effect once, in place, and returns the code process() answers. Empty settings leave
    // the effect at its defaults. The image is overwritten, so a test that compares against the
    // input must copy it first.
    int16_t run(TestImage& image, TestHost& host, const std::string& settings = "", int32_t imageMode = kModeRGB) {
        host.setImage(image.rows, image.columns);
        // create() takes width before height, the reverse of the rows and columns given to
        // setImage() above.
        EffectHandle effect = module.create(kColour, image.columns, image.rows);
        if (!settings.empty()) loadSettings(*effect, settings);
        PixelMap map = image.map(imageMode);
        // One map serves as source and destination; this works because the strengths are computed
        // in a separate working copy and colourMask reads each source byte before it writes that
        // byte.
        return effect->process(host.record(), &map, &map, false, nullptr, 0);
    }
};

// A grey ground of 40 × 40 with a 3 × 3 saturated red spot; a fourth plane
// with its own pattern.
TestImage redSpotOnGrey(int32_t planes = 3) {
    TestImage image(40, 40, planes);
    for (int32_t r = 0; r < 40; ++r)
        for (int32_t c = 0; c < 40; ++c) {
            for (int32_t p = 0; p < std::min(planes, 3); ++p) image.at(r, c, p) = 128;
            // The cast wraps the pattern modulo 256: the last pixel's 39 × 7 + 39 = 312 is stored
            // as 56.
            if (planes > 3) image.at(r, c, 3) = static_cast<uint8_t>(r * 7 + c);
        }
    for (int32_t r = 18; r < 21; ++r)
        for (int32_t c = 10; c < 13; ++c) image.at(r, c, 0) = 200, image.at(r, c, 1) = 30, image.at(r, c, 2) = 30;
    return image;
}

// Must name the same half-open rectangle that redSpotOnGrey paints: rows 18 to 20, columns 10 to
// 12.
bool inSpot(int32_t r, int32_t c) { return r >= 18 && r < 21 && c >= 10 && c < 13; }

TEST_F(TonetintModule, RegistrationTemplateAndSettingsText) {
    EXPECT_EQ(module.names(), (std::vector<std::string>{kColour}));
    EffectHandle effect = module.create(kColour, 640, 480);
    EXPECT_EQ(effect->dialogId(), 117);
    // The last two numbers are threshold 1 and gain 10, the defaults in
    // kHighlightsColourParameters; the five before them are the tone parameters.
    EXPECT_EQ(savedSettings(*effect), "98,109,109,1000,0,1,10;");
    loadSettings(*effect, "98,111,109,500,20,50,3;");
    EXPECT_EQ(savedSettings(*effect), "98,111,109,500,20,50,3;");
}

TEST_F(TonetintModule, GreyImageTurnsWhiteForAnyThreshold) {
    // Threshold 0 is the case where grey passes the cut, since 0 ≥ 0, yet the fade by F = 0 still
    // gives 255 − 0 = 255. In the last case even gain 100 has no saturation difference to
    // multiply.
    for (const char* settings : {"98,109,109,1000,0,0,10;", "98,109,109,1000,0,1,10;", "98,109,109,1000,0,100,100;"}) {
        TestHost host;
        TestImage image(20, 25, 3);
        // i / 3 is the pixel's index, so its three bytes are equal and its saturation is 0, while
        // the brightness varies from pixel to pixel.
        for (size_t i = 0; i < image.bytes.size(); ++i) image.bytes[i] = static_cast<uint8_t>(((i / 3) * 37) % 251);
        ASSERT_EQ(run(image, host, settings), 0);
        EXPECT_EQ(image.bytes, std::vector<uint8_t>(image.bytes.size(), 255)) << settings;
        EXPECT_EQ(host.outstandingBuffers(), 0);
    }
}

// The spot's saturation 216 stands above the grey's 0: F = 255 with the
// default gain, so the spot keeps its colour to within one step.
TEST_F(TonetintModule, SmallSaturatedSpotKeepsItsColourOnWhite) {
    TestHost host;
    TestImage image = redSpotOnGrey(), source = image;
    ASSERT_EQ(run(image, host), 0);
    for (int32_t r = 0; r < 40; ++r)
        for (int32_t c = 0; c < 40; ++c)
            for (int32_t p = 0; p < 3; ++p) {
                // Full strength does not reproduce a byte exactly: the fade divides by 256, not
                // 255, so at F = 255 any byte below 255 comes out one higher.
                if (inSpot(r, c))
                    EXPECT_LE(std::abs(image.at(r, c, p) - source.at(r, c, p)), 1) << r << "," << c;
                else
                    EXPECT_EQ(image.at(r, c, p), 255) << r << "," << c;
            }
    EXPECT_EQ(image.at(19, 11, 0), 201);  // 255 − trunc(255 × 55 / 256)
    EXPECT_EQ(image.at(19, 11, 1), 31);   // 255 − trunc(255 × 225 / 256)
}

// Strength F = min(255, gain × 216) against the threshold; the painted red
// byte is 255 − trunc(F × 55 / 256).
TEST_F(TonetintModule, ThresholdAndGainDecideTheSpotsStrength) {
    struct Case {
        const char* settings;
        uint8_t red;
    };
    // 216 / 255 is about 0.847, so the cut falls between thresholds 84 and 85. Where the spot
    // passes at gain 1, its red is 255 − trunc(216 × 55 / 256) = 255 − 46 = 209.
    for (const Case& c : {Case{"98,109,109,1000,0,100,1;", 255},   // F = 216 < 255: below 100 %
                          Case{"98,109,109,1000,0,84,1;", 209},    // 216 / 255 ≥ 0.84
                          Case{"98,109,109,1000,0,85,1;", 255},    // 216 / 255 < 0.85
                          Case{"98,109,109,1000,0,100,2;", 201},   // F = 255 passes 100 %
                          Case{"98,109,109,1000,0,0,1;", 209}}) {
        TestHost host;
        TestImage image = redSpotOnGrey();
        ASSERT_EQ(run(image, host, c.settings), 0);
        EXPECT_EQ(image.at(19, 11, 0), c.red) << c.settings;
        EXPECT_EQ(image.at(5, 5, 0), 255) << c.settings;
    }
}

TEST_F(TonetintModule, CmykPaintsTheFirstThreePlanesAndLeavesTheFourth) {
    TestHost host;
    TestImage image = redSpotOnGrey(4), source = image;
    ASSERT_EQ(run(image, host, "", kModeCMYK), 0);
    for (int32_t r = 0; r < 40; ++r)
        for (int32_t c = 0; c < 40; ++c) {
            EXPECT_EQ(image.at(r, c, 3), source.at(r, c, 3));
            // Plane 1 of the spot goes from 30 to 31 just as in RGB mode, because the steps take
            // the first three planes as red, green and blue whatever the mode.
            EXPECT_EQ(image.at(r, c, 1), inSpot(r, c) ? 31 : 255);
        }
}

// One colour plane has no hue or saturation: white, like a grey RGB image,
// and nothing read or written past the pixel's planes.
TEST_F(TonetintModule, OneColourPlaneTurnsWhiteAndKeepsTheOtherPlanes) {
    // With two planes in grey-scale mode only the first is a colour plane; the second must come
    // through untouched.
    for (int32_t planes : {1, 2}) {
        TestHost host;
        TestImage image(9, 11, planes);
        for (size_t i = 0; i < image.bytes.size(); ++i) image.bytes[i] = static_cast<uint8_t>(i * 13);
        const TestImage source = image;
        ASSERT_EQ(run(image, host, "", kModeGreyScale), 0);
        for (int32_t r = 0; r < 9; ++r)
            for (int32_t c = 0; c < 11; ++c) {
                EXPECT_EQ(image.at(r, c, 0), 255);
                if (planes == 2) {
                    EXPECT_EQ(image.at(r, c, 1), source.at(r, c, 1));
                }
            }
    }
}

TEST_F(TonetintModule, MultichannelIsRefusedUnchanged) {
    TestHost host;
    TestImage image = redSpotOnGrey();
    const auto before = image.bytes;
    EXPECT_EQ(run(image, host, "", kModeMultichannel), kResultUnsupportedMode);
    EXPECT_EQ(image.bytes, before);
    // The mode is refused before the working copy is made, so nothing has been allocated.
    EXPECT_EQ(host.allocations(), 0);
}

TEST_F(TonetintModule, HostAndHeapGiveTheSameImage) {
    TestHost host;
    TestImage a = redSpotOnGrey(), b = a;
    ASSERT_EQ(run(a, host, "98,109,109,1000,3,1,10;"), 0);
    // The second run has the same host without its buffer services, so its memory must come from
    // elsewhere and the bytes must not depend on that.
    host.withoutBufferServices();
    ASSERT_EQ(run(b, host, "98,109,109,1000,3,1,10;"), 0);
    EXPECT_EQ(a.bytes, b.bytes);
}

TEST_F(TonetintModule, CancelAndAllocationFailureLeaveNoBuffer) {
    // An undisturbed run counts the abort polls, and the loop below then cancels at each of them
    // in turn. This needs the number of polls to be the same from run to run.
    int polls = 0;
    {
        TestHost host;
        TestImage image = redSpotOnGrey();
        ASSERT_EQ(run(image, host, "98,109,109,1000,3,1,10;"), 0);
        polls = host.polls();
    }
    ASSERT_GT(polls, 2);
    for (int at = 1; at <= polls; ++at) {
        TestHost host;
        host.abortAtPoll(at);
        TestImage image = redSpotOnGrey();
        EXPECT_EQ(run(image, host, "98,109,109,1000,3,1,10;"), kResultCancelled) << at;
        EXPECT_EQ(host.outstandingBuffers(), 0) << at;
    }
    // Each of the first seven allocations fails in turn, so a run with these settings must make at
    // least seven. The code −1234 is none of the plug-in's own results, which shows that the
    // host's error is passed on unchanged.
    for (int at = 1; at <= 7; ++at) {
        TestHost host;
        host.failAllocation(at, -1234);
        TestImage image = redSpotOnGrey();
        EXPECT_EQ(run(image, host, "98,109,109,1000,3,1,10;"), -1234) << at;
        EXPECT_EQ(host.outstandingBuffers(), 0) << at;
    }
    // The working copy itself not obtained: the image is unchanged.
    TestHost host;
    // Only this failure promises an unchanged image: process() returns before painting. Once the
    // copy exists, colourMask paints even when the sieve reports an error.
    host.failAllocation(1, -1234);
    TestImage image = redSpotOnGrey();
    const auto before = image.bytes;
    EXPECT_EQ(run(image, host), -1234);
    EXPECT_EQ(image.bytes, before);
}

TEST(TintPlanes, HueSaturationValueOfKnownColours) {
    struct Case {
        std::vector<uint8_t> rgb, hsv;
    };
    // The bytes are truncated, not rounded. For {30, 60, 90} the hue is 210°, and 210 × 255 / 360
    // = 148.75 gives 148; for {200, 30, 30} the saturation is 170 / 200 × 255 = 216.75, giving
    // 216.
    const Case cases[] = {
        {{255, 0, 0}, {0, 255, 255}},   {{0, 255, 0}, {85, 255, 255}},  {{0, 0, 255}, {170, 255, 255}},
        {{200, 30, 30}, {0, 216, 200}}, {{255, 0, 1}, {254, 255, 255}}, {{0, 0, 0}, {0, 0, 0}},
        // 90 × (1 / 255) × 255 falls just short of 90
        {{90, 90, 90}, {0, 0, 89}},     {{30, 60, 90}, {148, 170, 89}},
    };
    for (const Case& c : cases) {
        TestImage source(1, 1, 3), hsv(1, 1, 3);
        for (int32_t p = 0; p < 3; ++p) source.at(0, 0, p) = c.rgb[p];
        // Called directly rather than through the loaded module, so the planes can be checked
        // before any sieving.
        tonetint::toHsvPlanes(source.map(), hsv.map());
        // The int casts make the message print numbers; a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(hsv.bytes, c.hsv) << int(c.rgb[0]) << "," << int(c.rgb[1]) << "," << int(c.rgb[2]);
    }
}

}  // namespace
}  // namespace kivo::testing
