#include "Segmentation.h"

#include <algorithm>
#include <cstddef>

#include "kivo/framework/PlaneViews.h"
#include "kivo/framework/Workers.h"

namespace kivo::banded {

namespace {

// The luminance weights of the sRGB primaries, divided by 255.
constexpr double kBlueWeight = 0.0002830156862745098;
constexpr double kGreenWeight = 0.002804549019607843;
constexpr double kRedWeight = 0.0008340039215686274;
constexpr int kByteBits = 8;

// The root of i's region so far, halving the path on the way.
int32_t findRoot(int32_t* roots, int32_t i) {
    while (roots[i] != i) {
        roots[i] = roots[roots[i]];
        i = roots[i];
    }
    return i;
}

// Joins two regions under the smaller root, the first in scan order.
void join(int32_t* roots, int32_t a, int32_t b) {
    a = findRoot(roots, a), b = findRoot(roots, b);
    if (a != b) roots[std::max(a, b)] = std::min(a, b);
}

}  // namespace

void segmentationValues(const std::array<const uint8_t*, 3>& planes, int32_t rows, int32_t columns,
                        uint8_t sensitivity, uint8_t* segment) {
    const PackedPlane<const uint8_t> red{planes[0], columns, rows}, green{planes[1], columns, rows},
        blue{planes[2], columns, rows};
    const PackedPlane<uint8_t> out{segment, rows, columns};  // column-major: row c is column c
    // Three planes read and one written, through double arithmetic: as much work as a few times those bytes.
    forEachRowBand(rows, static_cast<size_t>(columns) * 16, [&](int32_t first, int32_t end) {
        for (int32_t r = first; r < end; ++r) {
            const uint8_t *redRow = red.row(r), *greenRow = green.row(r), *blueRow = blue.row(r);
            for (int32_t c = 0; c < columns; ++c) {
                const double t = blueRow[c] * kBlueWeight + greenRow[c] * kGreenWeight + redRow[c] * kRedWeight;
                const uint8_t value = static_cast<uint8_t>(static_cast<int32_t>((1 - (t + 0.5)) * 255));
                out.at(c, r) = sensitivity < kByteBits ? static_cast<uint8_t>(value >> sensitivity) : 0;
            }
        }
    });
}

// One scan joins each pixel with its equal neighbours above and to the left
// (the previous row of its column, the same row of the previous column); every
// root is smaller than the pixels it holds, so a second scan in the same
// order flattens each pixel's chain to its region's first pixel.
void labelRegions(const uint8_t* segment, int32_t rows, int32_t columns, int32_t* roots) {
    const int32_t n = rows * columns;
    for (int32_t i = 0; i < n; ++i) {
        roots[i] = i;
        if (i % rows != 0 && segment[i - 1] == segment[i]) join(roots, i, i - 1);
        if (i >= rows && segment[i - rows] == segment[i]) join(roots, i, i - rows);
    }
    for (int32_t i = 0; i < n; ++i) roots[i] = roots[roots[i]];
}

}  // namespace kivo::banded
