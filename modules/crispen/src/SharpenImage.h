// The unsharp mask: every colour byte pushed away from a blurred version of
// itself, new = value + contrast × (value − blurred), unless the difference
// truncates to less than half the threshold. The blur is the bell-shaped
// kernel of the blurs, edge pixels repeated, one direction at a time: a pass
// along columns against the column blur, then a pass along rows, on its
// result, against the row blur.
#pragma once

#include <cstdint>

#include "kivo/framework/Effect.h"
#include "kivo/separable/BlurKernelTable.h"

namespace kivo {

// n = 2 × (radius / 2) + 1 (the division truncating toward zero), at most 51:
// the length grows by 2 for every 2 units of radius.
int32_t sharpenKernelLength(int32_t radius);

// One byte: m = centre (single precision), b = the kernel's weighted sum
// around it (double), d = m − b, and d = 0 where |2 × trunc(d)| < threshold;
// t = m + d × contrast, clamped to 0 … 255, truncated.
uint8_t sharpenedByte(uint8_t centre, double blurred, int32_t contrast, int32_t threshold);

// line[i] = sharpenedByte of tap line h (the centre) against the kernel's sum
// of the tap lines, for i < count.
void sharpenLine(const uint8_t* const* taps, const BlurKernel& kernel, int32_t count, int32_t contrast,
                 int32_t threshold, uint8_t* line);
// The same without the vector instructions, whatever the processor offers.
void sharpenLinePortable(const uint8_t* const* taps, const BlurKernel& kernel, int32_t count, int32_t contrast,
                         int32_t threshold, uint8_t* line);

// One pass of kernel n (a length in the table): 0, -30101, or the work
// memory's allocation error.
int16_t sharpenColumns(const FilterRecord* record, const PixelMap& source, const PixelMap& destination, int32_t n,
                       int32_t contrast, int32_t threshold);
int16_t sharpenRows(const FilterRecord* record, const PixelMap& source, const PixelMap& destination, int32_t n,
                    int32_t contrast, int32_t threshold);

// The column pass, then the row pass over its result, for
// sharpenKernelLength(radius) above 1, in one walk over the image (each row
// sharpened along the columns into a line in cache, and from there along
// the row); nothing for radius 1 or less, negative radii from a settings
// text included. Answers 0 or -30101, or at once, the image unchanged, the
// error of work memory that could not be allocated.
int16_t sharpenImage(const FilterRecord* record, const PixelMap& source, const PixelMap& destination,
                     int32_t radius, int32_t contrast, int32_t threshold);

}  // namespace kivo
