// Kinds 'o' and 'c' beside the area opening and closing, computed by brute
// force through threshold decomposition: where they agree and where the
// sieve goes further (a removed extremum whose union is an extremum of the
// other sense is removed too, see README.md).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "SieveTestSupport.h"

namespace kivo::testing {
namespace {

// The area opening by threshold decomposition: pixel p gets the highest level
// h at which its 4-connected component of {f ≥ h} has more than `area`
// pixels (the whole plane always counts). The closing is the opening of the
// negated plane.
Plane bruteAreaFilter(const Plane& plane, int32_t columns, int32_t rows, int32_t area, bool opening) {
    const int32_t n = columns * rows;
    Plane g(plane), out(static_cast<size_t>(n), 0);
    if (!opening)
        for (uint8_t& v : g) v = static_cast<uint8_t>(255 - v);
    bool present[256] = {};
    for (uint8_t v : g) present[v] = true;
    for (int h = 0; h < 256; ++h) {  // between two levels present, {f ≥ h} is the set of the upper one
        if (!present[h]) continue;
        std::vector<int32_t> label(static_cast<size_t>(n), -1);
        for (int32_t seed = 0; seed < n; ++seed) {
            if (g[seed] < h || label[seed] >= 0) continue;
            std::vector<int32_t> component{seed};
            label[seed] = seed;
            for (size_t k = 0; k < component.size(); ++k) {
                const int32_t p = component[k], r = p / columns, c = p % columns;
                for (int32_t q : {c > 0 ? p - 1 : -1, c + 1 < columns ? p + 1 : -1, r > 0 ? p - columns : -1,
                                  r + 1 < rows ? p + columns : -1})
                    if (q >= 0 && g[q] >= h && label[q] < 0) {
                        label[q] = seed;
                        component.push_back(q);
                    }
            }
            const int32_t size = static_cast<int32_t>(component.size());
            if (size > area || size == n)
                for (int32_t p : component) out[p] = static_cast<uint8_t>(h);
        }
    }
    if (!opening)
        for (uint8_t& v : out) v = static_cast<uint8_t>(255 - v);
    return out;
}

struct AreaFilterCase {
    const char* name;
    uint8_t kind;
    int32_t area;
    std::vector<std::vector<int>> rows;
    // Where the sieve differs from the opening ('o') or closing ('c'):
    // '.' the same, '+' the sieve above it, '-' below it.
    std::vector<std::string> differences;
};

// A bright dot in a dark hole of 9 pixels, on a bright plane.
const std::vector<std::vector<int>> kDotInHole = {{200, 200, 200, 200, 200},
                                                  {200, 50, 50, 50, 200},
                                                  {200, 50, 200, 50, 200},
                                                  {200, 50, 50, 50, 200},
                                                  {200, 200, 200, 200, 200}};

const AreaFilterCase kCases[] = {
    {"nested bright peaks on a ramp are the opening",
     'o', 4,
     {{10, 20, 30, 40, 50, 60},
      {20, 90, 95, 40, 60, 70},
      {30, 97, 90, 50, 99, 80},
      {40, 50, 60, 70, 80, 90}},
     {"......", "......", "......", "......"}},
    {"nested dark pits in a valley are the closing",
     'c', 4,
     {{90, 80, 70, 60, 50, 40},
      {80, 10, 5, 60, 40, 30},
      {70, 3, 10, 50, 1, 20},
      {60, 50, 40, 30, 20, 10}},
     {"......", "......", "......", "......"}},
    {"a bright dot in a dark hole smaller than the area: the opening keeps the hole",
     'o', 9,
     kDotInHole,
     {".....", ".+++.", ".+++.", ".+++.", "....."}},
    {"the same hole larger than the area: both keep it",
     'o', 8,
     kDotInHole,
     {".....", ".....", ".....", ".....", "....."}},
    {"a dark dot on a bright island: the closing keeps the island",
     'c', 9,
     {{20, 20, 20, 20, 20},
      {20, 180, 180, 180, 20},
      {20, 180, 20, 180, 20},
      {20, 180, 180, 180, 20},
      {20, 20, 20, 20, 20}},
     {".....", ".---.", ".---.", ".---.", "....."}},
    {"a bright dot on a plateau that has a lower neighbour: the opening",
     'o', 9,
     {{10, 10, 10, 10, 10},
      {10, 60, 60, 60, 10},
      {10, 60, 200, 60, 10},
      {10, 60, 60, 60, 10},
      {10, 10, 10, 10, 5}},
     {".....", ".....", ".....", ".....", "....."}},
};

TEST(SieveAreaOpening, KindsLightAndDarkBesideTheAreaOpeningAndClosing) {
    for (const AreaFilterCase& c : kCases) {
        const int32_t rows = static_cast<int32_t>(c.rows.size()), columns = static_cast<int32_t>(c.rows[0].size());
        Plane plane;
        for (const auto& row : c.rows) plane.insert(plane.end(), row.begin(), row.end());
        const Plane sieved = sieveOnePlane(plane, columns, rows, SieveCase{'l', c.kind, 'm', c.area, 0});
        const Plane filtered = bruteAreaFilter(plane, columns, rows, c.area, c.kind == 'o');
        std::vector<std::string> differences(static_cast<size_t>(rows), std::string(static_cast<size_t>(columns), '.'));
        for (int32_t p = 0; p < columns * rows; ++p)
            if (sieved[p] != filtered[p]) differences[p / columns][p % columns] = sieved[p] > filtered[p] ? '+' : '-';
        EXPECT_EQ(differences, c.differences) << c.name;
    }
}

// On random planes of few and of many levels: kind 'o' is the area opening
// exactly when it lowers pixels only, and otherwise lies above it wherever
// it differs; kind 'c' the same with the closing, mirrored.
TEST(SieveAreaOpening, TheSieveIsTheOpeningExactlyWhereItNeverRaisesAPixel) {
    std::mt19937 random(20260601);
    int agreed[2] = {}, departed[2] = {};
    for (int trial = 0; trial < 3000; ++trial) {
        const int32_t columns = 1 + random() % 8, rows = 1 + random() % 8;
        const int levels = std::array<int, 5>{2, 3, 4, 6, 256}[random() % 5];
        const Plane plane = randomPlane(random, columns * rows, levels);
        const int32_t area = 1 + random() % 16;
        for (bool light : {true, false}) {
            const Plane sieved = sieveOnePlane(plane, columns, rows, SieveCase{'l', light ? uint8_t('o') : uint8_t('c'), 'm', area, 0});
            const Plane filtered = bruteAreaFilter(plane, columns, rows, area, light);
            bool wrongWay = false, beyond = true;
            for (size_t p = 0; p < plane.size(); ++p) {
                wrongWay |= light ? sieved[p] > plane[p] : sieved[p] < plane[p];
                beyond &= light ? sieved[p] >= filtered[p] : sieved[p] <= filtered[p];
            }
            ASSERT_EQ(sieved == filtered, !wrongWay) << "trial " << trial << " light " << light;
            ASSERT_TRUE(beyond) << "trial " << trial << " light " << light;
            ++(wrongWay ? departed : agreed)[light];
        }
    }
    // Both outcomes are common on planes of few levels.
    for (int light : {0, 1}) {
        EXPECT_GT(agreed[light], 1000);
        EXPECT_GT(departed[light], 100);
    }
}

}  // namespace
}  // namespace kivo::testing
