/*
 * Checks how a pass gathers its tap lines, filters row by row and writes the result back. The
 * TapLines tests read the gathered taps directly, at image edges and while the image is being
 * overwritten. The RunPass tests send a simple inverting filter through a test host and look at
 * pixels, padding, progress, result codes and buffer counts. The last test runs two stages
 * together through runPasses and compares them with two separate runPass calls.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kivo/testing/TestHost.h"
#include "kivo/testing/WorkerCap.h"
#include "kivo/separable/LinePass.h"

namespace kivo {
namespace {

using testing::TestHost;
using testing::TestImage;

// One plane, one row 10 20 30: along rows with n = 5, tap k of pixel x reads
// pixel x + k − 2, the end pixels repeating.
TEST(TapLines, AlongRowsRepeatTheEndPixels) {
    TestImage image(1, 3, 1, 0, kModeGreyScale);
    image.bytes = {10, 20, 30};
    const PixelMap map = image.map();
    std::vector<uint8_t> scratch(TapLines::scratchBytes(map, PassDirection::alongRows, 5));
    // Three pixels plus two repeats at each end: 10 10 10 20 30 30 30. Tap k is then the three
    // bytes starting at byte k.
    ASSERT_EQ(scratch.size(), 7u);
    TapLines lines(map, PassDirection::alongRows, 5, scratch.data());
    const uint8_t* const* taps = lines.forRow(0);
    const int expected[5][3] = {{10, 10, 10}, {10, 10, 20}, {10, 20, 30}, {20, 30, 30}, {30, 30, 30}};
    for (int k = 0; k < 5; ++k)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(taps[k][x], expected[k][x]) << "tap " << k << " pixel " << x;
}

// The repeated unit at an edge is a whole pixel, not a byte. With n = 3, tap 0 of both pixels is
// pixel 0, hence 1 2 3 twice, and tap 2 of both is pixel 1.
TEST(TapLines, AlongRowsKeepPlanesApart) {
    TestImage image(1, 2, 3);
    image.bytes = {1, 2, 3, 4, 5, 6};
    const PixelMap map = image.map();
    std::vector<uint8_t> scratch(TapLines::scratchBytes(map, PassDirection::alongRows, 3));
    TapLines lines(map, PassDirection::alongRows, 3, scratch.data());
    const uint8_t* const* taps = lines.forRow(0);
    EXPECT_EQ(std::vector<uint8_t>(taps[0], taps[0] + 6), (std::vector<uint8_t>{1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(std::vector<uint8_t>(taps[2], taps[2] + 6), (std::vector<uint8_t>{4, 5, 6, 4, 5, 6}));
}

// One plane, one column 10 20 30 40 (rows padded): along columns with n = 5,
// tap k of row y reads row y + k − 2, the end rows repeating, even while
// the rows before y are overwritten.
TEST(TapLines, AlongColumnsRepeatTheEdgeRowsAndKeepTheOriginals) {
    TestImage image(4, 1, 1, 2, kModeGreyScale);
    for (int32_t y = 0; y < 4; ++y) image.at(y, 0, 0) = static_cast<uint8_t>(10 * (y + 1));
    const PixelMap map = image.map();
    std::vector<uint8_t> scratch(TapLines::scratchBytes(map, PassDirection::alongColumns, 5));
    // Five lines of one byte each: the two bytes of row padding take no scratch.
    ASSERT_EQ(scratch.size(), 5u);
    TapLines lines(map, PassDirection::alongColumns, 5, scratch.data());
    const int expected[4][5] = {{10, 10, 10, 20, 30}, {10, 10, 20, 30, 40}, {10, 20, 30, 40, 40}, {20, 30, 40, 40, 40}};
    // Rows must be asked for in rising order here, since each one is destroyed after its taps are
    // read.
    for (int32_t y = 0; y < 4; ++y) {
        const uint8_t* const* taps = lines.forRow(y);
        for (int k = 0; k < 5; ++k) EXPECT_EQ(taps[k][0], expected[y][k]) << "row " << y << " tap " << k;
        // Stands in for a pass writing in place. Row 1 must still see 10 in taps 0 and 1, although
        // row 0 of the image now holds 0.
        image.at(y, 0, 0) = 0;
    }
}

// A pass that writes 255 − (its centre tap).
int16_t invertPass(TestHost& host, TestImage& source, TestImage& destination,
                   PassDirection direction = PassDirection::alongRows) {
    const int32_t count = lineBytes(source.map());
    // A length of 3 makes taps[1] the centre. Passing the same image twice runs the pass in place,
    // and the host's or the pass's own result code comes straight back.
    return runPass(host.record(), source.map(), destination.map(), direction, 3, 0,
                   [&](const uint8_t* const* taps, int32_t, uint8_t* line, uint8_t*) {
                       for (int32_t i = 0; i < count; ++i) line[i] = 255 - taps[1][i];
                   });
}

TEST(RunPass, WritesOnlyColourPlanesAndKeepsRowPadding) {
    // Each direction runs with and without the host's buffer services, as the pass must give the
    // same bytes either way.
    for (auto [hostBuffers, direction] : {std::pair{true, PassDirection::alongRows}, {false, PassDirection::alongRows},
                                          {true, PassDirection::alongColumns}, {false, PassDirection::alongColumns}}) {
        TestHost host;
        if (!hostBuffers) host.withoutBufferServices();
        TestImage image(3, 4, 4, 5);
        image.fillRandom(3);
        // The pass overwrites its input, so the expected values need a copy taken beforehand.
        const TestImage before = image;
        ASSERT_EQ(invertPass(host, image, image, direction), 0);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 4; ++x) {
                for (int32_t p = 0; p < 3; ++p) EXPECT_EQ(image.at(y, x, p), 255 - before.at(y, x, p));
                // Plane 3 is not a colour plane in this image and must come through unchanged.
                EXPECT_EQ(image.at(y, x, 3), before.at(y, x, 3));
            }
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t b = 16; b < 21; ++b) EXPECT_EQ(image.bytes[y * 21 + b], before.bytes[y * 21 + b]);
        EXPECT_EQ(host.outstandingBuffers(), 0);
        EXPECT_EQ(host.lockedBuffers(), 0);
        // One allocation serves the whole pass; without buffer services the host sees none, yet
        // the pass still succeeds.
        EXPECT_EQ(host.allocations(), hostBuffers ? 1 : 0);
    }
}

TEST(RunPass, ReportsProgressAfterEveryRow) {
    TestHost host;
    TestImage image(4, 2, 3);
    ASSERT_EQ(invertPass(host, image, image), 0);
    // The first number is the index of the row just done, counted from 0, so the last call reports
    // 3 of 4 and not 4 of 4.
    EXPECT_EQ(host.progressCalls(), (std::vector<std::pair<int32_t, int32_t>>{{0, 4}, {1, 4}, {2, 4}, {3, 4}}));
}

TEST(RunPass, ImageModeWithoutColourPlanesIsRefusedAndLeftAlone) {
    TestHost host;
    TestImage image(2, 2, 3, 0, kModeMultichannel);
    image.fillRandom(5);
    const TestImage before = image;
    // The refusal comes back as a result code, with the pixels untouched and no buffer left open.
    EXPECT_EQ(invertPass(host, image, image), kResultUnsupportedMode);
    EXPECT_EQ(image, before);
    EXPECT_EQ(host.outstandingBuffers(), 0);
}

TEST(RunPass, AllocationFailurePassesTheHostsCodeBack) {
    {
        TestHost host;
        // Makes the first allocation fail with −1, the very code the pass must return. No row may
        // be written by then, which the comparison with the copy checks.
        host.failAllocation(1, -1);
        TestImage image(2, 2, 3);
        image.fillRandom(9);
        const TestImage before = image;
        EXPECT_EQ(invertPass(host, image, image), -1);
        EXPECT_EQ(image, before);
        EXPECT_EQ(host.outstandingBuffers(), 0);
    }
}

// The mode has to be checked before scratch is requested, or a refused image would still cost an
// allocation.
TEST(RunPass, MakesNoAllocationForAnImageModeWithoutColourPlanes) {
    TestHost host;
    TestImage image(2, 2, 3, 0, kModeMultichannel);
    invertPass(host, image, image);
    EXPECT_EQ(host.allocations(), 0);
}

TEST(RunPass, DistinctDestinationGetsTheSourceWithThePassApplied) {
    TestHost host;
    TestImage source(2, 3, 4);
    source.fillRandom(11);
    TestImage destination(2, 3, 4);
    ASSERT_EQ(invertPass(host, source, destination), 0);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) {
            EXPECT_EQ(destination.at(y, x, 0), 255 - source.at(y, x, 0));
            // With separate images the extra plane has to be copied across; the in-place tests
            // can't show this, as there it is already in position.
            EXPECT_EQ(destination.at(y, x, 3), source.at(y, x, 3));
        }
}

// A stage whose output tells its taps apart (each weighs differently, the
// sums wrapping) and, along columns, the row within a block of 4.
LineStage weighingStage(TestImage& image, PassDirection direction, int32_t n) {
    const int32_t count = lineBytes(image.map());
    const bool columns = direction == PassDirection::alongColumns;
    // The filter captures by value because the stage outlives this function's locals.
    return {direction, n, 0,
            [count, n, columns](const uint8_t* const* taps, int32_t y, uint8_t* line, uint8_t*) {
                for (int32_t i = 0; i < count; ++i) {
                    // With n = 3, taps 10 20 30 give 10 + 40 + 90 = 140, so swapped taps change
                    // the byte. Three taps of 255 give 1530, which wraps to 250.
                    uint32_t sum = columns ? static_cast<uint32_t>(y % 4) : 0;
                    for (int32_t k = 0; k < n; ++k) sum += static_cast<uint32_t>(k + 1) * taps[k][i];
                    line[i] = static_cast<uint8_t>(sum);
                }
            },
            columns ? 4 : 1};
}

// Both orders of two directions, at worker counts that split the rows into
// bands reading halos: the bytes of the two passes run one after the
// other, extra planes and row padding kept, progress growing once a row.
TEST(RunPasses, GiveTheBytesOfTheTwoPassesOneAfterTheOther) {
    TestImage photo(300, 200, 4, 3);
    photo.fillRandom(21);
    // The order shows in the bytes. With rows first, y % 4 is added once at the end; with columns
    // first, the row pass multiplies it by 1 + 2 + 3 = 6.
    for (bool rowsFirst : {true, false}) {
        const LineStage rows = weighingStage(photo, PassDirection::alongRows, 3);
        const LineStage columns = weighingStage(photo, PassDirection::alongColumns, 5);
        const LineStage& first = rowsFirst ? rows : columns;
        const LineStage& second = rowsFirst ? columns : rows;
        TestImage expected = photo;
        {
            // The expected bytes come from two full passes on one worker, where no band borders
            // exist.
            testing::WorkerCap one(1);
            TestHost host;
            for (const LineStage* stage : {&first, &second})
                ASSERT_EQ(runPass(host.record(), expected.map(), expected.map(), stage->direction, stage->n, 0,
                                  stage->filter, stage->bandUnit),
                          0);
        }
        // 300 rows don't divide evenly by 7, so the bands differ in size. The column stage reads
        // two rows beyond each side of its band.
        for (int workers : {1, 3, 7}) {
            testing::WorkerCap cap(workers);
            TestHost host;
            TestImage image = photo;
            ASSERT_EQ(runPasses(host.record(), image.map(), image.map(), first, second), 0);
            EXPECT_EQ(testing::describeDifference(image, expected), "")
                << (rowsFirst ? "rows first, " : "columns first, ") << workers << " workers";
            std::vector<std::pair<int32_t, int32_t>> rowByRow;
            // Both stages together report 300 steps, not 600, and in rising order even when
            // several workers finish rows out of turn.
            for (int32_t y = 0; y < 300; ++y) rowByRow.emplace_back(y, 300);
            EXPECT_EQ(host.progressCalls(), rowByRow) << "growing, once a row";
            EXPECT_EQ(host.outstandingBuffers(), 0);
        }
    }
}

}  // namespace
}  // namespace kivo
