// The edge cases of the sieve and the fixes it carries, through simplifyImage.
#include <gtest/gtest.h>

#include "SieveTestSupport.h"

namespace kivo::testing {
namespace {

using Rows = std::vector<std::vector<int>>;

Rows withDot(int size, int background, int dot, int dotPixels) {
    Rows rows(size, std::vector<int>(size, background));
    const int centre = size / 2;
    for (int i = 0; i < dotPixels; ++i) rows[centre][centre - 1 + i] = dot;
    return rows;
}

TEST(SieveEdgeCases, FlatPlaneIsUnchanged) {
    const Rows flat(7, std::vector<int>(9, 77));
    for (uint8_t kind : {'m', 'o', 'c', 'M', 'N'})
        for (uint8_t mode : {'l', 's', 'b'}) EXPECT_EQ(sieved(flat, {mode, kind, 'm', 1000, 5}), mode == 'b' ? Rows(7, std::vector<int>(9, 128)) : flat);
}

TEST(SieveEdgeCases, KindLightRemovesABrightDotAndKeepsADarkOne) {
    const Rows bright = withDot(9, 100, 200, 3), dark = withDot(9, 100, 20, 3);
    EXPECT_EQ(sieved(bright, {'l', 'o', 'm', 10, 0}), Rows(9, std::vector<int>(9, 100)));
    EXPECT_EQ(sieved(dark, {'l', 'o', 'm', 10, 0}), dark);
    // and kind 'c' the other way round
    EXPECT_EQ(sieved(dark, {'l', 'c', 'm', 10, 0}), Rows(9, std::vector<int>(9, 100)));
    EXPECT_EQ(sieved(bright, {'l', 'c', 'm', 10, 0}), bright);
}

TEST(SieveEdgeCases, MaximumMergesWithBothNearestZonesInOneStep) {
    const Rows rows = {{40, 40, 40}, {90, 200, 90}, {40, 40, 40}};
    EXPECT_EQ(sieved(rows, {'l', 'm', 'm', 1, 0}), (Rows{{40, 40, 40}, {90, 90, 90}, {40, 40, 40}}));
}

TEST(SieveEdgeCases, AreaLimitZeroLeavesThePlaneAndOneRemovesOnlySinglePixels) {
    const Rows rows = {{10, 10, 10, 10, 10, 10},
                       {10, 90, 10, 60, 60, 10},
                       {10, 10, 10, 10, 10, 10},
                       {50, 50, 50, 50, 50, 50},
                       {50, 0, 50, 50, 20, 20}};
    EXPECT_EQ(sieved(rows, {'l', 'm', 'm', 0, 0}), rows);
    const Rows once = {{10, 10, 10, 10, 10, 10},
                       {10, 10, 10, 60, 60, 10},
                       {10, 10, 10, 10, 10, 10},
                       {50, 50, 50, 50, 50, 50},
                       {50, 50, 50, 50, 20, 20}};
    EXPECT_EQ(sieved(rows, {'l', 'm', 'm', 1, 0}), once);
    // light only: the dark single pixel stays
    Rows lightOnly = once;
    lightOnly[4][1] = 0;
    EXPECT_EQ(sieved(rows, {'l', 'o', 'm', 1, 0}), lightOnly);
}

TEST(SieveEdgeCases, EqualSmallestAreasWalkBothLists) {
    // A single-pixel maximum and a single-pixel minimum: both go at area 1.
    const Rows rows = {{50, 50, 50, 50, 50}, {50, 90, 50, 10, 50}, {50, 50, 50, 50, 50}};
    EXPECT_EQ(sieved(rows, {'l', 'm', 'm', 1, 0}), Rows(3, std::vector<int>(5, 50)));
}

TEST(SieveEdgeCases, ModeSmallBackWithSmallAreaZeroIsTheMainPass) {
    const Rows rows = {{10, 200, 30, 30, 90}, {10, 10, 30, 250, 90}, {60, 60, 5, 30, 90}, {60, 70, 70, 30, 1}};
    for (uint8_t kind : {'m', 'o', 'c'})
        for (int area : {1, 2, 3, 5, 8}) EXPECT_EQ(sieved(rows, {'s', kind, 'm', area, 0}), sieved(rows, {'l', kind, 'm', area, 0}));
}

// Issue 3, item 3: one kind of extremum running out must not stop the other.
TEST(SieveFixes, ExhaustedListDoesNotStopTheAreaLoop) {
    EXPECT_EQ(sieved({{0, 50, 0, 0}}, {'l', 'm', 'm', 2, 0}), (Rows{{0, 0, 0, 0}}));
    for (uint8_t kind : {'M', 'N'}) EXPECT_EQ(sieved({{0, 50, 0, 0}}, {'l', kind, 'm', 2, 0}), (Rows{{0, 0, 0, 0}}));
}

// Issue 3, item 4: |W − P0 + P1| above 255 is stored as 255, not wrapped.
TEST(SieveFixes, ModeSmallBackClampsSumsAbove255) {
    Rows rows(9, std::vector<int>(9, 255));
    for (int r = 2; r <= 6; ++r)
        for (int c = 2; c <= 6; ++c) rows[r][c] = 100;
    rows[4][3] = rows[4][4] = 250;  // a bright two-pixel detail on a dark patch inside a bright area
    // P0 (area 2) flattens the detail to 100; P1 (area 30) lifts the patch to 255: 250 − 100 + 255 = 405.
    EXPECT_EQ(sieved(rows, {'s', 'm', 'm', 30, 2}), Rows(9, std::vector<int>(9, 255)));
}

TEST(SieveFixes, UnknownModeLetterRunsAsSinglePass) {
    const Rows rows = {{10, 200, 30, 30, 90}, {10, 10, 30, 250, 90}, {60, 60, 5, 30, 90}};
    for (uint8_t mode : {'x', 'L', '\0', 'S'}) EXPECT_EQ(sieved(rows, {mode, 'm', 'm', 3, 1}), sieved(rows, {'l', 'm', 'm', 3, 1}));
}

TEST(SieveEdgeCases, OnePixelAndOneLinePlanes) {
    EXPECT_EQ(sieved({{42}}, {'s', 'm', 'm', 100, 5}), (Rows{{42}}));
    EXPECT_EQ(sieved({{42}}, {'b', 'm', 'm', 100, 5}), (Rows{{128}}));
    // The pre-pass sees the border pixel 5 below its only neighbour 9 first.
    EXPECT_EQ(sieved({{5, 9, 5}}, {'l', 'm', 'm', 1, 1}), (Rows{{9, 9, 9}}));
    EXPECT_EQ(sieved({{5}, {9}, {5}}, {'l', 'm', 'm', 1, 1}), (Rows{{9}, {9}, {9}}));
    // Without it the minima are walked first: the left 5 rises to 9, then the right one.
    EXPECT_EQ(sieved({{5, 9, 5}}, {'l', 'm', 'm', 1, 0}), (Rows{{9, 9, 9}}));
    EXPECT_EQ(sieved({{9, 5, 9}}, {'l', 'm', 'm', 1, 0}), (Rows{{9, 9, 9}}));
}

TEST(SieveEdgeCases, BandModeIsHalfTheDifferenceAround128) {
    // P0 (area 0) is the plane; at area 1 the lone 200 joins the pit, at area 2
    // the other 200s follow it down: 128 + (200 − 0) / 2 = 228.
    EXPECT_EQ(sieved({{200, 0, 0, 200, 200}}, {'b', 'm', 'm', 2, 0}), (Rows{{228, 128, 128, 228, 228}}));
    // P1 above P0 where the lone 0 rose: 128 + (0 − 200) / 2 = 28.
    EXPECT_EQ(sieved({{0, 200, 200, 0, 0, 0}}, {'b', 'm', 'm', 2, 0}), (Rows{{28, 128, 128, 128, 128, 128}}));
}

TEST(SieveEdgeCases, PlanesAfterTheColourPlanesAreCopied) {
    TestImage source(4, 5, 4), destination(4, 5, 4);
    for (size_t i = 0; i < source.bytes.size(); ++i) source.bytes[i] = static_cast<uint8_t>(i * 37);
    PixelMap in = source.map(kModeRGB), out = destination.map(kModeRGB);
    ASSERT_EQ(sieve::simplifyImage(in, out, {'l', 'm', 'm', 3, 0}, {}), 0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_EQ(destination.at(r, c, 3), source.at(r, c, 3));
}

TEST(SieveEdgeCases, MultichannelIsRefusedUnchanged) {
    TestHost host;
    TestImage image = imageFromRows({{1, 2, 3}, {4, 5, 6}});
    const auto before = image.bytes;
    EXPECT_EQ(simplify(image, {'l', 'm', 'm', 10, 0}, host.record(), kModeMultichannel), kResultUnsupportedMode);
    EXPECT_EQ(image.bytes, before);
    EXPECT_EQ(host.allocations(), 0);
}

TEST(SieveProgress, ReportsEachAreaStepAgainstTheLimitThenDone) {
    TestHost host;
    TestImage image = imageFromRows({{0, 50, 0, 0, 9, 9, 9}});
    ASSERT_EQ(simplify(image, {'l', 'm', 'm', 6, 0}, host.record(), kModeGreyScale), 0);
    using Calls = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(host.progressCalls(), (Calls{{1, 6}, {2, 6}, {3, 6}, {4, 6}, {1, 1}}));
}

}  // namespace
}  // namespace kivo::testing
