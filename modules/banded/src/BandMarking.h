// The three bands of Simplifier Three: a region belongs to the inner band
// when any of its pixels lies inside the inner box, else to the middle band
// when any lies inside the middle box, else to the outer band.
#pragma once

#include <cstdint>

namespace kivo::banded {

// Each band is rendered at the level of the same number.
enum Band : uint8_t { kInnerBand = 0, kMiddleBand = 1, kOuterBand = 2 };

// The pixels strictly inside: low < column < high and low < row < high.
struct Box {
    int32_t columnLow, columnHigh, rowLow, rowHigh;
    bool contains(int32_t row, int32_t column) const {
        return columnLow < column && column < columnHigh && rowLow < row && row < rowHigh;
    }
};

struct BandBoxes {
    Box inner, middle;
};

// The boxes of a filter area of width × height, in the coordinates of a
// buffer at `scale` buffer pixels per image pixel whose first row and
// column are top and left (0, 0 and scale 1 for the final image).
BandBoxes bandBoxes(int32_t width, int32_t height, double scale, int32_t top, int32_t left);

// bands[i] (column-major, as roots) = the band of i's region.
void markBands(const int32_t* roots, int32_t rows, int32_t columns, const BandBoxes& boxes, uint8_t* bands);

}  // namespace kivo::banded
