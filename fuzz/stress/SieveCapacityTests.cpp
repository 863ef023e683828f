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
#include <vector>

#include "kivo/sieve/Sieve.h"
#include "kivo/testing/ReferenceSieve.h"
#include "kivo/testing/TestHost.h"
#include "kivo/testing/TestImage.h"

namespace kivo::testing {
namespace {

using Plane = std::vector<uint8_t>;

struct Shape {
    int32_t columns, rows;
};

Plane sieved(const Plane& plane, Shape shape, const ReferenceSettings& run) {
    TestHost host;
    TestImage image(shape.rows, shape.columns, 1);
    image.setPlane(0, plane);
    PixelMap map = image.map(kModeGreyScale);
    EXPECT_EQ(sieve::simplifyImage(map, map, host.record(), false, false, run.mode, run.kind, run.smallKind, run.area,
                                   run.smallArea),
              0);
    EXPECT_EQ(host.outstandingBuffers(), 0);
    return image.plane(0);
}

void expectReference(const Plane& plane, Shape shape, const ReferenceSettings& run) {
    ASSERT_EQ(sieved(plane, shape, run), referenceSieve(plane, shape.columns, shape.rows, run))
        << shape.columns << " x " << shape.rows << " mode " << run.mode << " kind " << run.kind << " area "
        << run.area << " small area " << run.smallArea;
}

Plane randomPlane(Shape shape, int levels, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> level(0, levels - 1);
    Plane plane(static_cast<size_t>(shape.columns) * shape.rows);
    for (uint8_t& v : plane) v = static_cast<uint8_t>(level(random) * (255 / (levels - 1)));
    return plane;
}

// Every pixel an extremum: a checkerboard of two values.
Plane checkerboard(Shape shape) {
    Plane plane(static_cast<size_t>(shape.columns) * shape.rows);
    for (int32_t r = 0; r < shape.rows; ++r)
        for (int32_t c = 0; c < shape.columns; ++c) plane[static_cast<size_t>(r) * shape.columns + c] = (r + c) % 2 ? 200 : 30;
    return plane;
}

// One background zone around a dot at every other pixel of every other row:
// each dot is a zone of its own, so the background has one neighbour per dot.
Plane dotsOnBackground(Shape shape) {
    Plane plane(static_cast<size_t>(shape.columns) * shape.rows, 100);
    for (int32_t r = 1; r < shape.rows; r += 2)
        for (int32_t c = 1; c < shape.columns; c += 2)
            plane[static_cast<size_t>(r) * shape.columns + c] = static_cast<uint8_t>(150 + (r * 7 + c) % 100);
    return plane;
}

TEST(SieveCapacity, RowsAndColumnsOfTheLargestSide) {
    for (Shape shape : {Shape{32767, 8}, Shape{8, 32767}}) {
        const Plane plane = randomPlane(shape, 6, static_cast<unsigned>(shape.columns));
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
    const Plane plane = dotsOnBackground(shape);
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
