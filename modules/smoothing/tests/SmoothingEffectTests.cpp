// The effects of the module Smoothing as the filter drives them: loaded from
// the built module, created by their factories, given settings text, run on
// images in the final pass and in the preview.
#include <gtest/gtest.h>

#include "DirectionalBlur.h"
#include "GaussianBlur.h"
#include "ReferenceFilters.h"
#include "kivo/testing/LoadedModule.h"
#include "kivo/testing/TestHost.h"

namespace kivo {
namespace {

using testing::EffectHandle;
using testing::TestHost;
using testing::TestImage;

TEST(SmoothingModule, RegistersDirectionalBlurThenGaussianBlur) {
    // The module is loaded from its built file, so the registration order, dialog ids and default
    // settings checked here are those a host would meet. The order of the names is part of the
    // check: Directional Blur has to come at index 0.
    testing::LoadedModule module(KIVO_SMOOTHING_PLUG);
    ASSERT_EQ(module.count(), 2);
    EXPECT_EQ(module.names()[0], "Directional Blur");
    EXPECT_EQ(module.names()[1], "Gaussian Blur");
    const struct {
        const char* name;
        int16_t dialogId;
        const char* defaultSettings;
    } effects[] = {{"Directional Blur", 115, "0,0;"}, {"Gaussian Blur", 117, "0;"}};
    for (const auto& expected : effects) {
        EffectHandle effect = module.create(expected.name, 640, 480);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->name, expected.name);
        EXPECT_EQ(effect->dialogId(), expected.dialogId);
        EXPECT_EQ(testing::savedSettings(*effect), expected.defaultSettings);
    }
}

TEST(SmoothingModule, EffectFromTheModuleBlursAnImage) {
    testing::LoadedModule module(KIVO_SMOOTHING_PLUG);
    EffectHandle effect = module.create("Gaussian Blur", 640, 480);
    // Settings have to be loaded before process runs, since the effect starts from "0;".
    testing::loadSettings(*effect, "4;");
    TestHost host;
    TestImage image(5, 5, 3);
    image.at(2, 2, 1) = 255;
    PixelMap map = image.map();
    // The same map serves as source and destination, so the blur runs in place and the result is
    // read back from image.
    ASSERT_EQ(effect->process(host.record(), &map, &map, false, nullptr, 0), 0);
    // The lone 255 in plane 1 falls to 176 as its neighbours draw value from it, while plane 0
    // stays 0: planes must not mix.
    EXPECT_EQ(image.at(2, 2, 1), 176);
    EXPECT_EQ(image.at(2, 2, 0), 0);
}

TEST(SmoothingSettings, RoundTrip) {
    // Radii are saved as unsigned decimals: 4294967292 is 2^32 − 4, the 32-bit pattern of −4. Both
    // it and 250, which lies above the upper bound of 100, must come back as the same text.
    const char* gaussianTexts[] = {"0;", "4;", "100;", "250;", "4294967292;"};
    for (const char* text : gaussianTexts) {
        GaussianBlur blur(10, 10, 0);
        testing::loadSettings(blur, text);
        EXPECT_EQ(testing::savedSettings(blur), text);
    }
    const char* directionalTexts[] = {"0,0;", "40,0;", "3,100;", "4294967295,7;"};
    for (const char* text : directionalTexts) {
        DirectionalBlur blur(10, 10, 0);
        testing::loadSettings(blur, text);
        EXPECT_EQ(testing::savedSettings(blur), text);
    }
}

TEST(SmoothingSettings, FieldsInTheirOrderAndUncheckedAgainstTheBounds) {
    DirectionalBlur directional(10, 10, 0);
    // The two values differ so that swapped fields would show: the horizontal radius comes first,
    // then the vertical.
    testing::loadSettings(directional, "40,7;");
    EXPECT_EQ(directional.horizontalRadius, 40);
    EXPECT_EQ(directional.verticalRadius, 7);
    GaussianBlur gaussian(10, 10, 0);
    testing::loadSettings(gaussian, "4294967292;");
    // Loading does not clamp to the parameter's bounds of 0 and 100, so process can be handed a
    // negative or oversized radius and has to cope with it.
    EXPECT_EQ(gaussian.radius, -4);
    EXPECT_EQ(gaussian.parameters()[0].lower, 0);
    EXPECT_EQ(gaussian.parameters()[0].upper, 100);
}

// A photograph-like image, and the effect's result in the final pass with
// the given settings.
TestImage blurred(Effect& effect, const char* settings, bool preview, double scale) {
    // The settings stay in the effect after the call, so a caller that reuses one object has to
    // pass them again each time, as the tests here do.
    testing::loadSettings(effect, settings);
    TestImage image(30, 64, 3);
    // The fixed seed gives each call the same input, which is what lets two results be compared
    // byte for byte.
    image.fillPhotoLike(21);
    TestHost host;
    const PreviewInfo info = testing::previewAt(scale);
    PixelMap map = image.map();
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. The scale reaches the effect only in a preview; the final pass gets a null
    // info pointer.
    EXPECT_EQ(effect.process(host.record(), &map, &map, preview, preview ? &info : nullptr, 0), 0);
    return image;
}

TEST(SmoothingPreview, ScalesTheRadiiAsEachEffectDoes) {
    GaussianBlur gaussian(64, 30, 0);
    DirectionalBlur directional(64, 30, 0);
    // Each row pairs a preview with the final-pass settings that must give the same bytes.
    // Gaussian Blur only scales down: 40 at 0.5 acts as 20, but at 2.0 it stays 40. Directional
    // Blur also scales up: 40,12 at 2.0 acts as 80,24. Fractions are dropped: 7 at 0.5 is 3.5 and
    // acts as 3.
    const struct {
        Effect& effect;
        const char* settings;
        double scale;
        Effect& sameAs;
        const char* finalSettings;
    } cases[] = {
        {gaussian, "40;", 0.5, gaussian, "20;"},
        {gaussian, "40;", 2.0, gaussian, "40;"},
        {gaussian, "40;", 1.0, gaussian, "40;"},
        {gaussian, "7;", 0.5, gaussian, "3;"},
        {directional, "40,12;", 0.5, directional, "20,6;"},
        {directional, "40,12;", 2.0, directional, "80,24;"},
        {directional, "40,0;", 0.25, directional, "10,0;"},
    };
    for (const auto& c : cases) {
        TestImage preview = blurred(c.effect, c.settings, true, c.scale);
        TestImage expected = blurred(c.sameAs, c.finalSettings, false, 1.0);
        EXPECT_EQ(testing::describeDifference(preview, expected), "") << c.effect.name << " " << c.settings << " at " << c.scale;
    }
}

TEST(SmoothingPreview, HugeRadiusMagnifiedStaysWithinRange) {
    DirectionalBlur directional(64, 30, 0);
    // Doubling 2147483647 does not fit in 32 bits. The result must equal that of radius 100, so
    // the scaled value has to be limited and must not wrap to a negative radius.
    TestImage preview = blurred(directional, "2147483647,0;", true, 2.0);
    TestImage expected = blurred(directional, "100,0;", false, 1.0);
    EXPECT_EQ(testing::describeDifference(preview, expected), "");
}

TEST(SmoothingEffects, ExtraPlanesComeOutAsTheyWentIn) {
    // The image has four planes; index 3 is the one beyond the three colour planes and must keep
    // its bytes at both radii.
    for (const char* settings : {"40;", "100;"}) {
        GaussianBlur blur(20, 20, 0);
        testing::loadSettings(blur, settings);
        TestImage image(20, 20, 4);
        image.fillRandom(5);
        const TestImage before = image;
        TestHost host;
        PixelMap map = image.map();
        ASSERT_EQ(blur.process(host.record(), &map, &map, false, nullptr, 0), 0);
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 20; ++x) EXPECT_EQ(image.at(y, x, 3), before.at(y, x, 3));
        // Without this check a blur that did nothing would pass, since the loop above looks at the
        // untouched plane alone.
        EXPECT_NE(image, before);
    }
}

TEST(SmoothingEffects, MultichannelImageIsRefusedUnchanged) {
    GaussianBlur gaussian(10, 10, 0);
    DirectionalBlur directional(10, 10, 0);
    const struct {
        Effect& effect;
        // Directional Blur is tried with each radius alone, so the refusal is checked for the
        // horizontal and the vertical direction separately.
        const char* settings;
    } cases[] = {{gaussian, "8;"}, {directional, "8,0;"}, {directional, "0,8;"}};
    for (const auto& c : cases) {
        testing::loadSettings(c.effect, c.settings);
        TestImage image(10, 10, 3, 0, kModeMultichannel);
        image.fillRandom(3);
        const TestImage before = image;
        TestHost host;
        PixelMap map = image.map();
        EXPECT_EQ(c.effect.process(host.record(), &map, &map, false, nullptr, 0), kResultUnsupportedMode);
        EXPECT_EQ(testing::describeDifference(image, before), "");
    }
}

}  // namespace
}  // namespace kivo
