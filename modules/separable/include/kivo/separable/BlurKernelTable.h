// The fixed table of bell-shaped blur kernels shared by the blurs and the
// sharpen, and how a radius picks one.
//
// Kernel n (odd n = 1 … 51) has n symmetric weights, each an exact number of
// thousandths, summing to 1000 thousandths. The weight a sum uses is the
// single-precision number nearest to thousandths / 1000.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "kivo/pluginapi/PluginApi.h"

namespace kivo {

inline constexpr int32_t kMaxKernelLength = 51;
inline constexpr int32_t kKernelCount = 26;

struct BlurKernel {
    int32_t length = 0;                                // n, odd
    std::array<int16_t, kMaxKernelLength> thousandths{};  // t_k for k < n
    std::array<float, kMaxKernelLength> weights{};        // w_k, the float nearest t_k / 1000
    // An upper bound of |Σ_k b_k (w_k − t_k / 1000)| over all bytes b_k:
    // how far a sum of the float weights can lie from its thousandths.
    double thousandthsSlack = 0;
    // 2^30 × (1000 w_k − t_k), a whole number: 1000 w_k is a multiple of
    // 2^-30 (w_k ≥ 2^-10 has 24 significant bits). Where a sum lies exactly
    // on a half in thousandths, Σ_k b_k × excess_k has the sign of the
    // float-weighted sum's distance from that half.
    std::array<int32_t, kMaxKernelLength> excess{};
};

// blurKernelTable[i] is the kernel of length 2i + 1.
extern const std::array<BlurKernel, kKernelCount> blurKernelTable;

// The kernel of length n, or null for a length the table does not hold.
const BlurKernel* findBlurKernel(int32_t n);

// 2 × (radius / 4) + 1 (the division truncating toward zero), at most 51.
// Radii of -4 and below give lengths below 1, which select no kernel.
int32_t kernelLength(int32_t radius);

// Copies the weights of kernel n into weights and fills the tap offsets
// offsets[k] = (k − (n − 1) / 2) × stride, the stride being the map's pixel
// stride along rows and its row stride along columns. A length that is not in
// the table leaves both arrays as they were. Each holds up to 51 entries.
void blurKernel(const PixelMap& map, float* weights, ptrdiff_t* offsets, int32_t n, bool alongRows);

}  // namespace kivo
