// The blur passes and blurImage, through the fast sums, against the plain
// sample-by-sample passes and the cases whose numbers are known.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "ReferenceFilters.h"
#include "kivo/testing/TestHost.h"
#include "kivo/separable/BlurPasses.h"

namespace kivo {
namespace {

using testing::TestHost;
using testing::TestImage;

// A 255 pixel on 0, in the middle of a 7 × 7 RGB image.
TestImage singleBrightPixel() {
    // Three pixels of ground on each side keep a 3-tap kernel at the centre away from the borders,
    // so clamping plays no part in the expected values.
    TestImage image(7, 7, 3);
    for (int32_t p = 0; p < 3; ++p) image.at(3, 3, p) = 255;
    return image;
}

TEST(BlurImage, Radius4SpreadsASinglePixelIntoTheKnownValues) {
    TestHost host;
    TestImage image = singleBrightPixel();
    // Each pass rounds to bytes. The row pass gives 255 × 0.83 = 211.65, so 212, and 255 × 0.085 =
    // 21.675, so 22. The column pass then gives 212 × 0.83 = 175.96, so 176; 212 × 0.085 = 18.02
    // and 22 × 0.83 = 18.26, both 18; and 22 × 0.085 = 1.87, so 2.
    ASSERT_EQ(blurImage(host.record(), image.map(), image.map(), 4, 4), 0);
    for (int32_t p = 0; p < 3; ++p) {
        EXPECT_EQ(image.at(3, 3, p), 176);
        for (auto [y, x] : {std::pair{2, 3}, {4, 3}, {3, 2}, {3, 4}}) EXPECT_EQ(image.at(y, x, p), 18);
        for (auto [y, x] : {std::pair{2, 2}, {2, 4}, {4, 2}, {4, 4}}) EXPECT_EQ(image.at(y, x, p), 2);
        // Two pixels from the centre lies beyond the kernel's reach of one.
        EXPECT_EQ(image.at(1, 3, p), 0);
    }
}

TEST(BlurRows, Radius4RowPassRounds211Point65UpTo212) {
    TestHost host;
    TestImage image = singleBrightPixel();
    // The last argument is the kernel length in taps, not a radius: 3 taps belong to radius 4.
    ASSERT_EQ(blurRows(host.record(), image.map(), image.map(), 3), 0);
    EXPECT_EQ(image.at(3, 3, 0), 212);
    EXPECT_EQ(image.at(3, 2, 0), 22);
    // The row above stays dark, since this pass mixes pixels of one row only.
    EXPECT_EQ(image.at(2, 3, 0), 0);
}

TEST(BlurImage, RadiiBelowFourRunNoPassAndAllocateNothing) {
    // Integer division by 4 cuts towards zero, so -1 and -3 give a reach of 0 just as 1 and 3 do.
    for (int32_t radius : {0, 1, 2, 3, -1, -3}) {
        TestHost host;
        TestImage image = singleBrightPixel();
        const TestImage before = image;
        EXPECT_EQ(blurImage(host.record(), image.map(), image.map(), radius, radius), 0);
        EXPECT_EQ(testing::describeDifference(image, before), "") << "radius " << radius;
        EXPECT_EQ(host.allocations(), 0) << "radius " << radius;
        EXPECT_TRUE(host.progressCalls().empty());
    }
}

// Radii of -4 and below (only a settings text can hold them) give kernel
// lengths below 1: treated as radius 0, the image stays as it is.
TEST(BlurImage, NegativeRadiiFromASettingsTextLeaveTheImageUnchanged) {
    // A radius of -4 works out as a reach of -1 and a length of -1. INT32_MIN checks that the
    // extreme value is handled as well.
    for (int32_t radius : {-4, -100, INT32_MIN}) {
        TestHost host;
        TestImage image = singleBrightPixel();
        const TestImage before = image;
        EXPECT_EQ(blurImage(host.record(), image.map(), image.map(), radius, radius), 0);
        EXPECT_EQ(testing::describeDifference(image, before), "") << "radius " << radius;
        EXPECT_EQ(host.allocations(), 0);
    }
}

TEST(BlurImage, RadiiFrom100UpUseThe51TapKernel) {
    TestImage photo(60, 70, 3);
    photo.fillPhotoLike(4);
    TestImage expected = photo;
    // The order of the reference passes matters, because the rows are rounded to bytes before the
    // columns are summed.
    testing::referenceBlurPass(expected, 51, true);
    testing::referenceBlurPass(expected, 51, false);
    // 100 and 103 both reach 25 pixels, hence 51 taps. From 104 on the plain formula would give 53
    // or more, so these radii test the cap.
    for (int32_t radius : {100, 103, 104, 1000, INT32_MAX}) {
        TestHost host;
        TestImage image = photo;
        ASSERT_EQ(blurImage(host.record(), image.map(), image.map(), radius, radius), 0);
        EXPECT_EQ(testing::describeDifference(image, expected), "") << "radius " << radius;
        EXPECT_EQ(host.outstandingBuffers(), 0);
    }
    TestImage radius99 = photo;
    TestHost host;
    blurImage(host.record(), radius99.map(), radius99.map(), 99, 99);
    // 99 / 4 is 24, so the kernel is shorter; the inequality shows that the comparison above can
    // tell neighbouring kernels apart.
    EXPECT_NE(radius99, expected) << "radius 99 has 49 taps";
}

TEST(BlurImage, FlatImageStaysFlat) {
    // The weights must add up closely enough to 1 for each value to round back to itself in both
    // passes; 0 and 255 are the ends of the byte range.
    for (uint8_t value : {0, 1, 77, 128, 254, 255})
        for (int32_t radius : {4, 8, 40, 100}) {
            TestHost host;
            TestImage image(40, 45, 3);
            image.fill(value);
            const TestImage before = image;
            blurImage(host.record(), image.map(), image.map(), radius, radius);
            EXPECT_EQ(testing::describeDifference(image, before), "") << "value " << int(value) << " radius " << radius;
        }
}

TEST(BlurImage, HorizontalRadiusAloneBlursOnlyAlongRows) {
    TestHost host;
    TestImage image(30, 40, 3);
    for (int32_t p = 0; p < 3; ++p) image.at(15, 20, p) = 255;
    TestImage expected = image;
    testing::referenceBlurPass(expected, 21, true);
    // Radius 40 means 21 taps. The vertical radius of 0 asks for no column pass, so the reference
    // runs along rows alone.
    ASSERT_EQ(blurImage(host.record(), image.map(), image.map(), 40, 0), 0);
    EXPECT_EQ(testing::describeDifference(image, expected), "");
    // Light in column 20 of any other row would mean that the blur had also run along columns.
    for (int32_t y = 0; y < 30; ++y) {
        if (y != 15) {
            EXPECT_EQ(image.at(y, 20, 0), 0);
        }
    }
    EXPECT_GT(image.at(15, 10, 0), 0) << "21 taps reach 10 pixels";
    EXPECT_EQ(image.at(15, 9, 0), 0);
    EXPECT_EQ(host.allocations(), 1) << "work memory for the row pass only";
}

TEST(BlurImage, OneColumnImageIsUnchangedByTheRowPass) {
    TestHost host;
    TestImage image(20, 1, 3);
    image.fillRandom(8);
    const TestImage before = image;
    // Clamping sends all 51 taps to the row's single pixel, so the weighted sum is that pixel
    // again, even with the longest kernel.
    blurImage(host.record(), image.map(), image.map(), 100, 0);
    EXPECT_EQ(testing::describeDifference(image, before), "");
}

// Every kernel, image shapes with extra planes, CMYK and padded rows, and
// pixels of every value: the fast passes give the plain passes' bytes.
TEST(BlurPasses, MatchThePlainPassesByteForByte) {
    struct Shape {
        int32_t rows, columns, planes, mode, padding;
    };
    const Shape shapes[] = {{23, 37, 3, kModeRGB, 0}, {19, 41, 4, kModeRGB, 5}, {17, 29, 4, kModeCMYK, 0},
                            {9, 70, 1, kModeDuotone, 3}, {40, 3, 3, kModeLab, 0}};
    uint32_t seed = 1;
    for (const Shape& shape : shapes)
        for (int32_t n = 3; n <= 51; n += 2)
            for (bool alongRows : {true, false}) {
                TestImage image(shape.rows, shape.columns, shape.planes, shape.padding, shape.mode);
                // The seed rises by one for each image while the direction alternates, so row
                // passes get random bytes and column passes photo-like ones.
                if (seed % 2)
                    image.fillRandom(seed);
                else
                    image.fillPhotoLike(seed);
                ++seed;
                TestImage expected = image;
                testing::referenceBlurPass(expected, n, alongRows);
                TestHost host;
                ASSERT_EQ(alongRows ? blurRows(host.record(), image.map(), image.map(), n)
                                    : blurColumns(host.record(), image.map(), image.map(), n),
                          0);
                ASSERT_EQ(testing::describeDifference(image, expected), "") << "n " << n << (alongRows ? " rows" : " columns") << " stride "
                                           << shape.planes;
            }
}

// Both directions at once, against the plain row pass then column pass:
// rows narrower than the kernel, as wide as its reach, one pixel wider, just
// wide enough for a vector's width at each end, and wide ones, with extra
// planes and padded rows.
TEST(BlurImage, BothDirectionsGiveTheTwoPlainPassesAtEveryWidth) {
    uint32_t seed = 40;
    for (int32_t radius : {4, 20, 40, 100}) {
        // Radius 20 gives n = 11 and h = 5, hence widths of 1, 2, 5, 10, 11, 12, 10, 11 and 38.
        // They lie on both sides of the point where a pixel first has its whole kernel inside the
        // row.
        const int32_t n = kernelLength(radius), h = (n - 1) / 2;
        for (int32_t columns : {1, 2, h, 2 * h, 2 * h + 1, 2 * h + 2, h + 5, h + 6, 3 * n + 5})
            for (int32_t planes : {3, 4}) {
                // There are always more rows than taps, so the columns have inner rows as well as
                // clamped ones, and the 2 bytes of padding are compared too.
                TestImage image(n + 9, std::max(columns, 1), planes, 2);
                image.fillRandom(seed++);
                TestImage expected = image;
                testing::referenceBlurPass(expected, n, true);
                testing::referenceBlurPass(expected, n, false);
                TestHost host;
                ASSERT_EQ(blurImage(host.record(), image.map(), image.map(), radius, radius), 0);
                ASSERT_EQ(testing::describeDifference(image, expected), "")
                    << "radius " << radius << ", " << columns << " columns, " << planes << " planes";
            }
    }
}

// Two-level images put many sums exactly on a half in thousandths, where
// only the exact sum decides the rounding.
TEST(BlurPasses, SumsOnAHalfAreRoundedFromTheExactSum) {
    for (int32_t n = 3; n <= 51; n += 2) {
        TestImage image(12, 300, 1, 0, kModeGreyScale);
        // With 3 taps, one outer neighbour at 100 and the rest at 0 make 100 × 0.085 = 8.5. The
        // weights are floats, so the exact sum lies slightly beside the half, and that decides the
        // result.
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 300; ++x) image.at(y, x, 0) = ((x * 7 + y) % 11 < 5) ? 255 : (x % 3 ? 100 : 0);
        TestImage expected = image;
        testing::referenceBlurPass(expected, n, true);
        TestHost host;
        blurRows(host.record(), image.map(), image.map(), n);
        ASSERT_EQ(testing::describeDifference(image, expected), "") << "n " << n;
    }
}

// Every combination of three bytes through the 3-tap kernel, in every form.
TEST(BlurLine, ThreeTapKernelIsExactForEveryTripleOfBytes) {
    const BlurKernel& kernel = *findBlurKernel(3);
    std::vector<uint8_t> left(256), centre(256), right(256), line(256);
    // Holding the values 0 to 255 in one line lets a single call cover each third byte for a given
    // pair a and b.
    for (int32_t i = 0; i < 256; ++i) right[i] = static_cast<uint8_t>(i);
    for (BlurLineForm blur : blurLineForms())
    for (int32_t a = 0; a < 256; ++a)
        for (int32_t b = 0; b < 256; ++b) {
            std::fill(left.begin(), left.end(), static_cast<uint8_t>(a));
            std::fill(centre.begin(), centre.end(), static_cast<uint8_t>(b));
            // Each tap is a pointer to a whole line, in kernel order; pixel c of the result mixes
            // pixel c of the three lines.
            const uint8_t* taps[] = {left.data(), centre.data(), right.data()};
            blur(taps, kernel, 256, line.data());
            for (int32_t c = 0; c < 256; ++c) {
                // The weights are widened from float, not written as doubles, because 0.085f is
                // slightly more than 0.085 and the fast forms must round from the same sum.
                double sum = a * static_cast<double>(0.085f) + b * static_cast<double>(0.83f) +
                             c * static_cast<double>(0.085f);
                ASSERT_EQ(line[c], testing::roundedHalfUp(sum)) << a << " " << b << " " << c;
            }
        }
}

// Every kernel through every form the processor runs, on lines of random
// bytes and of three levels (many sums on a half), their lengths leaving every
// remainder of the vectors' 16 and 32 bytes, and shorter than one vector or
// two: the portable form's bytes.
TEST(BlurLine, EveryFormGivesThePortableBytesForEveryKernel) {
    std::mt19937 random(7);
    for (int32_t n = 3; n <= 51; n += 2)
        for (bool fewLevels : {false, true})
        for (const int32_t count : {5, 21, 47, 64 * 8 + n % 32}) {
            std::vector<std::vector<uint8_t>> lines(static_cast<size_t>(n), std::vector<uint8_t>(static_cast<size_t>(count)));
            std::vector<const uint8_t*> taps;
            for (auto& line : lines) {
                for (uint8_t& byte : line) byte = static_cast<uint8_t>(fewLevels ? std::array<int, 3>{0, 100, 255}[random() % 3] : random());
                // The pointer stays valid because no line is resized after this.
                taps.push_back(line.data());
            }
            const BlurKernel& kernel = *findBlurKernel(n);
            std::vector<uint8_t> expected(static_cast<size_t>(count)), actual(static_cast<size_t>(count));
            blurLinePortable(taps.data(), kernel, count, expected.data());
            for (BlurLineForm blur : blurLineForms()) {
                blur(taps.data(), kernel, count, actual.data());
                ASSERT_EQ(actual, expected) << "n " << n << ", count " << count << (fewLevels ? ", three levels" : "");
            }
        }
}

TEST(RoundedHalfUp, HalvesRoundUp) {
    const struct {
        double sum;
        // 2.4999999 needs a double: as a float it would become 2.5 and round to 3. The whole
        // numbers must come back unchanged, with no step up.
        int expected;
    } cases[] = {{211.65, 212}, {175.96, 176}, {2.5, 3}, {2.4999999, 2}, {0.0, 0}, {254.5, 255}, {17.0, 17}};
    for (const auto& c : cases) EXPECT_EQ(testing::roundedHalfUp(c.sum), c.expected) << c.sum;
}

TEST(BlurImage, WorkMemoryFromTheHostOrTheHeapGivesTheSameBytes) {
    TestImage photo(50, 64, 3);
    photo.fillPhotoLike(12);
    TestImage fromHost = photo, fromHeap = photo;
    {
        TestHost host;
        // Unequal radii give 21 taps along rows and 11 along columns, so one block has to serve
        // two different kernels.
        ASSERT_EQ(blurImage(host.record(), fromHost.map(), fromHost.map(), 40, 20), 0);
        EXPECT_EQ(host.allocations(), 1) << "one block of work memory for both directions";
        EXPECT_EQ(host.outstandingBuffers(), 0);
    }
    TestHost heapOnly;
    heapOnly.withoutBufferServices();
    // The same blur without buffer services has to take its work memory from the heap, which must
    // not affect the bytes.
    ASSERT_EQ(blurImage(heapOnly.record(), fromHeap.map(), fromHeap.map(), 40, 20), 0);
    EXPECT_EQ(testing::describeDifference(fromHost, fromHeap), "");
}

// Both directions run from one block of work memory: when it cannot be had,
// nothing has been written.
TEST(BlurImage, HostAllocationErrorIsReturnedAtOnceWithTheImageUnchanged) {
    TestImage photo(20, 24, 3);
    photo.fillPhotoLike(2);
    // Both directions, rows alone and columns alone are tried, since each must ask for memory
    // before it writes a pixel.
    for (auto [rowRadius, columnRadius] : {std::pair{8, 8}, {8, 0}, {0, 8}}) {
        TestHost host;
        // The first request fails with -1, and that same code must come back from blurImage.
        host.failAllocation(1, -1);
        TestImage image = photo;
        EXPECT_EQ(blurImage(host.record(), image.map(), image.map(), rowRadius, columnRadius), -1);
        EXPECT_EQ(testing::describeDifference(image, photo), "") << rowRadius << "/" << columnRadius;
        EXPECT_EQ(host.outstandingBuffers(), 0);
    }
}

TEST(BlurImage, MultichannelIsRefusedAndLeftUnchanged) {
    TestHost host;
    TestImage image(10, 10, 3, 0, kModeMultichannel);
    image.fillRandom(6);
    const TestImage before = image;
    // Radius 8 calls for a real pass of 5 taps, so the refusal cannot be mistaken for the early
    // return of a radius without a kernel.
    EXPECT_EQ(blurImage(host.record(), image.map(), image.map(), 8, 8), kResultUnsupportedMode);
    EXPECT_EQ(testing::describeDifference(image, before), "");
    EXPECT_EQ(host.outstandingBuffers(), 0);
}

// Each row is blurred along both directions at once, and reported once.
TEST(BlurImage, ReportsProgressOnceForEveryRow) {
    TestHost host;
    TestImage image(5, 8, 3);
    blurImage(host.record(), image.map(), image.map(), 4, 4);
    // Reports count the rows from 0, so the last is 4 of 5. Separate row and column passes would
    // go through the numbers twice.
    EXPECT_EQ(host.progressCalls(), (std::vector<std::pair<int32_t, int32_t>>{{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}}));
}

}  // namespace
}  // namespace kivo
