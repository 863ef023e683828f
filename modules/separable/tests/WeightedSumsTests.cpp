/*
 * Checks the three ways of summing taps against each other over the whole kernel table. The vector
 * form must equal the portable one, the double sum must not depend on order and must stay near its
 * thousandths, and the excess sum must agree with the double sum on halves. Random bytes come from
 * fixed seeds, so a failure repeats.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "kivo/separable/WeightedSums.h"

namespace kivo {
namespace {

// n random tap lines of the given length.
struct RandomTaps {
    // The pointers are gathered once the lines have their final size. They refer into this
    // object's own lines, so resizing a line or copying the struct would leave them pointing at
    // the wrong storage.
    RandomTaps(int32_t n, int32_t length, uint32_t seed) : lines(n, std::vector<uint8_t>(length)) {
        std::mt19937 generator(seed);
        for (auto& line : lines)
            for (uint8_t& byte : line) byte = static_cast<uint8_t>(generator() >> 24);
        for (auto& line : lines) pointers.push_back(line.data());
    }
    std::vector<std::vector<uint8_t>> lines;
    std::vector<const uint8_t*> pointers;
};

TEST(ThousandthSums, VectorAndPortableFormsAgreeForEveryKernelAndTail) {
    for (const BlurKernel& kernel : blurKernelTable)
        for (int32_t count : {0, 1, 15, 16, 17, 47, 200, kSumBlock}) {
            RandomTaps taps(kernel.length, count + 3, 1000u + kernel.length * 7u + count);
            // Sums are never negative, so −1 and −2 mark untouched entries. Differing fills also
            // expose an entry that neither form wrote.
            std::vector<int32_t> fast(kSumBlock + 1, -1), portable(kSumBlock + 1, -2);
            // Starting at byte 3 checks that first is applied to the taps and not to the output;
            // the lines are 3 bytes longer to allow for it.
            thousandthSums(taps.pointers.data(), kernel, 3, count, fast.data());
            thousandthSumsPortable(taps.pointers.data(), kernel, 3, count, portable.data());
            ASSERT_EQ(std::vector<int32_t>(fast.begin(), fast.begin() + count),
                      std::vector<int32_t>(portable.begin(), portable.begin() + count))
                << "length " << kernel.length << " count " << count;
            EXPECT_EQ(fast[count], -1) << "wrote past count";
        }
}

TEST(ThousandthSums, AreTheIntegerSumOfThousandths) {
    const BlurKernel& kernel = *findBlurKernel(3);
    std::vector<uint8_t> a{255, 0}, b{255, 100}, c{0, 100};
    const uint8_t* taps[] = {a.data(), b.data(), c.data()};
    int32_t sums[2];
    thousandthSums(taps, kernel, 0, 2, sums);
    // The first byte gives 21675 + 211650 = 233325. The second gives 91500, which is 91.5 and so
    // one of the halves that belowHalf has to settle.
    EXPECT_EQ(sums[0], 255 * 85 + 255 * 830);
    EXPECT_EQ(sums[1], 100 * 830 + 100 * 85);
}

// The exactness that lets the fast forms reorder the sum: any order gives
// the same double, and it lies within thousandthsSlack of T / 1000.
TEST(ExactSum, IsIndependentOfOrderAndWithinTheSlackOfItsThousandths) {
    for (const BlurKernel& kernel : blurKernelTable) {
        RandomTaps taps(kernel.length, 64, 77u + kernel.length);
        int32_t sums[64];
        thousandthSumsPortable(taps.pointers.data(), kernel, 0, 64, sums);
        for (int32_t i = 0; i < 64; ++i) {
            double forward = exactSum(taps.pointers.data(), kernel, i);
            double backward = 0;
            // Runs from the last tap to the first without pairing, an order unlike the one
            // exactSum uses.
            for (int32_t k = kernel.length - 1; k >= 0; --k)
                backward += taps.pointers[k][i] * static_cast<double>(kernel.weights[k]);
            EXPECT_EQ(forward, backward);
            // The extra 1e-12 allows for rounding in the division by 1000, which is not exact in
            // double.
            EXPECT_LE(std::abs(forward - sums[i] / 1000.0), kernel.thousandthsSlack + 1e-12);
        }
    }
}

// On a half in thousandths the integer excess sum takes the exact sum's
// side of the half, for every kernel; bytes of two levels land there often.
TEST(BelowHalf, AgreesWithTheExactSumOnEveryHalf) {
    std::mt19937 generator(23);
    int32_t below = 0, above = 0;
    for (const BlurKernel& kernel : blurKernelTable) {
        if (kernel.length == 1) continue;  // a whole byte never lies on a half
        int32_t halves = 0;
        std::vector<uint8_t> bytes(static_cast<size_t>(kernel.length));
        std::vector<const uint8_t*> taps;
        // Each tap is a line of a single byte inside bytes, so refilling bytes in place gives new
        // taps without rebuilding the pointers.
        for (uint8_t& byte : bytes) taps.push_back(&byte);
        // Stops at 300 halves per kernel, or after 400000 tries where halves are rare.
        for (int32_t trial = 0; trial < 400000 && halves < 300; ++trial) {
            const uint8_t levels[] = {static_cast<uint8_t>(generator()), static_cast<uint8_t>(generator())};
            for (uint8_t& byte : bytes) byte = levels[generator() % 2];
            int32_t sum = 0;
            thousandthSums(taps.data(), kernel, 0, 1, &sum);
            // A sum of 91500 becomes 92000 and passes; the half is then 92 − 0.5 = 91.5.
            if ((sum + 500) % 1000 != 0) continue;
            ++halves;
            const double half = (sum + 500) / 1000 - 0.5;
            ++(belowHalf(taps.data(), kernel, 0) ? below : above);
            ASSERT_EQ(belowHalf(taps.data(), kernel, 0), exactSum(taps.data(), kernel, 0) < half)
                << "length " << kernel.length << " trial " << trial;
        }
        // Without a single half the comparison above would never run and the test would pass
        // empty.
        EXPECT_GT(halves, 0) << "length " << kernel.length;
    }
    // Both answers must turn up, or a belowHalf that returned a constant could go unnoticed.
    EXPECT_GT(below, 0);
    EXPECT_GT(above, 0);
}

}  // namespace
}  // namespace kivo
