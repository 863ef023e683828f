// The blur's rounding of the thousandths sums in 256-bit integer vectors.
#if defined(__x86_64__) || defined(__i386__)

#include "kivo/separable/BlurPasses.h"
#include "kivo/separable/ThousandthSumsAvx2.h"
#include "kivo/separable/WeightedSums.h"

namespace kivo {

void blurBytesPortable(const uint8_t* const* taps, const BlurKernel& kernel, int32_t first, int32_t count,
                       uint8_t* out);

namespace {

// As blurBytesPortable: (T + 500) / 1000, except where the division leaves
// no remainder (a sum on a half) or the estimate of the quotient missed,
// which the exact sum settles.
template <int32_t Length>
struct BlurBytes {
    KIVO_AVX2 static void run(const uint8_t* const* lines, const BlurKernel& kernel, int32_t first, int32_t count,
                              uint8_t* out) {
        const avx2::TapSet<Length> taps(lines, kernel.length);
        const avx2::TermWeights weights(kernel);
        const __m256i half = _mm256_set1_epi32(500), zero = _mm256_setzero_si256(),
                      thousand = _mm256_set1_epi32(1000);
        const int32_t vectors = count - count % 16;
        for (int32_t j = 0; j < vectors; j += 16) {
            __m256i low, high, lowQuotient, highQuotient, lowRemainder, highRemainder;
            avx2::sixteenSums(taps, weights, first + j, low, high);
            avx2::divideByThousand(_mm256_add_epi32(low, half), lowQuotient, lowRemainder);
            avx2::divideByThousand(_mm256_add_epi32(high, half), highQuotient, highRemainder);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), avx2::narrowToBytes(lowQuotient, highQuotient));
            const __m256i lowDecided =
                _mm256_and_si256(_mm256_cmpgt_epi32(lowRemainder, zero), _mm256_cmpgt_epi32(thousand, lowRemainder));
            const __m256i highDecided = _mm256_and_si256(_mm256_cmpgt_epi32(highRemainder, zero),
                                                         _mm256_cmpgt_epi32(thousand, highRemainder));
            if (avx2::allSet(lowDecided, highDecided)) continue;
            for (uint32_t open = ~avx2::laneMask(lowDecided, highDecided) & 0xFFFFu; open != 0; open &= open - 1) {
                const int32_t i = j + __builtin_ctz(open);
                out[i] = roundBlurSum(exactSum(lines, kernel, first + i));
            }
        }
        if (vectors < count) blurBytesPortable(lines, kernel, first + vectors, count - vectors, out + vectors);
    }
};

}  // namespace

KIVO_AVX2 void blurBytesAvx2(const uint8_t* const* taps, const BlurKernel& kernel, int32_t first, int32_t count,
                             uint8_t* out) {
    avx2::withTapSet<BlurBytes>(kernel.length, taps, kernel, first, count, out);
}

}  // namespace kivo

#endif
