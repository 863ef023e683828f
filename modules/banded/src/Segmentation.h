// The segmentation of Simplifier Three: every pixel gets a coarse brightness
// value, and pixels of equal value that touch (4-connected) form a region.
//
// Planes here are column-major, index = column × rows + row, so that regions
// are numbered in the order a column-by-column scan meets them.
#pragma once

#include <array>
#include <cstdint>

namespace kivo::banded {

// The brightness of the most simplified rendering of each colour plane:
// planes[0], [1], [2] are red, green and blue (one plane given three times
// for a grey image), packed row after row. The value of a pixel is
// trunc((1 − (t + 0.5)) × 255) kept to its low eight bits, t the pixel's
// luminance in 0 … 1, then shifted right by sensitivity bits (a shift of
// eight or more leaves 0).
void segmentationValues(const std::array<const uint8_t*, 3>& planes, int32_t rows, int32_t columns,
                        uint8_t sensitivity, uint8_t* segment);

// Labels the 4-connected regions of equal value: roots[i] is the first pixel
// of i's region in column-major order.
void labelRegions(const uint8_t* segment, int32_t rows, int32_t columns, int32_t* roots);

}  // namespace kivo::banded
