/*
 * Checks the table of blur kernels and the functions that choose from it. The first tests hold the
 * stored forms of a weight together: the float, the integer thousandths and the slack that bounds
 * their difference. The later ones follow the path from a radius to a length, from a length to a
 * kernel or null, and from a kernel to the weights and byte offsets of an image.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kivo/testing/TestImage.h"
#include "kivo/separable/BlurKernelTable.h"

namespace kivo {
namespace {

// |1000 × f − t|, exact in double for a float f near t / 1000.
double distanceInThousandths(float f, int t) { return std::fabs(1000.0 * static_cast<double>(f) - t); }

// Comparing each weight with the next float on either side is enough, since the distance to the
// thousandths only grows further out.
TEST(BlurKernelTable, EachWeightIsTheFloatNearestItsThousandths) {
    for (const BlurKernel& kernel : blurKernelTable)
        for (int32_t k = 0; k < kernel.length; ++k) {
            const float w = kernel.weights[k];
            const int t = kernel.thousandths[k];
            EXPECT_LE(distanceInThousandths(w, t), distanceInThousandths(std::nextafter(w, 2.0f), t));
            EXPECT_LE(distanceInThousandths(w, t), distanceInThousandths(std::nextafter(w, 0.0f), t));
        }
}

TEST(BlurKernelTable, KernelsAreSymmetricAndSumToOneThousand) {
    for (int32_t i = 0; i < kKernelCount; ++i) {
        const BlurKernel& kernel = blurKernelTable[i];
        // Entry i has length 2i + 1, so the table runs through the odd lengths without gaps and
        // length 21 sits at index 10.
        ASSERT_EQ(kernel.length, 2 * i + 1);
        int sum = 0;
        for (int32_t k = 0; k < kernel.length; ++k) {
            sum += kernel.thousandths[k];
            EXPECT_EQ(kernel.thousandths[k], kernel.thousandths[kernel.length - 1 - k]);
        }
        EXPECT_EQ(sum, 1000) << "length " << kernel.length;
    }
}

TEST(BlurKernelTable, RowsAsTabled) {
    struct Row {
        int32_t n;
        // Weights from the outer tap to the centre; symmetry gives the rest. For length 5, 2 × 35
        // + 2 × 189 + 552 = 1000.
        std::vector<int16_t> outsideIn;
    };
    const Row rows[] = {
        {1, {1000}},
        {3, {85, 830}},
        {5, {35, 189, 552}},
        {21, {3, 6, 11, 19, 29, 43, 61, 78, 93, 104, 106}},
        {51, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 16, 19, 21, 24, 27, 29, 32, 34, 36, 38, 40, 41, 41, 42}},
    };
    for (const Row& row : rows) {
        const BlurKernel* kernel = findBlurKernel(row.n);
        ASSERT_NE(kernel, nullptr);
        for (size_t k = 0; k < row.outsideIn.size(); ++k) EXPECT_EQ(kernel->thousandths[k], row.outsideIn[k]);
    }
    EXPECT_EQ(findBlurKernel(3)->weights[0], 0.085f);
    EXPECT_EQ(findBlurKernel(3)->weights[1], 0.83f);
}

// The fast sums rest on this bound: a float-weighted sum lies within
// thousandthsSlack of its thousandths, far inside the 0.001 between them.
TEST(BlurKernelTable, ThousandthsSlackBoundsTheFloatError) {
    for (const BlurKernel& kernel : blurKernelTable) {
        long double error = 0;
        for (int32_t k = 0; k < kernel.length; ++k)
            error += std::fabs(static_cast<long double>(kernel.weights[k]) - kernel.thousandths[k] / 1000.0L);
        // 255 is the largest byte, so 255 times the summed weight errors is the worst a row of
        // taps can reach.
        EXPECT_GE(kernel.thousandthsSlack, static_cast<double>(255 * error));
        EXPECT_LT(kernel.thousandthsSlack, 1e-5);
    }
}

// The length is 2 × (radius / 4) + 1, capped at 51: radius 40 gives 21 and 103 gives 51. Division
// truncates toward zero, so −3 still gives 1 while −4 gives −1, and negative lengths are not
// clamped.
TEST(BlurKernelTable, KernelLengthGrowsByTwoEveryFourUnitsUpTo51) {
    const struct {
        int32_t radius, length;
    } cases[] = {{0, 1},   {3, 1},   {4, 3},    {7, 3},    {8, 5},     {40, 21},       {99, 49},
                 {100, 51}, {103, 51}, {104, 51}, {250, 51}, {-3, 1},    {-4, -1},       {INT32_MAX, 51},
                 {INT32_MIN, -1073741823}};
    for (const auto& c : cases) EXPECT_EQ(kernelLength(c.radius), c.length) << "radius " << c.radius;
}

// Even lengths, lengths below 1 and lengths above 51 give null, so a caller must test the pointer
// before reading weights.
TEST(BlurKernelTable, LengthsOutsideTheTableSelectNoKernel) {
    for (int32_t n : {-1, 0, 2, 50, 52, 53}) EXPECT_EQ(findBlurKernel(n), nullptr) << n;
}

TEST(BlurKernel, OffsetsFollowThePixelStrideAlongRowsAndTheRowStrideAlongColumns) {
    // Five pixels of 4 bytes and 3 bytes of padding make a row stride of 23, the step expected
    // along columns; along rows the step is the 4 bytes of a pixel.
    testing::TestImage image(4, 5, 4, 3);
    float weights[51] = {};
    ptrdiff_t offsets[51] = {};
    blurKernel(image.map(), weights, offsets, 5, true);
    EXPECT_EQ(std::vector<ptrdiff_t>(offsets, offsets + 5), (std::vector<ptrdiff_t>{-8, -4, 0, 4, 8}));
    EXPECT_EQ(weights[2], 0.552f);
    blurKernel(image.map(), weights, offsets, 3, false);
    EXPECT_EQ(std::vector<ptrdiff_t>(offsets, offsets + 3), (std::vector<ptrdiff_t>{-23, 0, 23}));
    EXPECT_EQ(weights[0], 0.085f);
}

TEST(BlurKernel, LengthNotInTheTableLeavesTheWeightsZero) {
    testing::TestImage image(2, 2, 3);
    float weights[51] = {};
    ptrdiff_t offsets[51] = {};
    // −1 is the length that a radius of −4 yields, so this input can come from kernelLength
    // itself.
    blurKernel(image.map(), weights, offsets, -1, true);
    for (float w : weights) EXPECT_EQ(w, 0.0f);
}

}  // namespace
}  // namespace kivo
