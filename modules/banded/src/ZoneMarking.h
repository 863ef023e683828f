// The three zones of Simplifier Three: a region belongs to the inner zone
// when any of its pixels lies inside the inner box, else to the middle zone
// when any lies inside the middle box, else to the outer zone.
#pragma once

#include <cstdint>

namespace kivo::banded {

// Each zone is rendered at the level of the same number.
enum Zone : uint8_t { kInnerZone = 0, kMiddleZone = 1, kOuterZone = 2 };

// The pixels strictly inside: low < column < high and low < row < high.
struct Box {
    int32_t columnLow, columnHigh, rowLow, rowHigh;
    bool contains(int32_t row, int32_t column) const {
        return columnLow < column && column < columnHigh && rowLow < row && row < rowHigh;
    }
};

struct ZoneBoxes {
    Box inner, middle;
};

// The boxes of a filter area of width × height, in the coordinates of a
// buffer at `scale` buffer pixels per image pixel whose first row and
// column are top and left (0, 0 and scale 1 for the final image).
ZoneBoxes zoneBoxes(int32_t width, int32_t height, double scale, int32_t top, int32_t left);

// zones[i] (column-major, as roots) = the zone of i's region.
void markZones(const int32_t* roots, int32_t rows, int32_t columns, const ZoneBoxes& boxes, uint8_t* zones);

}  // namespace kivo::banded
