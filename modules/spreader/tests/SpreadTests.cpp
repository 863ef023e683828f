// Spread White and Spread Black: the running extrema against the plain
// sample-by-sample passes and the square windows they stand for, the cases
// with known shapes, and the effects as the filter drives them.
#include <gtest/gtest.h>

#include "ReferenceFilters.h"
#include "SpreadEffects.h"
#include "kivo/testing/LoadedModule.h"
#include "kivo/testing/TestHost.h"

namespace kivo {
namespace {

using testing::EffectHandle;
using testing::TestHost;
using testing::TestImage;

// The extremum over the side × side square around each pixel, its
// coordinates clamped into the image: what the two passes must add up to.
TestImage squareExtremum(const TestImage& image, int32_t side, bool maximum) {
    // Starting from a copy keeps planes beyond the colour planes, and the padding, as they were in
    // the input.
    TestImage out = image;
    // The side has to be odd: 5 gives half = 2 and offsets −2 to 2, while an even side would cover
    // one pixel more than asked.
    const int32_t half = side / 2, planes = colourPlaneCount(image.imageMode, 0);
    for (int32_t y = 0; y < image.rows; ++y)
        for (int32_t x = 0; x < image.columns; ++x)
            for (int32_t p = 0; p < planes; ++p) {
                // The starting value is the one that any byte can replace or equal: 0 for the
                // maximum, 255 for the minimum.
                int kept = maximum ? 0 : 255;
                for (int32_t dy = -half; dy <= half; ++dy)
                    for (int32_t dx = -half; dx <= half; ++dx) {
                        // Clamping repeats the edge pixels: at y = 0, dy = −2 reads row 0 again.
                        // Reading from image and writing to out keeps results from feeding later
                        // squares.
                        int value = image.at(std::clamp(y + dy, 0, image.rows - 1),
                                             std::clamp(x + dx, 0, image.columns - 1), p);
                        kept = maximum ? std::max(kept, value) : std::min(kept, value);
                    }
                out.at(y, x, p) = static_cast<uint8_t>(kept);
            }
    return out;
}

TestImage spread(const TestImage& image, int32_t radius, Extremum extremum) {
    TestHost host;
    TestImage out = image;
    // Runs in place on the copy, so the caller's image stays available for comparison. The buffer
    // count after the call shows that the work memory has been given back.
    EXPECT_EQ(spreadImage(host.record(), out.map(), out.map(), radius, extremum), 0);
    EXPECT_EQ(host.outstandingBuffers(), 0);
    return out;
}

TEST(WindowSize, GrowsByTwoEveryFourUnitsUpTo51) {
    const struct {
        int32_t radius, window;
    } cases[] = {{0, 1}, {3, 1}, {4, 3}, {8, 5}, {37, 19}, {40, 21}, {100, 51}, {250, 51}, {INT32_MAX, 51}, {-4, -1}};
    for (const auto& c : cases) EXPECT_EQ(windowSize(c.radius), c.window) << "radius " << c.radius;
}

TEST(SpreadImage, RadiiBelowFourAndNegativeRadiiChangeNothingAndAllocateNothing) {
    // Radii from −3 to 3 divide to 0 and give a window of 1; lower ones give negative windows.
    // INT32_MIN is included because it must pass through the same arithmetic without overflow.
    for (int32_t radius : {0, 1, 2, 3, -1, -4, -100, INT32_MIN})
        for (Extremum extremum : {Extremum::maximum, Extremum::minimum}) {
            TestHost host;
            TestImage image(9, 11, 3);
            image.fillRandom(static_cast<uint32_t>(radius));
            const TestImage before = image;
            EXPECT_EQ(spreadImage(host.record(), image.map(), image.map(), radius, extremum), 0);
            EXPECT_EQ(testing::describeDifference(image, before), "") << "radius " << radius;
            // The early return has to come before any work memory is requested.
            EXPECT_EQ(host.allocations(), 0);
        }
}

TEST(SpreadImage, EqualsTheSquareExtremumOfItsWindow) {
    // The sides are written out rather than taken from windowSize, so a mistake there cannot hide
    // in the expected image.
    const struct {
        int32_t radius, side;
    } cases[] = {{4, 3}, {8, 5}, {37, 19}, {100, 51}, {250, 51}, {INT32_MAX, 51}};
    // With 30 rows, a window of 51 reaches 25 rows up and down, so for rows 5 to 24 it passes both
    // the top and the bottom edge at once.
    TestImage image(30, 64, 3);
    image.fillPhotoLike(7);
    for (const auto& c : cases)
        for (bool maximum : {true, false}) {
            TestImage out = spread(image, c.radius, maximum ? Extremum::maximum : Extremum::minimum);
            EXPECT_EQ(testing::describeDifference(out, squareExtremum(image, c.side, maximum)), "")
                << "radius " << c.radius << (maximum ? " white" : " black");
        }
}

TEST(SpreadWhite, SinglePixelBecomesASquareAndACornerPixelStaysInItsCorner) {
    const struct {
        // The bounds are inclusive. Radius 8 gives a window of 5, reaching 2 pixels each way, so
        // (10, 12) fills rows 8 to 12 and columns 10 to 14. At the corners the square is cut off:
        // (0, 0) fills rows and columns 0 to 2. Radius 100 reaches 25 pixels, enough to fill the
        // whole 21 × 25 image.
        int32_t y, x, radius, top, left, bottom, right;
    } cases[] = {{10, 12, 8, 8, 10, 12, 14}, {0, 0, 8, 0, 0, 2, 2}, {20, 24, 8, 18, 22, 20, 24}, {10, 12, 100, 0, 0, 20, 24}};
    for (const auto& c : cases) {
        TestImage image(21, 25, 3);
        for (int32_t p = 0; p < 3; ++p) image.at(c.y, c.x, p) = 255;
        TestImage out = spread(image, c.radius, Extremum::maximum);
        for (int32_t y = 0; y < 21; ++y)
            for (int32_t x = 0; x < 25; ++x) {
                const bool inside = y >= c.top && y <= c.bottom && x >= c.left && x <= c.right;
                // Plane 1 stands for the three planes, which were given the same input.
                ASSERT_EQ(out.at(y, x, 1), inside ? 255 : 0) << "pixel (" << c.y << ", " << c.x << ") at " << y << ", " << x;
            }
    }
}

// Every window, lines shorter than the window, extra planes, CMYK and padded
// rows: the running extrema give the plain passes' bytes.
TEST(SpreadPasses, MatchThePlainPassesByteForByte) {
    struct Shape {
        int32_t rows, columns, planes, mode, padding;
    };
    // The sizes aim at the limits of the two algorithms. Seven columns are shorter than most
    // windows, and a single row or column makes a pass work on repeated edge samples alone. The 60
    // and 70 rows exceed the largest window, so even at n = 51 the column pass begins a second
    // block, at row 51.
    const Shape shapes[] = {{23, 37, 3, kModeRGB, 0}, {19, 41, 4, kModeRGB, 5}, {17, 29, 4, kModeCMYK, 0},
                            {60, 7, 1, kModeDuotone, 3}, {1, 80, 3, kModeLab, 0}, {70, 1, 3, kModeRGB, 2}};
    uint32_t seed = 1;
    for (const Shape& shape : shapes)
        for (int32_t n = 3; n <= 51; n += 2)
            for (bool alongRows : {true, false})
                for (bool maximum : {true, false}) {
                    TestImage image(shape.rows, shape.columns, shape.planes, shape.padding, shape.mode);
                    // A new seed for each run varies the bytes while keeping a failure repeatable.
                    image.fillRandom(seed++);
                    TestImage expected = image;
                    testing::referenceSpreadPass(expected, n, alongRows, maximum);
                    TestHost host;
                    const Extremum extremum = maximum ? Extremum::maximum : Extremum::minimum;
                    // Each direction is run by itself, so a mismatch points to one pass rather
                    // than to their combination.
                    ASSERT_EQ(alongRows ? spreadRows(host.record(), image.map(), image.map(), n, extremum)
                                        : spreadColumns(host.record(), image.map(), image.map(), n, extremum),
                              0);
                    ASSERT_EQ(testing::describeDifference(image, expected), "")
                        << "n " << n << (alongRows ? " rows" : " columns") << (maximum ? " max" : " min")
                        << " shape " << shape.rows << " x " << shape.columns << " x " << shape.planes;
                }
}

TEST(SpreadImage, ExtraPlanesComeOutAsTheyWentIn) {
    TestImage image(20, 30, 4, 3);
    image.fillRandom(17);
    const TestImage before = image;
    TestImage out = spread(image, 40, Extremum::maximum);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 30; ++x) ASSERT_EQ(out.at(y, x, 3), before.at(y, x, 3));
    // A row takes 30 × 4 + 3 = 123 bytes, so offsets 120 to 122 are its padding, which the passes
    // must leave alone.
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t b = 120; b < 123; ++b) ASSERT_EQ(out.bytes[y * 123 + b], before.bytes[y * 123 + b]);
}

TEST(SpreadImage, MultichannelIsRefusedUnchanged) {
    TestHost host;
    TestImage image(10, 10, 3, 0, kModeMultichannel);
    image.fillRandom(3);
    const TestImage before = image;
    EXPECT_EQ(spreadImage(host.record(), image.map(), image.map(), 8, Extremum::minimum), kResultUnsupportedMode);
    EXPECT_EQ(testing::describeDifference(image, before), "");
    // The mode has to be refused before work memory is requested.
    EXPECT_EQ(host.allocations(), 0);
}

TEST(SpreadImage, WorkMemoryFromTheHostOrTheHeapGivesTheSameBytes) {
    TestImage photo(40, 50, 3);
    photo.fillPhotoLike(5);
    TestImage fromHost = photo, fromHeap = photo;
    {
        TestHost host;
        ASSERT_EQ(spreadImage(host.record(), fromHost.map(), fromHost.map(), 24, Extremum::maximum), 0);
        EXPECT_EQ(host.allocations(), 1) << "one block of work memory for both directions";
        EXPECT_EQ(host.outstandingBuffers(), 0);
        // The image has 40 rows, and both directions share one walk over it; two separate passes
        // would report 80.
        EXPECT_EQ(host.progressCalls().size(), 40u) << "every row once";
    }
    TestHost heapOnly;
    // With no buffer services in the host, the work memory has to come from the heap, and the
    // bytes must not depend on where it came from.
    heapOnly.withoutBufferServices();
    ASSERT_EQ(spreadImage(heapOnly.record(), fromHeap.map(), fromHeap.map(), 24, Extremum::maximum), 0);
    EXPECT_EQ(testing::describeDifference(fromHost, fromHeap), "");
}

// Both directions run from one block of work memory: when it cannot be had,
// nothing has been written.
TEST(SpreadImage, AllocationErrorIsReturnedAtOnceWithTheImageUnchanged) {
    TestImage photo(20, 24, 3);
    photo.fillPhotoLike(2);
    TestHost host;
    // Makes the first allocation fail with −1; that same code must come back from spreadImage.
    host.failAllocation(1, -1);
    TestImage image = photo;
    EXPECT_EQ(spreadImage(host.record(), image.map(), image.map(), 8, Extremum::maximum), -1);
    EXPECT_EQ(testing::describeDifference(image, photo), "");
    EXPECT_EQ(host.outstandingBuffers(), 0);
}

TEST(SpreaderModule, RegistersSpreadBlackThenSpreadWhite) {
    testing::LoadedModule module(KIVO_SPREADER_PLUG);
    ASSERT_EQ(module.count(), 2);
    EXPECT_EQ(module.names()[0], "Spread Black");
    EXPECT_EQ(module.names()[1], "Spread White");
    const struct {
        const char* name;
        int16_t dialogId;
        bool maximum;
    } effects[] = {{"Spread Black", 118, false}, {"Spread White", 117, true}};
    for (const auto& expected : effects) {
        EffectHandle effect = module.create(expected.name, 640, 480);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->name, expected.name);
        EXPECT_EQ(effect->dialogId(), expected.dialogId);
        EXPECT_EQ(testing::savedSettings(*effect), "0;");
        // A radius of 4 is the smallest that changes anything: it gives a window of 3, the side
        // used for the expected square below.
        testing::loadSettings(*effect, "4;");
        TestImage image(9, 9, 3);
        image.fillRandom(4);
        // Has to be computed before process runs, because the effect overwrites image in place.
        const TestImage square = squareExtremum(image, 3, expected.maximum);
        TestHost host;
        PixelMap map = image.map();
        ASSERT_EQ(effect->process(host.record(), &map, &map, false, nullptr, 0), 0);
        EXPECT_EQ(testing::describeDifference(image, square), "") << expected.name;
    }
}

TEST(SpreadSettings, RoundTripOutOfBoundsValuesAsTheyStand) {
    // The last two texts are the unsigned forms of −1 and INT32_MIN. They and 250 lie outside the
    // usual range, yet loading and saving must not alter them.
    for (const char* text : {"0;", "37;", "100;", "250;", "4294967295;", "2147483648;"}) {
        SpreadWhite effect(10, 10, 0);
        testing::loadSettings(effect, text);
        EXPECT_EQ(testing::savedSettings(effect), text);
    }
    SpreadBlack effect(10, 10, 0);
    testing::loadSettings(effect, "2147483648;");
    EXPECT_EQ(effect.radius, INT32_MIN);
}

TEST(SpreadPreview, ScalesTheRadiusDownOnlyBelowFullSize) {
    const struct {
        double scale;
        int32_t radius, equivalent;
    } cases[] = {{0.5, 40, 20}, {0.25, 40, 10}, {1.0, 40, 40}, {2.0, 40, 40}, {0.5, 7, 3}};
    TestImage photo(30, 40, 3);
    photo.fillPhotoLike(9);
    for (const auto& c : cases) {
        SpreadWhite effect(40, 30, 0);
        // Sets the field directly, so this test does not depend on reading settings text.
        effect.radius = c.radius;
        TestImage image = photo;
        TestHost host;
        const PreviewInfo info = testing::previewAt(c.scale);
        PixelMap map = image.map();
        ASSERT_EQ(effect.process(host.record(), &map, &map, true, &info, 0), 0);
        EXPECT_EQ(testing::describeDifference(image, spread(photo, c.equivalent, Extremum::maximum)), "")
            << "radius " << c.radius << " at " << c.scale;
    }
}

}  // namespace
}  // namespace kivo
