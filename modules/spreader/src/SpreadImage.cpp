#include "SpreadImage.h"

#include <algorithm>
#include <cstring>

#include "kivo/separable/LinePass.h"

namespace kivo {

namespace {

struct Larger {
    uint8_t operator()(uint8_t a, uint8_t b) const { return a > b ? a : b; }
};
struct Smaller {
    uint8_t operator()(uint8_t a, uint8_t b) const { return a < b ? a : b; }
};

template <class Op>
void combine(const uint8_t* a, const uint8_t* b, size_t count, uint8_t* out, Op op) {
    for (size_t i = 0; i < count; ++i) out[i] = op(a[i], b[i]);
}

// The extremum of pixels x … x + n − 1 of in (columns + n − 1 pixels) for
// each output pixel x, plane by plane, through windows that double: after
// step k, a[x] holds the extremum of the 2^k pixels from x; two windows of w
// (the largest power of two up to n) overlapping by 2w − n cover the n.
// a and b are scratch lines the length of in.
template <class Op>
void alongLine(const uint8_t* in, int32_t columns, int32_t pixelStride, int32_t n, uint8_t* a, uint8_t* b,
               uint8_t* out, Op op) {
    const size_t pixel = static_cast<size_t>(pixelStride);
    size_t windows = static_cast<size_t>(columns + n - 1);  // pixels whose window lies inside in
    const uint8_t* current = in;
    int32_t width = 1;
    for (; 2 * width <= n; width *= 2) {
        windows -= static_cast<size_t>(width);
        combine(current, current + width * pixel, windows * pixel, a, op);
        current = a;
        std::swap(a, b);
    }
    combine(current, current + (n - width) * pixel, static_cast<size_t>(columns) * pixel, out, op);
}

// Along columns, the running extremum of van Herk and Gil–Werman, a whole
// line per step. The tap lines of output row y are the elements y … y + n − 1
// of the column with h edge rows added at each end. At the start of each
// block of n elements, the suffix extrema of the block are taken from the
// taps; each later row of the block meets its suffix extremum with the
// running prefix extremum of the next block, which grows by the window's
// last tap line: three comparisons a byte, whatever n is.
template <class Op>
void alongColumns(const uint8_t* const* taps, int32_t y, int32_t n, size_t count, uint8_t* suffix, uint8_t* prefix,
                  uint8_t* line, Op op) {
    const int32_t j = y % n;
    if (j == 0) {
        std::memcpy(suffix + (n - 1) * count, taps[n - 1], count);
        for (int32_t k = n - 2; k >= 0; --k) combine(suffix + (k + 1) * count, taps[k], count, suffix + k * count, op);
        std::memcpy(line, suffix, count);
        return;
    }
    if (j == 1)
        std::memcpy(prefix, taps[n - 1], count);
    else
        combine(prefix, taps[n - 1], count, prefix, op);
    combine(suffix + static_cast<size_t>(j) * count, prefix, count, line, op);
}

LineStage spreadStage(const PixelMap& map, int32_t n, PassDirection direction, Extremum extremum) {
    const int32_t columns = mapColumns(map), pixel = map.pixelStride;
    const size_t count = static_cast<size_t>(lineBytes(map));
    if (direction == PassDirection::alongRows) {
        const size_t padded = static_cast<size_t>(columns + n - 1) * static_cast<size_t>(pixel);
        return {direction, n, 2 * padded,
                [=](const uint8_t* const* taps, int32_t, uint8_t* line, uint8_t* extra) {
                    if (extremum == Extremum::maximum)
                        alongLine(taps[0], columns, pixel, n, extra, extra + padded, line, Larger{});
                    else
                        alongLine(taps[0], columns, pixel, n, extra, extra + padded, line, Smaller{});
                }};
    }
    return {direction, n, (n + 1) * count,
            [=](const uint8_t* const* taps, int32_t y, uint8_t* line, uint8_t* extra) {
                if (extremum == Extremum::maximum)
                    alongColumns(taps, y, n, count, extra, extra + n * count, line, Larger{});
                else
                    alongColumns(taps, y, n, count, extra, extra + n * count, line, Smaller{});
            },
            n};  // a band starts a block of the running extremum
}

}  // namespace

int32_t windowSize(int32_t radius) {
    const int32_t n = 2 * (radius / 4) + 1;
    return n > kMaxTaps ? kMaxTaps : n;
}

int16_t spreadRows(const FilterRecord* record, const PixelMap& source, const PixelMap& destination, int32_t n,
                   Extremum extremum) {
    return runPass(record, source, destination, spreadStage(destination, n, PassDirection::alongRows, extremum));
}

int16_t spreadColumns(const FilterRecord* record, const PixelMap& source, const PixelMap& destination, int32_t n,
                      Extremum extremum) {
    return runPass(record, source, destination,
                   spreadStage(destination, n, PassDirection::alongColumns, extremum));
}

int16_t spreadImage(const FilterRecord* record, const PixelMap& source, const PixelMap& destination,
                    int32_t radius, Extremum extremum) {
    const int32_t n = windowSize(radius);
    if (n <= 1) return 0;
    return runPasses(record, source, destination, spreadStage(destination, n, PassDirection::alongRows, extremum),
                     spreadStage(destination, n, PassDirection::alongColumns, extremum));
}

}  // namespace kivo
