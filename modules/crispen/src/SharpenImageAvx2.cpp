// The sharpen's decision from the thousandths in 256-bit integer vectors:
// sharpenFromThousandths, sixteen bytes at a time.
#if defined(__x86_64__) || defined(__i386__)

#include "SharpenImage.h"
#include "kivo/separable/ThousandthSumsAvx2.h"
#include "kivo/separable/WeightedSums.h"

namespace kivo {

// Defined in SharpenImage.cpp and declared in no header, so this signature has to be kept equal to
// that one by hand.
int32_t keepBelow(int32_t threshold);

namespace {

// Eight 32-bit lanes: decided is all ones where value is final; elsewhere value is provisional and
// the byte must be computed exactly.
struct Decision {
    __m256i value, decided;
};

// sharpenFromThousandths, lane by lane, from D = 1000 m − T.
KIVO_AVX2 inline Decision decide(__m256i centre, __m256i d, __m256i contrast, __m256i keepBelow) {
    const __m256i thousand = _mm256_set1_epi32(1000), zero = _mm256_setzero_si256();
    const __m256i m = _mm256_mullo_epi32(centre, thousand);
    const __m256i size = _mm256_abs_epi32(d);
    const __m256i keep = _mm256_cmpgt_epi32(keepBelow, size);
    // A threshold of 0 or below gives keepBelow 0, and then a difference of 0 is not an open case.
    const __m256i keepOpen = _mm256_andnot_si256(_mm256_cmpeq_epi32(keepBelow, zero), _mm256_cmpeq_epi32(size, keepBelow));
    // With contrast within ±100, as thousandthsDecide demands, t stays near 26 million at most and
    // fits the lane.
    const __m256i t = _mm256_add_epi32(m, _mm256_mullo_epi32(d, contrast));
    const __m256i toZero = _mm256_cmpgt_epi32(_mm256_set1_epi32(1), t);
    const __m256i toFull = _mm256_cmpgt_epi32(t, _mm256_set1_epi32(255000));
    __m256i wholeT, remainderT;
    avx2::divideByThousand(t, wholeT, remainderT);
    // A remainder of 0 leaves the lane open, as the exact value may lie just below the whole
    // number.
    const __m256i leftRemainder =
        _mm256_and_si256(_mm256_cmpgt_epi32(remainderT, zero), _mm256_cmpgt_epi32(thousand, remainderT));
    const __m256i tDecided = _mm256_or_si256(_mm256_or_si256(toZero, toFull), leftRemainder);
    __m256i value = _mm256_blendv_epi8(wholeT, _mm256_set1_epi32(255), toFull);
    value = _mm256_blendv_epi8(value, zero, toZero);
    // Keeping comes last because it overrides the clamps: centre 250, D = 9000, contrast 10 and
    // keepBelow 10000 give t = 340000, yet the byte stays 250.
    value = _mm256_blendv_epi8(value, centre, keep);
    return {value, _mm256_andnot_si256(keepOpen, _mm256_or_si256(keep, tDecided))};
}

// Sixteen bytes at a time; where all of them are kept (the differences
// below the threshold, as in smooth areas), the centre bytes are copied.
template <int32_t Length>
struct SharpenBytes {
    KIVO_AVX2 static void run(const uint8_t* const* lines, const BlurKernel& kernel, int32_t first, int32_t count,
                              int32_t contrast, int32_t threshold, uint8_t* out) {
        // Weights 1000 [k = h] − t_k: the sums come out as D = 1000 m − T.
        BlurKernel difference = kernel;
        // Only the copy is negated; exactSum below still needs the kernel as it was passed.
        for (int32_t k = 0; k < kernel.length; ++k)
            difference.thousandths[k] = static_cast<int16_t>(-kernel.thousandths[k]);
        const int32_t half = (kernel.length - 1) / 2;
        difference.thousandths[half] = static_cast<int16_t>(1000 - kernel.thousandths[half]);
        const avx2::TapSet<Length> taps(lines, kernel.length);
        const avx2::TermWeights weights(difference);
        const __m256i contrasts = _mm256_set1_epi32(contrast), keep = _mm256_set1_epi32(keepBelow(threshold));
        const uint8_t* centre = lines[half];
        // For count 40 the vectors cover 32 bytes and the last loop the other 8, so no store runs
        // past the end of out.
        const int32_t vectors = count - count % 16;
        for (int32_t j = 0; j < vectors; j += 16) {
            __m256i low, high;
            avx2::sixteenSums(taps, weights, first + j, low, high);
            if (avx2::allSet(_mm256_cmpgt_epi32(keep, _mm256_abs_epi32(low)),
                             _mm256_cmpgt_epi32(keep, _mm256_abs_epi32(high)))) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(centre + first + j)));
                continue;
            }
            const Decision lower = decide(avx2::centreLow(centre + first + j), low, contrasts, keep);
            const Decision upper = decide(avx2::centreHigh(centre + first + j), high, contrasts, keep);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), avx2::narrowToBytes(lower.value, upper.value));
            if (avx2::allSet(lower.decided, upper.decided)) continue;
            // Each set bit is an open byte, lowest first: open = 0b100100 recomputes j + 2, then j
            // + 5, replacing what was just stored.
            for (uint32_t open = ~avx2::laneMask(lower.decided, upper.decided) & 0xFFFFu; open != 0; open &= open - 1) {
                const int32_t i = j + __builtin_ctz(open);
                out[i] = sharpenedByte(centre[first + i], exactSum(lines, kernel, first + i), contrast, threshold);
            }
        }
        for (int32_t i = vectors; i < count; ++i)
            out[i] = sharpenedByte(centre[first + i], exactSum(lines, kernel, first + i), contrast, threshold);
    }
};

}  // namespace

// The caller must have checked hasAvx2 and thousandthsDecide, as sharpenLine does; neither is
// tested here. The kernel length selects the SharpenBytes instance that runs.
KIVO_AVX2 void sharpenBytesAvx2(const uint8_t* const* taps, const BlurKernel& kernel, int32_t first, int32_t count,
                                int32_t contrast, int32_t threshold, uint8_t* out) {
    avx2::withTapSet<SharpenBytes>(kernel.length, taps, kernel, first, count, contrast, threshold, out);
}

}  // namespace kivo

#endif
