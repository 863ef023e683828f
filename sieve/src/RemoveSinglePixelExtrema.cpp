// Single-pixel pre-pass: flattens every pixel that is a strict maximum (or
// minimum) of its 4-neighbourhood onto its nearest neighbour value, before the
// zones are built. Runs in place in index order, so each test sees the pixels
// to the left and above already updated.
#include <algorithm>

#include "kivo/sieve/Sieve.h"

namespace kivo::sieve {

namespace {

struct Flattener {
    bool lowerMaxima;
    bool raiseMinima;

    void apply(uint8_t& pixel, uint8_t smallest, uint8_t largest) const {
        if (pixel > largest) {
            if (lowerMaxima) pixel = largest;
        } else if (pixel < smallest) {
            if (raiseMinima) pixel = smallest;
        }
    }
};

// A pixel on the plane's border: only the neighbours that exist.
void flattenBorderPixel(const PackedPlane<uint8_t>& plane, int32_t row, int32_t column, const Flattener& flatten) {
    const int32_t columns = plane.columns, rows = plane.rows;
    uint8_t* pixel = &plane.at(row, column);
    int smallest = 256, largest = -1;
    auto consider = [&](uint8_t value) {
        smallest = std::min<int>(smallest, value);
        largest = std::max<int>(largest, value);
    };
    if (column > 0) consider(pixel[-1]);
    if (column + 1 < columns) consider(pixel[1]);
    if (row > 0) consider(pixel[-columns]);
    if (row + 1 < rows) consider(pixel[columns]);
    if (largest < 0) return;  // no neighbour at all
    flatten.apply(*pixel, static_cast<uint8_t>(smallest), static_cast<uint8_t>(largest));
}

}  // namespace

void removeSinglePixelExtrema(uint8_t* plane, uint8_t kind, int32_t columns, int32_t rows) {
    const Flattener flatten{removesLight(kind), removesDark(kind)};
    const PackedPlane<uint8_t> samples{plane, columns, rows};
    for (int32_t row = 0; row < rows; ++row) {
        const bool interiorRow = row > 0 && row + 1 < rows;
        if (!interiorRow || columns < 3) {
            for (int32_t column = 0; column < columns; ++column)
                flattenBorderPixel(samples, row, column, flatten);
            continue;
        }
        flattenBorderPixel(samples, row, 0, flatten);
        uint8_t* pixel = samples.row(row) + 1;
        for (int32_t column = 1; column + 1 < columns; ++column, ++pixel) {
            const uint8_t left = pixel[-1], right = pixel[1], up = pixel[-columns], down = pixel[columns];
            const uint8_t smallest = std::min(std::min(left, right), std::min(up, down));
            const uint8_t largest = std::max(std::max(left, right), std::max(up, down));
            flatten.apply(*pixel, smallest, largest);
        }
        flattenBorderPixel(samples, row, columns - 1, flatten);
    }
}

}  // namespace kivo::sieve
