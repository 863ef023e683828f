/*
 * Sums the taps of one kernel in three forms: integer thousandths for a run of bytes, an exact
 * double for one byte, and an integer excess sum that settles one byte lying on a half. The bulk
 * form asks the processor once whether it has AVX2 and otherwise takes the portable loop, with
 * equal results. Each portable form adds taps k and n − 1 − k before weighing them, so the kernel
 * must be symmetric and of odd length.
 */
#include "kivo/separable/WeightedSums.h"

namespace kivo {

#if defined(__x86_64__) || defined(__i386__)
void thousandthSumsAvx2(const uint8_t* const* taps, const BlurKernel& kernel, int32_t first, int32_t count,
                        int32_t* sums);
#endif

// Symmetric taps share their weight, and two running sums halve the chain of
// additions: the sum is exact in any order.
double exactSum(const uint8_t* const* taps, const BlurKernel& kernel, int32_t i) {
    const int32_t n = kernel.length, half = (n - 1) / 2;
    double sums[2] = {taps[half][i] * static_cast<double>(kernel.weights[half]), 0.0};
    for (int32_t k = 0; k < half; ++k)
        sums[k & 1] += (taps[k][i] + taps[n - 1 - k][i]) * static_cast<double>(kernel.weights[k]);
    return sums[0] + sums[1];
}

// The answer has meaning only for a byte whose thousandths lie on a half; a zero sum counts as not
// below.
bool belowHalf(const uint8_t* const* taps, const BlurKernel& kernel, int32_t i) {
    const int32_t n = kernel.length, half = (n - 1) / 2;
    // |excess_k| ≤ 2^15 and 51 × 255 × 2^15 < 2^31.
    int32_t sum = taps[half][i] * kernel.excess[half];
    for (int32_t k = 0; k < half; ++k) sum += (taps[k][i] + taps[n - 1 - k][i]) * kernel.excess[k];
    return sum < 0;
}

void thousandthSumsPortable(const uint8_t* const* taps, const BlurKernel& kernel, int32_t first, int32_t count,
                            int32_t* sums) {
    const int32_t n = kernel.length, half = (n - 1) / 2;
    const uint8_t* centre = taps[half] + first;
    const int32_t centreWeight = kernel.thousandths[half];
    // This first loop assigns, so sums may arrive uninitialised; with n = 1 it is the whole work.
    // Weights totalling 1000 keep each sum within 255 × 1000.
    for (int32_t j = 0; j < count; ++j) sums[j] = centre[j] * centreWeight;
    // The kernel is symmetric: taps k and n − 1 − k share a weight.
    for (int32_t k = 0; k < half; ++k) {
        const uint8_t* left = taps[k] + first;
        const uint8_t* right = taps[n - 1 - k] + first;
        const int32_t weight = kernel.thousandths[k];
        for (int32_t j = 0; j < count; ++j) sums[j] += (left[j] + right[j]) * weight;
    }
}

bool hasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
#else
    return false;
#endif
}

bool hasAvx512() {
#if defined(__x86_64__) || defined(__i386__)
    // Both feature sets must be present.
    static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return avx512;
#else
    return false;
#endif
}

void thousandthSums(const uint8_t* const* taps, const BlurKernel& kernel, int32_t first, int32_t count,
                    int32_t* sums) {
#if defined(__x86_64__) || defined(__i386__)
    if (hasAvx2()) return thousandthSumsAvx2(taps, kernel, first, count, sums);
#endif
    thousandthSumsPortable(taps, kernel, first, count, sums);
}

}  // namespace kivo
