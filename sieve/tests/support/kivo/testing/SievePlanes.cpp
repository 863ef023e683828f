/*
 * Runs a packed plane through simplifyImage in a one-plane TestImage and makes the input planes,
 * random or dotted, for such runs.
 */
#include "kivo/testing/SievePlanes.h"

#include <gtest/gtest.h>

#include "kivo/sieve/Sieve.h"
#include "kivo/testing/TestImage.h"

namespace kivo::testing {

Plane sieveOnePlane(const Plane& plane, int32_t columns, int32_t rows, const ReferenceSettings& run,
                    const FilterRecord* record) {
    TestImage image(rows, columns, 1);
    image.setPlane(0, plane);
    // The map points into image, which is passed as both map arguments and read back afterwards.
    PixelMap map = image.map(kModeGreyScale);
    EXPECT_EQ(sieve::simplifyImage(map, map, run, RunHost{record}), 0);
    return image.plane(0);
}

std::string describe(const ReferenceSettings& run) {
    // A kind of 0 is shown as '0', since a null character would end up in the message.
    return std::string("mode ") + char(run.mode) + " kind " + char(run.kind ? run.kind : '0') + " smallKind " +
           char(run.smallKind ? run.smallKind : '0') + " area " + std::to_string(run.area) + " small " +
           std::to_string(run.smallArea);
}

Plane randomPlane(std::mt19937& random, int32_t n, int levels) {
    Plane plane(n);
    std::uniform_int_distribution<int> level(0, levels - 1);
    // Four levels give 0, 85, 170 and 255. Below 256, levels must be at least 2 for the division.
    for (auto& v : plane) v = static_cast<uint8_t>(levels >= 256 ? level(random) : level(random) * (255 / (levels - 1)));
    return plane;
}

Plane dotsOnBackground(int32_t columns, int32_t rows) {
    Plane plane(static_cast<size_t>(columns) * rows, 100);
    for (int32_t r = 1; r < rows; r += 2)
        for (int32_t c = 1; c < columns; c += 2)
            plane[static_cast<size_t>(r) * columns + c] = static_cast<uint8_t>(150 + (r * 7 + c) % 100);
    return plane;
}

}  // namespace kivo::testing
