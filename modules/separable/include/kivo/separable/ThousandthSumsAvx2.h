// The core of the thousandths sums in 256-bit integer vectors, for the
// processor-specific code of the passes (compiled for AVX2 and called only
// when the processor has it). Sixteen bytes at a time: the two taps of a
// symmetric pair are added as 16-bit lanes, two such terms are interleaved
// and multiplied by their two weights with one multiply-add into 32-bit sums.
#pragma once

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include "kivo/separable/BlurKernelTable.h"

#define KIVO_AVX2 __attribute__((target("avx2")))

namespace kivo::avx2 {

// The weights of the terms of a kernel, two to a vector: the pair sums of
// taps k and n − 1 − k for k < h, then the centre tap, term k weighing t_k
// (or values[k], each within 16 bits, such as the kernel's excess).
struct TermWeights {
    KIVO_AVX2 explicit TermWeights(const BlurKernel& kernel) : TermWeights(kernel, kernel.thousandths) {}
    template <class Values>
    KIVO_AVX2 TermWeights(const BlurKernel& kernel, const Values& values)
        : n(kernel.length), half((kernel.length - 1) / 2) {
        for (int32_t k = 0; k <= half; k += 2) {
            const uint16_t high = static_cast<uint16_t>(k + 1 <= half ? values[k + 1] : 0);
            pairs[k / 2] =
                _mm256_set1_epi32(static_cast<int32_t>((uint32_t{high} << 16) | static_cast<uint16_t>(values[k])));
        }
    }
    int32_t n, half;
    __m256i pairs[kMaxKernelLength / 4 + 1];
};

KIVO_AVX2 inline __m256i widen(const uint8_t* bytes) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
}

// The tap lines of a kernel, held in the pass's own locals so that its byte
// stores (which may alias anything) do not make it load them again. Length
// is the kernel's length when it is known when compiling, 0 otherwise: the
// short kernels (3 to 11 taps) then unroll with every line in a register
// and cost in proportion to their taps.
template <int32_t Length>
struct TapSet {
    const uint8_t* lines[Length ? Length : kMaxKernelLength];
    int32_t runtimeLength;

    KIVO_AVX2 TapSet(const uint8_t* const* taps, int32_t n) : runtimeLength(n) {
        for (int32_t k = 0; k < length(); ++k) lines[k] = taps[k];
    }
    KIVO_AVX2 int32_t length() const { return Length ? Length : runtimeLength; }
};

// Pass<L>::run(taps, args...) with L the kernel's length n for a short
// kernel, 0 for any other.
template <template <int32_t> class Pass, class... Arguments>
KIVO_AVX2 inline void withTapSet(int32_t n, Arguments&&... arguments) {
    switch (n) {
    case 3: return Pass<3>::run(arguments...);
    case 5: return Pass<5>::run(arguments...);
    case 7: return Pass<7>::run(arguments...);
    case 9: return Pass<9>::run(arguments...);
    case 11: return Pass<11>::run(arguments...);
    default: return Pass<0>::run(arguments...);
    }
}

template <int32_t Length>
KIVO_AVX2 inline __m256i pairSum(const TapSet<Length>& taps, int32_t k, int32_t j) {
    return _mm256_add_epi16(widen(taps.lines[k] + j), widen(taps.lines[taps.length() - 1 - k] + j));
}

KIVO_AVX2 inline void accumulate(__m256i& low, __m256i& high, __m256i a, __m256i b, __m256i weights) {
    low = _mm256_add_epi32(low, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), weights));
    high = _mm256_add_epi32(high, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), weights));
}

// The sums T of bytes j … j + 15 in 32-bit lanes, in the order the unpacks
// leave them (they work within 128-bit halves): low holds sums 0–3 and 8–11,
// high holds 4–7 and 12–15.
template <int32_t Length>
KIVO_AVX2 inline void sixteenSums(const TapSet<Length>& taps, const TermWeights& weights, int32_t j, __m256i& low,
                                  __m256i& high) {
    const int32_t half = (taps.length() - 1) / 2, lastPair = half - 1;
    low = _mm256_setzero_si256();
    high = _mm256_setzero_si256();
    int32_t k = 0;
    for (; k < lastPair; k += 2)
        accumulate(low, high, pairSum(taps, k, j), pairSum(taps, k + 1, j), weights.pairs[k / 2]);
    const __m256i centre = widen(taps.lines[half] + j);
    if (k == lastPair)
        accumulate(low, high, pairSum(taps, k, j), centre, weights.pairs[k / 2]);
    else
        accumulate(low, high, centre, _mm256_setzero_si256(), weights.pairs[k / 2]);
}

// Sixteen 32-bit lanes in the sums' order, narrowed to bytes in byte order
// (unsigned saturation).
KIVO_AVX2 inline __m128i narrowToBytes(__m256i low, __m256i high) {
    const __m256i words = _mm256_packus_epi32(low, high);  // 0–7 | 8–15
    const __m256i bytes = _mm256_packus_epi16(words, words);
    return _mm256_castsi256_si128(_mm256_permute4x64_epi64(bytes, 0x08));
}

// Lane masks (all ones or zero) in the sums' order as a 16-bit mask with
// bit i for byte i.
KIVO_AVX2 inline uint32_t laneMask(__m256i low, __m256i high) {
    const __m256i words = _mm256_packs_epi32(low, high);
    const __m256i bytes = _mm256_packs_epi16(words, words);
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm256_castsi256_si128(_mm256_permute4x64_epi64(bytes, 0x08))));
}

// Whether every lane of two lane masks is set.
KIVO_AVX2 inline bool allSet(__m256i low, __m256i high) {
    return _mm256_testc_si256(_mm256_and_si256(low, high), _mm256_set1_epi32(-1)) != 0;
}

// Sixteen bytes widened into 32-bit lanes in the sums' order, to meet the
// sums lane by lane.
KIVO_AVX2 inline __m256i centreLow(const uint8_t* centre) {
    return _mm256_unpacklo_epi16(widen(centre), _mm256_setzero_si256());
}
KIVO_AVX2 inline __m256i centreHigh(const uint8_t* centre) {
    return _mm256_unpackhi_epi16(widen(centre), _mm256_setzero_si256());
}

// u = 1000 q + r with 0 ≤ r < 1000 for 0 ≤ u < 2^24, from a single-precision
// estimate of u / 1000; an estimate off by one shows as r outside 0 … 999.
KIVO_AVX2 inline void divideByThousand(__m256i u, __m256i& q, __m256i& r) {
    q = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(u), _mm256_set1_ps(0.001f)));
    r = _mm256_sub_epi32(u, _mm256_mullo_epi32(q, _mm256_set1_epi32(1000)));
}

}  // namespace kivo::avx2

#endif
