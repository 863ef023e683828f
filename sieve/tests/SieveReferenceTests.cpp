// The fast core equals the plain reference sieve byte for byte: random small
// planes over every mode and kind, structured planes that exercise the
// 256-targets limit and the boundary order of joined zones, and planes larger
// than the fixed capacities of the first design (n / 4 + 1 list entries,
// 10000-entry neighbour buckets, a 4095-row packed position).
#include <gtest/gtest.h>

#include <random>

#include "SieveTestSupport.h"

namespace kivo::testing {
namespace {

void expectSame(const Plane& plane, int32_t columns, int32_t rows, const SieveCase& run, TestHost* host = nullptr) {
    ASSERT_EQ(sieveOnePlane(plane, columns, rows, run, host ? host->record() : nullptr),
              referenceSieve(plane, columns, rows, run))
        << columns << "x" << rows << " " << describe(run);
}

TEST(SieveReference, RandomSmallPlanesEveryModeAndKind) {
    std::mt19937 random(20240601);
    const uint8_t kinds[] = {'m', 'o', 'c', 'M', 'N', 0};
    const uint8_t modes[] = {'l', 's', 'b'};
    const int32_t areas[] = {0, 1, 2, 3, 5, 9, 20, 1000};
    TestHost host;  // host buffers, which are not zero-filled
    for (int trial = 0; trial < 1500; ++trial) {
        const int32_t columns = 1 + random() % 12, rows = 1 + random() % 12;
        const int levels = std::array<int, 5>{2, 3, 4, 6, 256}[random() % 5];
        const Plane plane = randomPlane(random, columns * rows, levels);
        SieveCase run;
        run.mode = modes[random() % 3];
        run.kind = kinds[random() % 6];
        run.smallKind = kinds[random() % 6];
        run.area = areas[random() % 8];
        run.smallArea = areas[random() % 4];
        expectSame(plane, columns, rows, run, trial % 2 ? &host : nullptr);
        if (HasFatalFailure()) return;
    }
}

TEST(SieveReference, LargerRandomPlanesWithLargeAreas) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 40; ++trial) {
        const int32_t columns = 20 + random() % 90, rows = 20 + random() % 90;
        const Plane plane = randomPlane(random, columns * rows, trial % 3 == 0 ? 256 : 3 + trial % 5);
        for (uint8_t kind : {'m', 'o', 'c', 'M'}) {
            expectSame(plane, columns, rows, SieveCase{'l', kind, 'm', 200 + trial * 50, 0});
            expectSame(plane, columns, rows, SieveCase{'s', kind, kind, 100000, 3});
            if (HasFatalFailure()) return;
        }
    }
}

// The building blocks up to the first merge: a plane's zones, built and
// classified with every extremum listed, single-pixel zones too.
struct ClassifiedZones {
    std::vector<uint8_t> storage;
    sieve::ZonePlane zones;
    sieve::ExtremumList minima, maxima;
    sieve::NeighbourSet neighbours;

    ClassifiedZones(const Plane& plane, int32_t columns, int32_t rows)
        : storage(plane.size() * sieve::ZonePlane::kBytesPerPixel), zones(storage.data(), columns, rows) {
        EXPECT_EQ(minima.allocate(nullptr, 16, columns * rows), 0);
        EXPECT_EQ(maxima.allocate(nullptr, 16, columns * rows), 0);
        sieve::buildZones(zones, plane.data());
        EXPECT_EQ(sieve::classifyZones(zones, minima, maxima, false), 0);
    }
    ~ClassifiedZones() {
        minima.release();
        maxima.release();
    }
};

// A dark line along the bottom whose 300 upper neighbours of value 60 are
// separate zones (teeth between the teeth of a bright comb): as a minimum it
// merges with the first 256 of them in boundary order, the rest wait.
TEST(SieveReference, AtMost256TargetsPerMerge) {
    const int32_t columns = 600, rows = 6;
    Plane plane(columns * rows, 200);
    for (int32_t c = 0; c < columns; ++c) {
        plane[(rows - 1) * columns + c] = 50;
        if (c % 2 == 0)
            for (int32_t r = 1; r < rows - 1; ++r) plane[r * columns + c] = 60;
    }
    for (int32_t area : {599, 600, 601, 2000, 3000, 4000})
        for (uint8_t kind : {'m', 'c', 'N'}) expectSame(plane, columns, rows, SieveCase{'l', kind, 'm', area, 0});
    // Through the building blocks: the merge joins exactly 256 teeth.
    ClassifiedZones built(plane, columns, rows);
    sieve::ZonePlane& zones = built.zones;
    sieve::NeighbourSet& neighbours = built.neighbours;
    const int32_t line = (rows - 1) * columns;
    ASSERT_EQ(built.minima.count, 1);
    EXPECT_EQ(sieve::mergeZone(zones, line, neighbours), 600 + 256 * 4);
    int joined = 0;
    for (int32_t c = 0; c < columns; c += 2) joined += zones.findRoot(columns + c) == zones.findRoot(line);
    EXPECT_EQ(joined, 256);
}

// A merge at the limit of 256 targets leaves equal zones beside the union,
// and the union's boundary list starts with a higher and a lower neighbour:
// its scan must not stop there, it still joins the equal zones further on.
TEST(SieveReference, EqualNeighboursLeftAtTheLimitJoinLater) {
    const int32_t columns = 800, rows = 12;
    Plane plane(columns * rows, 200);  // a comb
    for (int32_t c = 0; c < columns; ++c) {
        plane[c] = plane[columns + c] = 10;       // a dark band above
        plane[(rows - 1) * columns + c] = 50;     // a dark line below, a minimum
        for (int32_t r = 2; r < rows - 1; ++r)    // a wide tooth, then 350 narrow ones
            if (c < 100 || (c % 2 == 1 && r > 2)) plane[r * columns + c] = 60;
    }
    for (int32_t area : {800, 4000, 10000})
        for (uint8_t kind : {'m', 'c'}) expectSame(plane, columns, rows, SieveCase{'l', kind, 'm', area, 0});

    ClassifiedZones built(plane, columns, rows);
    sieve::ZonePlane& zones = built.zones;
    sieve::NeighbourSet& neighbours = built.neighbours;
    const int32_t line = (rows - 1) * columns, lastTooth = 3 * columns + columns - 1;
    EXPECT_FALSE(zones.mayTouchEqual(line));
    EXPECT_FALSE(zones.mayTouchEqual(lastTooth));
    // The wide tooth and the first 255 narrow ones; the wide tooth becomes the root.
    ASSERT_EQ(sieve::mergeZone(zones, line, neighbours), 800 + 900 + 255 * 8);
    // The union and the teeth it left behind are marked as touching their own value.
    EXPECT_TRUE(zones.mayTouchEqual(zones.findRoot(line)));
    EXPECT_TRUE(zones.mayTouchEqual(zones.findRoot(lastTooth)));
    EXPECT_FALSE(zones.mayTouchEqual(zones.findRoot(0)));  // the band
    // Its list meets the band and the comb first, then the 95 teeth left.
    EXPECT_EQ(sieve::mergeZone(zones, zones.findRoot(line), neighbours), 800 + 900 + 350 * 8);
}

// A slope with noise, like a photograph's texture: large extrema grow through
// many merges, each reading the neighbours its earlier merges gathered, in
// the order its boundary meets them.
TEST(SieveReference, NoisySlopeWithLargeAreas) {
    const int32_t columns = 160, rows = 120;
    std::mt19937 random(23);
    Plane plane(columns * rows);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c)
            plane[r * columns + c] = static_cast<uint8_t>(80 + (r + c) / 4 + static_cast<int>(random() % 7) - 3);
    for (int32_t area : {30, 2000, columns * rows / 2})
        for (uint8_t kind : {'o', 'c', 'm'}) expectSame(plane, columns, rows, SieveCase{'l', kind, 'm', area, 0});
}

// Dots on a grid: the background has tens of thousands of distinct neighbours
// (beyond 10000-entry buckets) and each dot is a one-pixel extremum.
TEST(SieveReference, ZoneWithVeryManyNeighbours) {
    const int32_t columns = 221, rows = 221;
    const Plane plane = dotsOnBackground(columns, rows);
    for (uint8_t kind : {'c', 'm', 'M'}) expectSame(plane, columns, rows, SieveCase{'l', kind, 'm', columns * rows, 0});
}

// Taller than a 4095-row packed position (up to the 32767 pixels a side an
// image can have), and with far more single-pixel extrema than n / 4 (a
// checkerboard without the pre-pass lists every pixel).
TEST(SieveReference, TallCheckerboardBeyondTheFixedCapacities) {
    for (auto [columns, rows] : {std::pair{3, 5000}, std::pair{2, 4097}, std::pair{1, 32767}, std::pair{32767, 1}}) {
        Plane plane(columns * rows);
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c) plane[r * columns + c] = (r + c) % 2 ? 200 : 20 + (r * 13) % 7;
        const bool line = columns == 1 || rows == 1;
        for (uint8_t kind : {'m', 'o', 'c'}) {
            expectSame(plane, columns, rows, SieveCase{'l', kind, 'm', 50, 0});
            if (!line) expectSame(plane, columns, rows, SieveCase{'b', kind, kind, 500, 1});
        }
    }
}

}  // namespace
}  // namespace kivo::testing
