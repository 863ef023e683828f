/*
 * Computes blur, sharpen and spread passes byte by byte in plain arithmetic, as a yardstick for
 * faster code. Taps turns a byte's coordinates and a tap number into a clamped position, and
 * eachColourByte walks the image and stores what a given function makes of each byte. Each pass
 * reads from a copy of the image taken at its start, so bytes already written never feed later
 * ones.
 */
#include "ReferenceFilters.h"

#include <cmath>
#include <cstdlib>

#include "kivo/framework/Effect.h"
#include "kivo/separable/BlurKernelTable.h"

namespace kivo::testing {

namespace {

// The sample positions of one pass: for byte (y, x, p), tap k reads
// centre + offset k clamped to the first and last position of that row (or
// column) and plane.
struct Taps {
    Taps(TestImage& image, int32_t n_, bool alongRows_) : n(n_), alongRows(alongRows_), map(image.map()) {
        const ptrdiff_t stride = alongRows ? map.pixelStride : map.rowStride;
        // For n = 5 and a stride of 4 the offsets are −8, −4, 0, 4, 8. The array has 51 places, so
        // n must not exceed 51.
        for (int32_t k = 0; k < n; ++k) offsets[k] = (k - (n - 1) / 2) * stride;
    }
    ptrdiff_t position(int32_t y, int32_t x, int32_t p, int32_t k) const {
        const ptrdiff_t centre = static_cast<ptrdiff_t>(y) * map.rowStride + static_cast<ptrdiff_t>(x) * map.pixelStride + p;
        ptrdiff_t first, last;
        if (alongRows) {
            // The plane is part of both limits, so clamping stays in the same plane. In row 0 with
            // three pixels of 4 bytes, plane 1 runs from 1 to 9, and the tap left of pixel 0, at
            // −3, moves to 1.
            first = static_cast<ptrdiff_t>(y) * map.rowStride + p;
            last = static_cast<ptrdiff_t>(map.right - map.left - 1) * map.pixelStride + first;
        } else {
            first = static_cast<ptrdiff_t>(x) * map.pixelStride + p;
            last = static_cast<ptrdiff_t>(map.bottom - map.top - 1) * map.rowStride + first;
        }
        ptrdiff_t at = centre + offsets[k];
        return at < first ? first : at > last ? last : at;
    }
    int32_t n;
    bool alongRows;
    const PixelMap map;
    ptrdiff_t offsets[51] = {};
};

template <class Sample>
void eachColourByte(TestImage& image, Sample sample) {
    // The copy keeps the original bytes readable while the image is overwritten.
    const TestImage source = image;
    const int32_t planes = colourPlaneCount(image.imageMode, 0);
    for (int32_t y = 0; y < image.rows; ++y)
        for (int32_t x = 0; x < image.columns; ++x)
            for (int32_t p = 0; p < planes; ++p) image.at(y, x, p) = sample(source.bytes.data(), y, x, p);
}

double weightedSum(const uint8_t* source, const Taps& taps, const float* weights, int32_t y, int32_t x, int32_t p) {
    double sum = 0;
    // Each float weight is widened before the product, so the products and the sum are formed in
    // double.
    for (int32_t k = 0; k < taps.n; ++k) sum += source[taps.position(y, x, p, k)] * static_cast<double>(weights[k]);
    return sum;
}

}  // namespace

// 91.5 gives 92 and anything just under it gives 91. The sum must round to 0 to 255, since the
// cast to a byte would wrap; white blurred to slightly over 255 still gives 255.
uint8_t roundedHalfUp(double sum) {
    double rounded = sum - std::trunc(sum) < 0.5 ? std::floor(sum) : std::ceil(sum);
    return static_cast<uint8_t>(static_cast<int32_t>(rounded));
}

void referenceBlurPass(TestImage& image, int32_t n, bool alongRows) {
    float weights[51] = {};
    ptrdiff_t offsets[51] = {};
    blurKernel(image.map(), weights, offsets, n, alongRows);
    const Taps taps(image, n, alongRows);
    eachColourByte(image, [&](const uint8_t* source, int32_t y, int32_t x, int32_t p) {
        return roundedHalfUp(weightedSum(source, taps, weights, y, x, p));
    });
}

void referenceSharpenPass(TestImage& image, int32_t n, bool alongRows, int32_t contrast, int32_t threshold) {
    float weights[51] = {};
    ptrdiff_t offsets[51] = {};
    blurKernel(image.map(), weights, offsets, n, alongRows);
    const Taps taps(image, n, alongRows);
    eachColourByte(image, [&](const uint8_t* source, int32_t y, int32_t x, int32_t p) {
        // The centre tap has offset 0, so clamping never moves it and m is the byte itself.
        float m = source[taps.position(y, x, p, (n - 1) / 2)];
        double b = weightedSum(source, taps, weights, y, x, p);
        double d = m - b;
        // The difference is cut to a whole number before doubling. At a threshold of 5, a
        // difference of 2.9 counts as 4 and is dropped, while 3.0 counts as 6 and stays with its
        // fraction. A threshold of 0 drops nothing.
        if (std::abs(2 * static_cast<int32_t>(std::trunc(d))) < threshold) d = 0;
        // With m = 100, b = 90.5 and contrast 2, t is 100 + 9.5 × 2 = 119.
        double t = m + d * contrast;
        // Clamping comes before the cast, as a value outside 0 to 255 has no byte to convert to.
        // The fraction is then cut off, not rounded as in the blur.
        if (t < 0) t = 0;
        if (t >= 255) t = 255;
        return static_cast<uint8_t>(std::trunc(t));
    });
}

void referenceSpreadPass(TestImage& image, int32_t n, bool alongRows, bool maximum) {
    const Taps taps(image, n, alongRows);
    eachColourByte(image, [&](const uint8_t* source, int32_t y, int32_t x, int32_t p) {
        // Starting from tap 0 and not from a fixed 0 or 255 lets one loop serve both maximum and
        // minimum; with n = 1 the byte is returned unchanged.
        uint8_t kept = source[taps.position(y, x, p, 0)];
        for (int32_t k = 1; k < n; ++k) {
            uint8_t value = source[taps.position(y, x, p, k)];
            kept = maximum ? (value > kept ? value : kept) : (value < kept ? value : kept);
        }
        return kept;
    });
}

}  // namespace kivo::testing
