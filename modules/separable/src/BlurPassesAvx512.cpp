// The blur in 512-bit integer vectors: the sums and the rounding of
// BlurPassesAvx2.cpp, thirty-two bytes at a time (compiled for AVX-512BW and
// called only when the processor has it).
#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

// GCC's AVX-512 intrinsics start some results from a deliberately undefined
// vector, which its own -Wmaybe-uninitialized then reports where they inline.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "kivo/separable/BlurPasses.h"

#define KIVO_AVX512 __attribute__((target("avx512f,avx512bw")))

namespace kivo {

void blurBytesAvx2(const uint8_t* const* taps, const BlurKernel& kernel, int32_t first, int32_t count, uint8_t* out);

namespace {

KIVO_AVX512 inline __m512i widen(const uint8_t* bytes) {
    return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes)));
}

// Length is the kernel's length when it is known when compiling (3 to 11
// taps, every line then in a register), 0 otherwise. The terms are the pair
// sums of taps k and n − 1 − k, then the centre tap, two to a multiply-add
// with their weights interleaved as 16-bit halves.
template <int32_t Length>
struct BlurBytes {
    KIVO_AVX512 static void run(const uint8_t* const* lines, const BlurKernel& kernel, int32_t first, int32_t count,
                                uint8_t* out) {
        if (count < 32) return blurBytesAvx2(lines, kernel, first, count, out);
        const int32_t n = Length ? Length : kernel.length, half = (n - 1) / 2, lastPair = half - 1;
        const uint8_t* taps[Length ? Length : kMaxKernelLength];
        for (int32_t k = 0; k < n; ++k) taps[k] = lines[k] + first;
        // The thousandths, and the excess that settles the sums on a half
        // (below 2^15, so 16-bit weights as well).
        __m512i weights[kMaxKernelLength / 4 + 1], excess[kMaxKernelLength / 4 + 1];
        auto interleave = [half](const auto& values, __m512i* terms) KIVO_AVX512 {
            for (int32_t k = 0; k <= half; k += 2) {
                const uint16_t high = static_cast<uint16_t>(k + 1 <= half ? values[k + 1] : 0);
                terms[k / 2] = _mm512_set1_epi32(
                    static_cast<int32_t>((uint32_t{high} << 16) | static_cast<uint16_t>(values[k])));
            }
        };
        interleave(kernel.thousandths, weights);
        interleave(kernel.excess, excess);
        const __m512i halfUnit = _mm512_set1_epi32(500), eighths = _mm512_set1_epi32(7),
                      inverse = _mm512_set1_epi16(static_cast<int16_t>(33555)), divisor = _mm512_set1_epi16(125),
                      zero = _mm512_setzero_si512();
        auto pairSum = [&](int32_t k, int32_t j) KIVO_AVX512 {
            return _mm512_add_epi16(widen(taps[k] + j), widen(taps[n - 1 - k] + j));
        };
        // The last thirty-two end at count, overlapping the ones before, as
        // in the 256-bit form.
        // Within each 128-bit lane, low holds the sums of its first four
        // 16-bit values and high those of its last four.
        auto sums = [&](int32_t j, const __m512i* terms, __m512i& low, __m512i& high) KIVO_AVX512 {
            low = zero, high = zero;
            auto accumulate = [&](__m512i a, __m512i b, __m512i w) KIVO_AVX512 {
                low = _mm512_add_epi32(low, _mm512_madd_epi16(_mm512_unpacklo_epi16(a, b), w));
                high = _mm512_add_epi32(high, _mm512_madd_epi16(_mm512_unpackhi_epi16(a, b), w));
            };
            int32_t k = 0;
            for (; k < lastPair; k += 2) accumulate(pairSum(k, j), pairSum(k + 1, j), terms[k / 2]);
            const __m512i centre = widen(taps[half] + j);
            if (k == lastPair)
                accumulate(pairSum(k, j), centre, terms[k / 2]);
            else
                accumulate(centre, zero, terms[k / 2]);
        };
        auto thirtyTwo = [&](int32_t j) KIVO_AVX512 {
            __m512i low, high;
            sums(j, weights, low, high);
            low = _mm512_add_epi32(low, halfUnit);
            high = _mm512_add_epi32(high, halfUnit);
            // The unpacks' order packs back into byte order: v_i in 16-bit lane i.
            const __m512i v = _mm512_packus_epi32(_mm512_srli_epi32(low, 3), _mm512_srli_epi32(high, 3));
            __m512i quotient = _mm512_srli_epi16(_mm512_mulhi_epu16(v, inverse), 6);
            const __m512i remainders =
                _mm512_or_si512(_mm512_sub_epi16(v, _mm512_mullo_epi16(quotient, divisor)),
                                _mm512_packus_epi32(_mm512_and_si512(low, eighths), _mm512_and_si512(high, eighths)));
            // On a half, one less where the excess sum is negative.
            if (const __mmask32 onHalf = _mm512_cmpeq_epi16_mask(remainders, zero)) {
                __m512i excessLow, excessHigh;
                sums(j, excess, excessLow, excessHigh);
                const __mmask32 below =
                    onHalf & _mm512_cmplt_epi16_mask(_mm512_packs_epi32(excessLow, excessHigh), zero);
                quotient = _mm512_mask_sub_epi16(quotient, below, quotient, _mm512_set1_epi16(1));
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), _mm512_cvtepi16_epi8(quotient));
        };
        for (int32_t j = 0; j + 32 < count; j += 32) thirtyTwo(j);
        thirtyTwo(count - 32);
    }
};

}  // namespace

KIVO_AVX512 void blurBytesAvx512(const uint8_t* const* taps, const BlurKernel& kernel, int32_t first,
                                 int32_t count, uint8_t* out) {
    switch (kernel.length) {
    case 3: return BlurBytes<3>::run(taps, kernel, first, count, out);
    case 5: return BlurBytes<5>::run(taps, kernel, first, count, out);
    case 7: return BlurBytes<7>::run(taps, kernel, first, count, out);
    case 9: return BlurBytes<9>::run(taps, kernel, first, count, out);
    case 11: return BlurBytes<11>::run(taps, kernel, first, count, out);
    default: return BlurBytes<0>::run(taps, kernel, first, count, out);
    }
}

}  // namespace kivo

#endif
