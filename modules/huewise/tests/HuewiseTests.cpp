// Simplifier HSV: the conversions, and the effect through the built module.
#include <gtest/gtest.h>

#include <set>

#include "HsvConversion.h"
#include "kivo/sieve/Sieve.h"
#include "kivo/testing/LoadedModule.h"
#include "kivo/testing/TestHost.h"

namespace kivo::testing {
namespace {

// Hue covers the byte range instead of degrees: green, a third of the way round, is 85 and blue,
// two thirds, is 170. Black has no hue or saturation, and both are expected as 0.
TEST(HsvConversion, PrimariesAndGreys) {
    struct Case {
        ColourTriple rgb, hsv;
    };
    for (const Case& c : {Case{{255, 0, 0}, {0, 255, 255}}, Case{{0, 0, 255}, {170, 255, 255}},
                          Case{{0, 255, 0}, {85, 255, 255}}, Case{{0, 0, 0}, {0, 0, 0}}}) {
        EXPECT_EQ(huewise::rgbToHsv(c.rgb), c.hsv);
        EXPECT_EQ(hsvToRgb(c.hsv), c.rgb);
    }
    // Greys must survive the round trip exactly at all 256 levels, which the colours of
    // colourfulImage need not.
    for (int k = 0; k < 256; ++k) {
        const ColourTriple grey{uint8_t(k), uint8_t(k), uint8_t(k)};
        EXPECT_EQ(huewise::rgbToHsv(grey), (ColourTriple{0, 0, uint8_t(k)}));
        EXPECT_EQ(hsvToRgb(huewise::rgbToHsv(grey)), grey);
    }
}

// Colours with hue and saturation: the round trip may move them by rounding.
TestImage colourfulImage(int32_t rows = 16, int32_t columns = 20) {
    TestImage image(rows, columns, 4);  // a fourth plane that is not converted
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) {
            // Plane 0 is flat in blocks of 4 rows by 5 columns. At the default size the block sum
            // reaches 3 + 3 = 6, so values run from 40 to 94.
            image.at(r, c, 0) = static_cast<uint8_t>(40 + 9 * ((r / 4 + c / 5) % 20));
            image.at(r, c, 1) = static_cast<uint8_t>(200 - 7 * (c % 13));
            image.at(r, c, 2) = static_cast<uint8_t>((r * 31 + c * 17) % 256);
            // The product can pass 255, as 15 × 19 = 285 does, and the cast then keeps it modulo
            // 256, here 29.
            image.at(r, c, 3) = static_cast<uint8_t>(r * c);
        }
    return image;
}

class HuewiseModule : public ::testing::Test {
protected:
    // Declared before the effect, so the module is loaded before the effect is created and
    // outlives it on destruction.
    LoadedModule module{HUEWISE_MODULE};
    EffectHandle effect = module.create("Simplifier HSV", 20, 16);

    // Passes one map as both source and destination, so these tests cover the effect working in
    // place; the preview info is handed over just for a preview.
    int16_t run(TestImage& image, TestHost& host, bool preview = false, double scale = 1.0,
                int32_t mode = kModeRGB) {
        PixelMap map = image.map(mode);
        const PreviewInfo info = previewAt(scale);
        return effect->process(host.record(), &map, &map, preview, preview ? &info : nullptr, 0);
    }
};

TEST_F(HuewiseModule, RegistrationDefaultsAndSettings) {
    EXPECT_EQ(module.names(), (std::vector<std::string>{"Simplifier HSV"}));
    EXPECT_EQ(effect->dialogId(), 117);
    // The first three numbers are character codes, 115 for 's' and 109 for 'm', and the last two
    // are the areas, both 0 by default.
    EXPECT_EQ(savedSettings(*effect), "115,109,109,0,0;");
    loadSettings(*effect, "115,111,99,1000,20;");
    EXPECT_EQ(savedSettings(*effect), "115,111,99,1000,20;");
}

// With both default areas 0 the sieve changes nothing, so the output has to equal a bare
// conversion there and back.
TEST_F(HuewiseModule, AreaZeroStillConvertsToHsvAndBack) {
    TestHost host;
    TestImage image = colourfulImage(), expected = image;
    ASSERT_EQ(run(image, host), 0);
    PixelMap map = expected.map();
    huewise::convertToHsv(map);
    huewise::convertToRgb(map);
    EXPECT_EQ(image.bytes, expected.bytes);
    // Without this check the test would also pass if neither side converted anything.
    EXPECT_NE(image.bytes, colourfulImage().bytes);  // the rounding of the round trip shows
}

TEST_F(HuewiseModule, SievesTheHsvPlanesAsSimplifierTwo) {
    loadSettings(*effect, "115,109,109,30,2;");
    TestHost host;
    // The copy is taken before the run, so both sides start from the same pixels.
    TestImage image = colourfulImage(), expected = image;
    ASSERT_EQ(run(image, host), 0);
    PixelMap map = expected.map();
    huewise::convertToHsv(map);
    // The same settings as the string loaded above, with the mode codes written as characters.
    ASSERT_EQ(sieve::simplifyImage(map, map, {'s', 'm', 'm', 30, 2}, {}), 0);
    huewise::convertToRgb(map);
    EXPECT_EQ(image.bytes, expected.bytes);
    EXPECT_EQ(host.outstandingBuffers(), 0);
}

TEST_F(HuewiseModule, OnePlaneImagesAreSievedAsTheyAre) {
    loadSettings(*effect, "108,109,109,6,0;");
    TestHost host;
    TestImage image(10, 12, 1), expected;
    // 97 is prime and does not divide 7919, so the first 97 bytes are all different and the sieve
    // has plenty of small detail to work on.
    for (size_t i = 0; i < image.bytes.size(); ++i) image.bytes[i] = static_cast<uint8_t>((i * 7919) % 97);
    expected = image;
    ASSERT_EQ(run(image, host, false, 1.0, kModeGreyScale), 0);
    // The map must carry the grey-scale mode here too, so that both sides sieve the same planes.
    PixelMap map = expected.map(kModeGreyScale);
    ASSERT_EQ(sieve::simplifyImage(map, map, {'l', 'm', 'm', 6, 0}, {}), 0);
    EXPECT_EQ(image.bytes, expected.bytes);
}

// At scale 0.25 the factor is 0.0625: 4000 becomes 250 and 400 becomes 25. The totals in the
// progress reports reveal the areas the sieve really ran with.
TEST_F(HuewiseModule, PreviewScalesBothAreasByTheSquareOfTheScale) {
    loadSettings(*effect, "98,109,109,4000,400;");
    TestHost host;
    TestImage image = colourfulImage(80, 80);
    ASSERT_EQ(run(image, host, true, 0.25), 0);
    std::set<int32_t> limits;
    // Reports with a total of 1 are left out, as they do not stand for either area.
    for (auto [done, total] : host.progressCalls())
        if (total != 1) limits.insert(total);
    EXPECT_EQ(limits, (std::set<int32_t>{25, 250}));
}

TEST_F(HuewiseModule, MultichannelIsRefusedUnchanged) {
    loadSettings(*effect, "115,109,109,30,2;");
    TestHost host;
    TestImage image = colourfulImage();
    EXPECT_EQ(run(image, host, false, 1.0, kModeMultichannel), kResultUnsupportedMode);
    // colourfulImage has no random part, so a fresh call gives the untouched input to compare
    // with.
    EXPECT_EQ(image.bytes, colourfulImage().bytes);
}

TEST_F(HuewiseModule, CancelConvertsBackAndReleasesEveryBuffer) {
    loadSettings(*effect, "115,109,109,30,2;");
    TestHost host;
    host.abortAtPoll(1);
    TestImage image = colourfulImage(), roundTrip = image;
    // The sieve's answer is kept across the conversion back to RGB, so the caller still learns of
    // the cancellation.
    EXPECT_EQ(run(image, host), kResultCancelled);
    EXPECT_EQ(host.outstandingBuffers(), 0);
    PixelMap map = roundTrip.map();
    huewise::convertToHsv(map);
    huewise::convertToRgb(map);
    // Planes already sieved differ; the unconverted fourth plane is untouched.
    for (int32_t r = 0; r < image.rows; ++r)
        for (int32_t c = 0; c < image.columns; ++c) EXPECT_EQ(image.at(r, c, 3), roundTrip.at(r, c, 3));
}

}  // namespace
}  // namespace kivo::testing
