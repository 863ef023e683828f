// The blur's rounding of the thousandths sums in 256-bit integer vectors.
#if defined(__x86_64__) || defined(__i386__)

#include "kivo/separable/BlurPasses.h"
#include "kivo/separable/ThousandthSumsAvx2.h"

namespace kivo {

void blurBytesPortable(const uint8_t* const* taps, const BlurKernel& kernel, int32_t first, int32_t count,
                       uint8_t* out);

namespace {

// As blurBytesPortable: (T + 500) / 1000, except where the division leaves
// no remainder (a sum on a half), which the excess sums settle. With
// u = T + 500 ≤ 255 500, u / 1000 = (u / 8) / 125, and v = u / 8 < 2^15
// divides by 125 in 16-bit lanes as v × 33 555 / 2^22 (exact for v below
// 59 124); u is a multiple of 1000 where v is one of 125 and u one of 8.
template <int32_t Length>
struct BlurBytes {
    KIVO_AVX2 static void run(const uint8_t* const* lines, const BlurKernel& kernel, int32_t first, int32_t count,
                              uint8_t* out) {
        if (count < 16) return blurBytesPortable(lines, kernel, first, count, out);
        const avx2::TapSet<Length> taps(lines, kernel.length);
        const avx2::TermWeights weights(kernel), excess(kernel, kernel.excess);
        const __m256i half = _mm256_set1_epi32(500), eighths = _mm256_set1_epi32(7),
                      inverse = _mm256_set1_epi16(static_cast<int16_t>(33555)), divisor = _mm256_set1_epi16(125);
        // The last sixteen end at count, overlapping the ones before: a byte
        // depends only on its taps, so both give it the same value.
        auto sixteen = [&](int32_t j) KIVO_AVX2 {
            __m256i low, high;
            avx2::sixteenSums(taps, weights, first + j, low, high);
            low = _mm256_add_epi32(low, half);
            high = _mm256_add_epi32(high, half);
            // The unpacks' order packs back into byte order: v_i in 16-bit lane i.
            const __m256i v = _mm256_packus_epi32(_mm256_srli_epi32(low, 3), _mm256_srli_epi32(high, 3));
            __m256i quotient = _mm256_srli_epi16(_mm256_mulhi_epu16(v, inverse), 6);
            const __m256i remainders = _mm256_or_si256(
                _mm256_sub_epi16(v, _mm256_mullo_epi16(quotient, divisor)),
                _mm256_packus_epi32(_mm256_and_si256(low, eighths), _mm256_and_si256(high, eighths)));
            // On a half, one less (all ones added) where the excess sum is negative.
            const __m256i zero = _mm256_setzero_si256(), onHalf = _mm256_cmpeq_epi16(remainders, zero);
            if (!_mm256_testz_si256(onHalf, onHalf)) {
                __m256i excessLow, excessHigh;
                avx2::sixteenSums(taps, excess, first + j, excessLow, excessHigh);
                const __m256i negative = _mm256_cmpgt_epi16(zero, _mm256_packs_epi32(excessLow, excessHigh));
                quotient = _mm256_add_epi16(quotient, _mm256_and_si256(onHalf, negative));
            }
            const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(quotient),
                                                   _mm256_extracti128_si256(quotient, 1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), bytes);
        };
        for (int32_t j = 0; j + 16 < count; j += 16) sixteen(j);
        sixteen(count - 16);
    }
};

}  // namespace

KIVO_AVX2 void blurBytesAvx2(const uint8_t* const* taps, const BlurKernel& kernel, int32_t first, int32_t count,
                             uint8_t* out) {
    avx2::withTapSet<BlurBytes>(kernel.length, taps, kernel, first, count, out);
}

}  // namespace kivo

#endif
