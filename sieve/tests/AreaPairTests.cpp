// The tone sliders' logarithmic mapping and the ordering of the two areas.
#include <gtest/gtest.h>

#include "kivo/sieve/AreaPair.h"

namespace kivo::sieve {
namespace {

constexpr int32_t kMin = kToneSliderMinimum, kMax = kToneSliderMaximum;

TEST(AreaPair, PositionToArea) {
    struct Case {
        int32_t position, rangeMinimum, rangeMaximum, maxArea, area;
    };
    for (const Case& c : {Case{0, kMin, kMax, 10000, 0}, Case{1, kMin, kMax, 10000, 1}, Case{50, kMin, kMax, 10000, 100},
                          Case{100, kMin, kMax, 640 * 480, 640 * 480}, Case{75, kMin, kMax, 10000, 1000},
                          Case{5, 3, 3, 10000, 0},  // an empty range
                          Case{1, 0, 1, 10000, 10000}})
        EXPECT_EQ(positionToArea(c.position, c.rangeMinimum, c.rangeMaximum, c.maxArea), c.area)
            << c.position << " of " << c.rangeMinimum << " … " << c.rangeMaximum;
}

TEST(AreaPair, AreaToPosition) {
    struct Case {
        int32_t value, current, maxArea, position;
    };
    for (const Case& c : {Case{0, 0, 10000, 0}, Case{1, 0, 10000, 0}, Case{100, 0, 10000, 50},
                          Case{10000, 0, 10000, 100}, Case{99, 0, 10000, 49},
                          Case{1000, 0, 10000, 74},     // ln 1000 × 100 / ln 10000 falls just short of 75
                          Case{20000, 100, 10000, 50},  // above maxArea: the stored value's position
                          Case{-5, 1000, 10000, 74},    // below 0 likewise
                          Case{-5, -7, 10000, 0},       // and a stored value below 0 stands at 0
                          Case{1, 0, 1, 0}, Case{0, 0, 0, 0}})
        EXPECT_EQ(areaToPosition(c.value, c.current, kMin, kMax, c.maxArea), c.position)
            << c.value << " (stored " << c.current << ") of " << c.maxArea;
}

// The small area never rises above the large one, whichever is set.
TEST(AreaPair, StoredAreaKeepsTheSmallAreaAtOrBelowTheLarge) {
    struct Case {
        int32_t value;
        AreaBinding binding;
        int32_t area, smallArea, stored;
    };
    for (const Case& c : {Case{500, kLargeAreaBinding, 1000, 100, 500}, Case{100, kLargeAreaBinding, 1000, 100, 100},
                          Case{50, kLargeAreaBinding, 1000, 100, 100}, Case{0, kLargeAreaBinding, 1000, 0, 0},
                          Case{50, kSmallAreaBinding, 1000, 100, 50}, Case{1000, kSmallAreaBinding, 1000, 100, 1000},
                          Case{5000, kSmallAreaBinding, 1000, 100, 1000}, Case{0, kSmallAreaBinding, 1000, 100, 0}})
        EXPECT_EQ(storedArea(c.value, c.binding, c.area, c.smallArea), c.stored)
            << c.value << " into binding " << c.binding;
}

}  // namespace
}  // namespace kivo::sieve
