// Capacity stress for the sieve core, run under AddressSanitizer, at sizes the
// sieve's own reference tests do not reach: planes with a side at the 16-bit
// limit of the filter interface and eight pixels across, a million one-pixel
// extrema, and a zone with more than 160,000 distinct neighbours (the largest
// fixed table of the first design). The side-limit planes equal the plain
// reference sieve byte for byte; the larger ones, too slow for its linear
// neighbour search, are checked against the one result they can have. The
// work buffers come from the host, as in a filter run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "kivo/testing/ReferenceSieve.h"
#include "kivo/testing/SievePlanes.h"
#include "kivo/testing/TestHost.h"

namespace kivo::testing {
namespace {

struct Shape {
    int32_t columns, rows;
};

Plane sieved(const Plane& plane, Shape shape, const ReferenceSettings& run) {
    TestHost host;
    Plane out = sieveOnePlane(plane, shape.columns, shape.rows, run, host.record());
    EXPECT_EQ(host.outstandingBuffers(), 0);
    return out;
}

void expectReference(const Plane& plane, Shape shape, const ReferenceSettings& run) {
    ASSERT_EQ(sieved(plane, shape, run), referenceSieve(plane, shape.columns, shape.rows, run))
        << shape.columns << " x " << shape.rows << " " << describe(run);
}

// Every pixel an extremum: a checkerboard of two values.
Plane checkerboard(Shape shape) {
    Plane plane(static_cast<size_t>(shape.columns) * shape.rows);
    for (int32_t r = 0; r < shape.rows; ++r)
        for (int32_t c = 0; c < shape.columns; ++c) plane[static_cast<size_t>(r) * shape.columns + c] = (r + c) % 2 ? 200 : 30;
    return plane;
}

TEST(SieveCapacity, RowsAndColumnsOfTheLargestSide) {
    for (Shape shape : {Shape{32767, 8}, Shape{8, 32767}}) {
        std::mt19937 random(static_cast<unsigned>(shape.columns));
        const Plane plane = randomPlane(random, shape.columns * shape.rows, 6);
        expectReference(plane, shape, {'l', 'm', 'm', 40, 0});
        expectReference(plane, shape, {'l', 'o', 'm', 2000, 0});
        expectReference(plane, shape, {'b', 'c', 'm', 32767 * 8, 3});
    }
}

// A million extrema: every bright pixel is a one-pixel maximum that sinks to
// the dark value, and the other way round.
TEST(SieveCapacity, CheckerboardWhereEveryPixelIsAnExtremum) {
    const Shape shape{1024, 1024};
    const Plane board = checkerboard(shape);
    EXPECT_EQ(sieved(board, shape, {'l', 'o', 'o', 1, 0}), Plane(board.size(), 30));
    EXPECT_EQ(sieved(board, shape, {'l', 'c', 'c', 1, 0}), Plane(board.size(), 200));
}

TEST(SieveCapacity, ZoneWithMoreThan160000DistinctNeighbours) {
    const Shape shape{811, 811};  // 405 x 405 = 164,025 dots
    const Plane plane = dotsOnBackground(shape.columns, shape.rows);
    const int32_t n = shape.columns * shape.rows;
    // Every dot is a one-pixel maximum and sinks into the background.
    EXPECT_EQ(sieved(plane, shape, {'l', 'o', 'o', 1, 0}), Plane(plane.size(), 100));
    // The background is a minimum; with no area limit it rises through every
    // dot value in turn and ends at the brightest.
    const uint8_t brightest = *std::max_element(plane.begin(), plane.end());
    EXPECT_EQ(sieved(plane, shape, {'l', 'c', 'c', n, 0}), Plane(plane.size(), brightest));
}

}  // namespace
}  // namespace kivo::testing
