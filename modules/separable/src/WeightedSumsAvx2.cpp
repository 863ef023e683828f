// thousandthSums in 256-bit integer vectors.
#if defined(__x86_64__) || defined(__i386__)

#include "kivo/separable/ThousandthSumsAvx2.h"
#include "kivo/separable/WeightedSums.h"

namespace kivo {

namespace {

template <int32_t Length>
struct ThousandthSums {
    KIVO_AVX2 static void run(const uint8_t* const* lines, const BlurKernel& kernel, int32_t first, int32_t count,
                              int32_t* sums) {
        const avx2::TapSet<Length> taps(lines, kernel.length);
        const avx2::TermWeights weights(kernel);
        // The largest multiple of 16 within count: 47 bytes give 32 here and leave 15 for the
        // portable tail.
        const int32_t vectors = count - count % 16;
        for (int32_t j = 0; j < vectors; j += 16) {
            __m256i low, high;
            avx2::sixteenSums(taps, weights, first + j, low, high);
            // The sums come out split by 128-bit lane: 0x20 joins the two lower lanes into sums 0
            // to 7, and 0x31 the two upper lanes into sums 8 to 15.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + j), _mm256_permute2x128_si256(low, high, 0x20));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + j + 8), _mm256_permute2x128_si256(low, high, 0x31));
        }
        // Input offset and output pointer advance together, so the tail continues where the
        // vectors stopped and nothing past count is written.
        if (vectors < count) thousandthSumsPortable(lines, kernel, first + vectors, count - vectors, sums + vectors);
    }
};

}  // namespace

// Call this only once hasAvx2() has said yes, as thousandthSums does.
KIVO_AVX2 void thousandthSumsAvx2(const uint8_t* const* taps, const BlurKernel& kernel, int32_t first,
                                  int32_t count, int32_t* sums) {
    avx2::withTapSet<ThousandthSums>(kernel.length, taps, kernel, first, count, sums);
}

}  // namespace kivo

#endif
