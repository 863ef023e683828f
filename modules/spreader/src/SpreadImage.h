// The spreads: the largest (Spread White) or smallest (Spread Black) value
// of each colour byte's square neighbourhood, as a pass along rows and then
// one along columns over windows of n samples, the edge pixels repeated.
#pragma once

#include <cstdint>

#include "kivo/framework/Effect.h"

namespace kivo {

enum class Extremum { maximum, minimum };

// n = 2 × (radius / 4) + 1 (the division truncating toward zero), at most 51;
// radii below 4 give 1 or less, a window that changes nothing.
int32_t windowSize(int32_t radius);

// One pass of window n along rows or along columns: 0, -30101, or the work
// memory's allocation error. Along rows, whose samples lie a pixel apart,
// extrema of doubling windows run in vector instructions; along columns,
// whole rows are compared at once in a running extremum.
int16_t spreadRows(const FilterRecord* record, const PixelMap& source, const PixelMap& destination, int32_t n,
                   Extremum extremum);
int16_t spreadColumns(const FilterRecord* record, const PixelMap& source, const PixelMap& destination, int32_t n,
                      Extremum extremum);

// The row pass, then the column pass over its result, for windowSize(radius)
// above 1, in one walk over the image (each row's extrema along the row
// feed the running extremum along the columns from a ring of lines in
// cache); nothing for smaller windows, negative radii included. Answers 0 or
// -30101, or at once, the image unchanged, the error of work memory that
// could not be allocated.
int16_t spreadImage(const FilterRecord* record, const PixelMap& source, const PixelMap& destination,
                    int32_t radius, Extremum extremum);

}  // namespace kivo
