/*
 * Builds, at compile time, one symmetric blur kernel for each odd length from 1 to 51, and answers
 * lookups into that table. Each kernel carries its weights as whole thousandths, as floats, and as
 * the scaled difference between the two, so integer sums can reproduce the rounding of the float
 * weights. Static assertions check the finished table, so a wrong constant stops the build. At run
 * time a radius becomes a length, and the length an index into the table, which is only read.
 */
#include "kivo/separable/BlurKernelTable.h"

namespace kivo {

namespace {

// The first (n + 1) / 2 weights of each kernel in thousandths, from the
// outside in (the last is the centre; the others mirror), n = 1, 3, … 51.
constexpr int16_t kHalfKernels[] = {
    1000,
    85, 830,
    35, 189, 552,
    18, 78, 221, 366,
    13, 42, 109, 205, 262,
    10, 28, 63, 121, 177, 202,
    9, 20, 42, 77, 117, 152, 166,
    7, 15, 29, 51, 81, 112, 134, 142,
    5, 10, 20, 35, 55, 81, 105, 124, 130,
    4, 8, 14, 25, 39, 59, 80, 99, 113, 118,
    3, 6, 11, 19, 29, 43, 61, 78, 93, 104, 106,
    4, 6, 11, 16, 25, 35, 48, 61, 74, 84, 90, 92,
    3, 6, 9, 14, 20, 28, 38, 49, 60, 70, 78, 83, 84,
    3, 4, 7, 11, 15, 22, 30, 39, 48, 59, 68, 75, 79, 80,
    3, 4, 7, 10, 14, 19, 25, 32, 40, 48, 56, 64, 71, 71, 72,
    2, 4, 5, 8, 11, 15, 20, 26, 33, 40, 48, 55, 62, 67, 69, 70,
    2, 4, 5, 7, 10, 14, 18, 23, 28, 34, 40, 47, 53, 58, 62, 63, 64,
    2, 3, 5, 6, 9, 11, 15, 19, 24, 29, 34, 41, 46, 51, 56, 59, 60, 60,
    2, 3, 4, 5, 7, 10, 13, 16, 20, 25, 29, 34, 41, 45, 50, 54, 56, 57, 58,
    2, 2, 3, 5, 6, 8, 11, 14, 17, 21, 25, 30, 35, 40, 44, 48, 52, 54, 55, 56,
    2, 2, 3, 4, 6, 7, 9, 12, 15, 18, 22, 26, 30, 35, 39, 43, 47, 50, 52, 52, 52,
    2, 2, 3, 4, 5, 7, 8, 11, 13, 16, 19, 23, 26, 30, 34, 38, 42, 45, 48, 49, 50, 50,
    1, 2, 3, 4, 5, 6, 7, 9, 12, 14, 17, 20, 23, 27, 30, 34, 38, 41, 43, 45, 47, 48, 48,
    1, 2, 3, 4, 5, 6, 7, 8, 10, 13, 15, 18, 21, 24, 27, 30, 33, 36, 39, 41, 43, 45, 46, 46,
    1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 16, 18, 21, 24, 27, 30, 33, 36, 38, 40, 41, 42, 43, 44,
    1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 16, 19, 21, 24, 27, 29, 32, 34, 36, 38, 40, 41, 41, 42,
};
// Kernel i takes i + 1 values, so 26 kernels take 26 × 27 / 2 = 351. The values are read in one
// run, so one missing or extra would shift all later kernels.
static_assert(sizeof(kHalfKernels) / sizeof(kHalfKernels[0]) == kKernelCount * (kKernelCount + 1) / 2);

constexpr double absolute(double x) { return x < 0 ? -x : x; }

// The smallest weight, 0.001, lies just above 2^-10, where floats are 2^-33 apart; times 1000 = 8
// × 125, every distance is a whole multiple of 2^-30.
constexpr double kExcessScale = 1073741824.0;  // 2^30

constexpr std::array<BlurKernel, kKernelCount> buildTable() {
    std::array<BlurKernel, kKernelCount> table{};
    // Runs on across kernels and is not reset: kernel i starts at i(i + 1) / 2.
    int32_t next = 0;
    for (int32_t i = 0; i < kKernelCount; ++i) {
        BlurKernel& kernel = table[i];
        kernel.length = 2 * i + 1;
        for (int32_t k = 0; k <= i; ++k) {
            int16_t t = kHalfKernels[next++];
            kernel.thousandths[k] = t;
            // For i = 2 this gives 35, 189, 552, 189, 35; at k = i both writes hit the centre.
            kernel.thousandths[kernel.length - 1 - k] = t;
        }
        double slack = 0;
        for (int32_t k = 0; k < kernel.length; ++k) {
            // Rounds t / 1000 to double, then to float; the tests check that
            // this is the float nearest the exact thousandths.
            kernel.weights[k] = static_cast<float>(kernel.thousandths[k] / 1000.0);
            // 1000 × w_k is exact in double (24 + 10 bits) and so is its
            // distance to t_k.
            const double distance = 1000.0 * static_cast<double>(kernel.weights[k]) - kernel.thousandths[k];
            // Absolute values, because bytes vary from tap to tap and errors of opposite sign need
            // not cancel.
            slack += absolute(distance);
            kernel.excess[k] = static_cast<int32_t>(distance * kExcessScale);
        }
        // × 255 / 1000, widened a little to stay an upper bound despite the
        // rounding of this sum.
        kernel.thousandthsSlack = slack * 0.255 * 1.001;
    }
    return table;
}

constexpr bool sumsToOneThousand(const BlurKernel& kernel) {
    int32_t sum = 0;
    for (int32_t k = 0; k < kernel.length; ++k) sum += kernel.thousandths[k];
    return sum == 1000;
}

// A sum of exactly 1000 leaves flat areas unchanged: bytes of value b give (1000b + 500) / 1000 =
// b. It also holds T + 500 to 255 500, on which the vector forms' 16-bit division relies.
constexpr bool everyKernelSumsToOneThousand(const std::array<BlurKernel, kKernelCount>& table) {
    for (const BlurKernel& kernel : table)
        if (!sumsToOneThousand(kernel)) return false;
    return true;
}

// The excess holds each weight's distance from its thousandths exactly,
// within 2^15, so that a sum of 51 bytes times it fits 32 bits.
constexpr bool everyExcessIsExact(const std::array<BlurKernel, kKernelCount>& table) {
    for (const BlurKernel& kernel : table)
        for (int32_t k = 0; k < kernel.length; ++k)
            if (absolute(kernel.excess[k]) > 32768 || kernel.excess[k] / kExcessScale !=
                1000.0 * static_cast<double>(kernel.weights[k]) - kernel.thousandths[k])
                return false;
    return true;
}

constexpr std::array<BlurKernel, kKernelCount> kTable = buildTable();
static_assert(everyKernelSumsToOneThousand(kTable), "every kernel sums to 1000 thousandths");
static_assert(everyExcessIsExact(kTable), "every weight's excess is a whole number of 2^-30");

}  // namespace

const std::array<BlurKernel, kKernelCount> blurKernelTable = kTable;

// Null for an even length or one out of range; n = 5 gives index 2. The pointer is into the static
// table, so blur stages can keep a reference to the kernel.
const BlurKernel* findBlurKernel(int32_t n) {
    if (n < 1 || n > kMaxKernelLength || n % 2 == 0) return nullptr;
    return &blurKernelTable[(n - 1) / 2];
}

// The division drops the remainder: radius 0 to 3 gives length 1, which blurImage treats as no
// blur, 4 gives 3, and 10 gives 5.
int32_t kernelLength(int32_t radius) {
    int32_t n = 2 * (radius / 4) + 1;
    return n > kMaxKernelLength ? kMaxKernelLength : n;
}

// Both arrays need room for n entries and stay untouched when no kernel has that length. Offsets
// are in bytes from the output pixel and take no account of the map's edges: n = 5 with a stride
// of 4 gives -8, -4, 0, 4, 8.
void blurKernel(const PixelMap& map, float* weights, ptrdiff_t* offsets, int32_t n, bool alongRows) {
    const BlurKernel* kernel = findBlurKernel(n);
    if (!kernel) return;
    const ptrdiff_t stride = alongRows ? map.pixelStride : map.rowStride;
    const int32_t half = (n - 1) / 2;
    for (int32_t k = 0; k < n; ++k) {
        weights[k] = kernel->weights[k];
        offsets[k] = (k - half) * stride;
    }
}

}  // namespace kivo
