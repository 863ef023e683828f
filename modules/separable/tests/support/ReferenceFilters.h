// The spread, blur and sharpen passes written plainly, sample by sample
// with clamped byte offsets: the oracles that the fast passes of the
// modules are checked against, byte for byte.
#pragma once

#include <cstdint>

#include "kivo/testing/TestImage.h"

namespace kivo::testing {

// floor(sum) when its fraction is below one half, else ceil(sum): the blur's
// rounding.
uint8_t roundedHalfUp(double sum);
// One blur pass with kernel n.
void referenceBlurPass(TestImage& image, int32_t n, bool alongRows);
// One sharpen pass with kernel n.
void referenceSharpenPass(TestImage& image, int32_t n, bool alongRows, int32_t contrast, int32_t threshold);
// One spread pass over a window of n.
void referenceSpreadPass(TestImage& image, int32_t n, bool alongRows, bool maximum);

}  // namespace kivo::testing
