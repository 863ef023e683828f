#include "BandMarking.h"

#include <cstddef>

#include "kivo/framework/PlaneViews.h"

namespace kivo::banded {

namespace {

int32_t scaled(double scale, double length, int32_t offset) { return static_cast<int32_t>(scale * length) - offset; }

}  // namespace

// The inner box is the centre tenth of the width and the band from 0.4 to
// 0.7 of the height (a subject sits above the middle); the middle box spans
// from 0.3 to 0.7 of the width and from 0.2 to 0.85 of the height.
BandBoxes bandBoxes(int32_t width, int32_t height, double scale, int32_t top, int32_t left) {
    const double w = width, h = height;
    BandBoxes boxes;
    boxes.inner = Box{scaled(scale, 0.45 * w, left), scaled(scale, w - (0.45 * w - 1), left),
                      scaled(scale, 0.4 * h, top), scaled(scale, h - (0.3 * h - 1), top)};
    boxes.middle = Box{scaled(scale, 0.3 * w, left), scaled(scale, w - 0.3 * (w - 1), left),
                       scaled(scale, 0.2 * h, top), scaled(scale, h - (0.15 * h - 1), top)};
    return boxes;
}

// The band of a region is kept at its root; the roots come first in scan
// order, so the last scan finds each root's band final before its members.
void markBands(const int32_t* roots, int32_t rows, int32_t columns, const BandBoxes& boxes, uint8_t* bands) {
    const size_t n = static_cast<size_t>(rows) * static_cast<size_t>(columns);
    for (size_t i = 0; i < n; ++i) bands[i] = kOuterBand;
    const PackedPlane<const int32_t> rootOf{roots, rows, columns};  // column-major: row c is column c
    auto markInside = [&](const Box& box, Band band) {
        for (int32_t c = 0; c < columns; ++c)
            for (int32_t r = 0; r < rows; ++r) {
                const int32_t root = rootOf.at(c, r);
                if (box.contains(r, c) && bands[root] == kOuterBand) bands[root] = band;
            }
    };
    markInside(boxes.inner, kInnerBand);
    markInside(boxes.middle, kMiddleBand);
    for (size_t i = 0; i < n; ++i) bands[i] = bands[roots[i]];
}

}  // namespace kivo::banded
