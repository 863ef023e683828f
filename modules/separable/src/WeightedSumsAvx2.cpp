// thousandthSums in 256-bit integer vectors.
#if defined(__x86_64__) || defined(__i386__)

#include "kivo/separable/ThousandthSumsAvx2.h"
#include "kivo/separable/WeightedSums.h"

namespace kivo {

KIVO_AVX2 void thousandthSumsAvx2(const uint8_t* const* taps, const BlurKernel& kernel, int32_t first,
                                  int32_t count, int32_t* sums) {
    const avx2::TermWeights weights(kernel);
    const int32_t vectors = count - count % 16;
    for (int32_t j = 0; j < vectors; j += 16) {
        __m256i low, high;
        avx2::sixteenSums(taps, weights, first + j, low, high);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + j), _mm256_permute2x128_si256(low, high, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + j + 8), _mm256_permute2x128_si256(low, high, 0x31));
    }
    if (vectors < count) thousandthSumsPortable(taps, kernel, first + vectors, count - vectors, sums + vectors);
}

}  // namespace kivo

#endif
