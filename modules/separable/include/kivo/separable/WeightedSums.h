// Weighted sums of the tap lines of a pass with the weights of a blur kernel:
// the sum Σ_k b_k × w_k that the blurs round and
// the sharpen compares with the centre byte.
//
// The double sum is exact. A byte times a float weight has at most 8 + 24
// significant bits, and every weight (≥ 0.001 > 2^-10) is a whole multiple of
// 2^-33, so each partial sum (below 256) is a multiple of 2^-33 with at most
// 41 bits: a double holds it exactly in any order of summation.
//
// The fast form is the same sum in thousandths. T = Σ_k b_k × t_k is an exact
// integer (≤ 255 000), and the double sum is T / 1000 + e, where
// |e| ≤ kernel.thousandthsSlack < 1e-5. A result that changes only when the
// sum crosses a boundary on the thousandths grid (an integer or a half) is
// therefore decided by T alone, unless T lies on the boundary itself; callers
// check that from T and settle it there (exactSum, belowHalf).
#pragma once

#include <cstdint>

#include "kivo/separable/BlurKernelTable.h"

namespace kivo {

// Σ_k taps[k][i] × w_k in double precision, exactly.
double exactSum(const uint8_t* const* taps, const BlurKernel& kernel, int32_t i);

// For a sum whose thousandths T lie on a half (T + 500 a multiple of 1000):
// whether the exact sum lies below that half. 1000 × exactSum = T +
// Σ_k b_k × excess_k / 2^30, so the integer sum's sign decides.
bool belowHalf(const uint8_t* const* taps, const BlurKernel& kernel, int32_t i);

// The most sums one thousandthSums call computes.
inline constexpr int32_t kSumBlock = 512;

// sums[j] = Σ_k taps[k][first + j] × t_k for j < count ≤ kSumBlock.
void thousandthSums(const uint8_t* const* taps, const BlurKernel& kernel, int32_t first, int32_t count,
                    int32_t* sums);

// Whether the processor runs the 256-bit integer vector forms, and the
// 512-bit ones.
bool hasAvx2();
bool hasAvx512();

// The same without the vector instructions, whatever the processor offers.
void thousandthSumsPortable(const uint8_t* const* taps, const BlurKernel& kernel, int32_t first, int32_t count,
                            int32_t* sums);

}  // namespace kivo
