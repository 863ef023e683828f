#include "SharpenImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kivo/separable/LinePass.h"
#include "kivo/separable/WeightedSums.h"

namespace kivo {

#if defined(__x86_64__) || defined(__i386__)
void sharpenBytesAvx2(const uint8_t* const* taps, const BlurKernel& kernel, int32_t first, int32_t count,
                      int32_t contrast, int32_t threshold, uint8_t* out);
#endif

// The thousandths decide a byte when contrast × the kernel's slack stays far
// below the 0.001 between thousandths (every contrast the controls offer).
bool thousandthsDecide(const BlurKernel& kernel, int32_t contrast);
// 1000 × ceil(threshold / 2), 0 for thresholds of 0 and below, at most
// 256 000 (every |d| is below 256).
int32_t keepBelow(int32_t threshold);

int32_t sharpenKernelLength(int32_t radius) {
    const int32_t n = 2 * (radius / 2) + 1;
    return n > kMaxKernelLength ? kMaxKernelLength : n;
}

uint8_t sharpenedByte(uint8_t centre, double blurred, int32_t contrast, int32_t threshold) {
    const float m = centre;
    double d = m - blurred;
    if (std::abs(2 * static_cast<int32_t>(std::trunc(d))) < threshold) d = 0;
    const double t = std::clamp(m + d * contrast, 0.0, 255.0);
    return static_cast<uint8_t>(std::trunc(t));
}

bool thousandthsDecide(const BlurKernel& kernel, int32_t contrast) {
    return contrast >= -100 && contrast <= 100 && kernel.thousandthsSlack * std::abs(contrast) < 0.0009;
}

int32_t keepBelow(int32_t threshold) {
    if (threshold <= 0) return 0;
    return 1000 * static_cast<int32_t>(std::min<int64_t>((int64_t{threshold} + 1) / 2, 256));
}

namespace {

// In thousandths, with |e| ≤ the kernel's slack: D = 1000 m − T = 1000 (d + e)
// and U = 1000 m + D × contrast = 1000 (t + e × contrast).
// |2 × trunc(d)| < threshold exactly when |d| < ceil(threshold / 2), so the
// byte is kept for |D| below keepBelow = 1000 × ceil(threshold / 2), and only
// |D| = keepBelow is open. Otherwise t clamps to 0 for U ≤ 0 and to 255 above
// 255 000, and truncates to U / 1000 between, unless U is a multiple of 1000.
// Returns false for a byte the thousandths leave open.
bool sharpenFromThousandths(int32_t centre, int32_t sum, int32_t contrast, int32_t keepBelow, uint8_t& out) {
    const int32_t d = 1000 * centre - sum;
    const int32_t size = std::abs(d);
    if (size == keepBelow && keepBelow > 0) return false;
    if (size < keepBelow) {
        out = static_cast<uint8_t>(centre);
        return true;
    }
    const int32_t t = 1000 * centre + d * contrast;
    if (t <= 0) {
        out = 0;
        return true;
    }
    if (t > 255000) {
        out = 255;
        return true;
    }
    if (t % 1000 == 0) return false;
    out = static_cast<uint8_t>(t / 1000);
    return true;
}

void sharpenBytesPortable(const uint8_t* const* taps, const BlurKernel& kernel, int32_t first, int32_t count,
                          int32_t contrast, int32_t threshold, uint8_t* out) {
    const uint8_t* centre = taps[(kernel.length - 1) / 2];
    const bool decide = thousandthsDecide(kernel, contrast);
    const int32_t keep = keepBelow(threshold);
    int32_t sums[kSumBlock];
    for (int32_t start = 0; start < count; start += kSumBlock) {
        const int32_t block = std::min(kSumBlock, count - start);
        if (decide) thousandthSumsPortable(taps, kernel, first + start, block, sums);
        for (int32_t j = 0; j < block; ++j) {
            const int32_t i = first + start + j;
            if (!decide || !sharpenFromThousandths(centre[i], sums[j], contrast, keep, out[start + j]))
                out[start + j] = sharpenedByte(centre[i], exactSum(taps, kernel, i), contrast, threshold);
        }
    }
}

LineStage sharpenStage(const PixelMap& map, int32_t n, PassDirection direction, int32_t contrast,
                       int32_t threshold) {
    const BlurKernel& kernel = *findBlurKernel(n);
    const int32_t count = lineBytes(map);
    return {direction, n, 0,
            [&kernel, count, contrast, threshold](const uint8_t* const* taps, int32_t, uint8_t* line, uint8_t*) {
                sharpenLine(taps, kernel, count, contrast, threshold, line);
            }};
}

}  // namespace

void sharpenLine(const uint8_t* const* taps, const BlurKernel& kernel, int32_t count, int32_t contrast,
                 int32_t threshold, uint8_t* line) {
#if defined(__x86_64__) || defined(__i386__)
    if (hasAvx2() && thousandthsDecide(kernel, contrast))
        return sharpenBytesAvx2(taps, kernel, 0, count, contrast, threshold, line);
#endif
    sharpenLinePortable(taps, kernel, count, contrast, threshold, line);
}

void sharpenLinePortable(const uint8_t* const* taps, const BlurKernel& kernel, int32_t count, int32_t contrast,
                         int32_t threshold, uint8_t* line) {
    sharpenBytesPortable(taps, kernel, 0, count, contrast, threshold, line);
}

int16_t sharpenColumns(const FilterRecord* record, const PixelMap& source, const PixelMap& destination, int32_t n,
                       int32_t contrast, int32_t threshold) {
    return runPass(record, source, destination,
                   sharpenStage(destination, n, PassDirection::alongColumns, contrast, threshold));
}

int16_t sharpenRows(const FilterRecord* record, const PixelMap& source, const PixelMap& destination, int32_t n,
                    int32_t contrast, int32_t threshold) {
    return runPass(record, source, destination,
                   sharpenStage(destination, n, PassDirection::alongRows, contrast, threshold));
}

int16_t sharpenImage(const FilterRecord* record, const PixelMap& source, const PixelMap& destination,
                     int32_t radius, int32_t contrast, int32_t threshold) {
    const int32_t n = sharpenKernelLength(radius);
    if (n <= 1) return 0;
    return runPasses(record, source, destination,
                     sharpenStage(destination, n, PassDirection::alongColumns, contrast, threshold),
                     sharpenStage(destination, n, PassDirection::alongRows, contrast, threshold));
}

}  // namespace kivo
