// The separable blur: a pass along rows, then one along columns,
// each a weighted sum of the taps of a kernel from blurKernelTable with the
// edge pixels repeated, rounded half up.
#pragma once

#include <cstdint>
#include <vector>

#include "kivo/separable/BlurKernelTable.h"
#include "kivo/separable/LinePass.h"

namespace kivo {

// line[i] = Σ_k taps[k][i] × w_k rounded: floor when its fraction is below
// one half, else ceil; for i < count.
void blurLine(const uint8_t* const* taps, const BlurKernel& kernel, int32_t count, uint8_t* line);
// The same without the vector instructions, whatever the processor offers.
void blurLinePortable(const uint8_t* const* taps, const BlurKernel& kernel, int32_t count, uint8_t* line);

// Every form of blurLine the processor runs, widest first (the one blurLine
// runs) and the portable one last: each gives the same bytes.
using BlurLineForm = void (*)(const uint8_t* const* taps, const BlurKernel& kernel, int32_t count, uint8_t* line);
std::vector<BlurLineForm> blurLineForms();

// One pass of kernel n (a length in the table) over the colour planes of
// source into destination (a line pass, in place).
// 0, -30101 for an image mode without colour planes, or the work memory's
// allocation error.
int16_t blurRows(const FilterRecord* record, const PixelMap& source, const PixelMap& destination, int32_t n);
int16_t blurColumns(const FilterRecord* record, const PixelMap& source, const PixelMap& destination, int32_t n);

// The row pass of kernelLength(rowRadius), then the column pass
// of kernelLength(columnRadius), each only when its length is above 1, the
// column pass blurring the row pass's result. With both, each row is blurred
// along the row into a ring of lines that stays in cache and from there
// along the columns, in one walk over the image with one block of work
// memory: the bytes of the two passes one after the other. A length below 1
// (radius −4 or less, from a settings text) selects no kernel and runs no
// pass, as radius 0 does. Answers 0 or -30101, or at once, the image
// unchanged, the error of work memory that could not be allocated.
int16_t blurImage(const FilterRecord* record, const PixelMap& source, const PixelMap& destination,
                  int32_t rowRadius, int32_t columnRadius);

}  // namespace kivo
