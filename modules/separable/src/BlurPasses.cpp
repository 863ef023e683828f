#include "kivo/separable/BlurPasses.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "kivo/separable/WeightedSums.h"

namespace kivo {

#if defined(__x86_64__) || defined(__i386__)
void blurBytesAvx2(const uint8_t* const* taps, const BlurKernel& kernel, int32_t first, int32_t count, uint8_t* out);
void blurBytesAvx512(const uint8_t* const* taps, const BlurKernel& kernel, int32_t first, int32_t count,
                     uint8_t* out);
#endif

// In thousandths, sum + 0.5 = (T + 500) / 1000 + e with |e| < 1e-5, so its
// floor is (T + 500) / 1000 unless T + 500 is a whole multiple of 1000: there
// the sum lies within e of a half, and one less where it lies below it.
void blurBytesPortable(const uint8_t* const* taps, const BlurKernel& kernel, int32_t first, int32_t count,
                       uint8_t* out) {
    int32_t sums[kSumBlock];
    for (int32_t start = 0; start < count; start += kSumBlock) {
        const int32_t block = std::min(kSumBlock, count - start);
        thousandthSumsPortable(taps, kernel, first + start, block, sums);
        for (int32_t j = 0; j < block; ++j) {
            const int32_t shifted = sums[j] + 500;
            const bool below = shifted % 1000 == 0 && belowHalf(taps, kernel, first + start + j);
            out[start + j] = static_cast<uint8_t>(shifted / 1000 - below);
        }
    }
}

void blurLine(const uint8_t* const* taps, const BlurKernel& kernel, int32_t count, uint8_t* line) {
    static const BlurLineForm fastest = blurLineForms().front();
    fastest(taps, kernel, count, line);
}

std::vector<BlurLineForm> blurLineForms() {
    std::vector<BlurLineForm> forms;
#if defined(__x86_64__) || defined(__i386__)
    if (hasAvx512())
        forms.push_back([](const uint8_t* const* taps, const BlurKernel& kernel, int32_t count, uint8_t* line) {
            blurBytesAvx512(taps, kernel, 0, count, line);
        });
    if (hasAvx2())
        forms.push_back([](const uint8_t* const* taps, const BlurKernel& kernel, int32_t count, uint8_t* line) {
            blurBytesAvx2(taps, kernel, 0, count, line);
        });
#endif
    forms.push_back(blurLinePortable);
    return forms;
}

void blurLinePortable(const uint8_t* const* taps, const BlurKernel& kernel, int32_t count, uint8_t* line) {
    blurBytesPortable(taps, kernel, 0, count, line);
}

namespace {

// Along rows, a row of columns pixels of pixel bytes: the outputs whose taps
// all lie in the row are blurred from the row itself, the h at each end from
// a short copy of the end pixels with the edge pixel repeated h times
// (in scratch of edgeScratchBytes); a row of 2h pixels or fewer is laid out
// whole with its edges repeated. Each end takes at least kEndBytes, a
// vector's width, where the row allows, so that the vector forms take it;
// the outputs it shares with the middle come out the same.
constexpr int32_t kEndBytes = 16;

size_t edgeScratchBytes(int32_t columns, int32_t pixel, int32_t n) {
    return static_cast<size_t>(columns + n - 1) * static_cast<size_t>(pixel);
}

void blurRow(const uint8_t* row, const BlurKernel& kernel, int32_t columns, int32_t pixel, uint8_t* line,
             uint8_t* scratch) {
    const int32_t n = kernel.length, half = (n - 1) / 2;
    const size_t bytes = static_cast<size_t>(pixel);
    std::array<const uint8_t*, kMaxTaps> taps;
    // Pixels first … first + count − 1 of the row, after h repeats of pixel
    // first (repeatFirst) and before h repeats of the last (repeatLast),
    // blurred into outCount pixels from pixel outX of line.
    auto blurPadded = [&](int32_t first, int32_t count, bool repeatFirst, bool repeatLast, int32_t outX,
                          int32_t outCount) {
        uint8_t* out = scratch;
        for (int32_t k = 0; repeatFirst && k < half; ++k, out += bytes)
            std::memcpy(out, row + static_cast<size_t>(first) * bytes, bytes);
        std::memcpy(out, row + static_cast<size_t>(first) * bytes, static_cast<size_t>(count) * bytes);
        out += static_cast<size_t>(count) * bytes;
        for (int32_t k = 0; repeatLast && k < half; ++k, out += bytes) std::memcpy(out, out - bytes, bytes);
        for (int32_t k = 0; k < n; ++k) taps[k] = scratch + static_cast<size_t>(k) * bytes;
        blurLine(taps.data(), kernel, outCount * pixel, line + static_cast<size_t>(outX) * bytes);
    };
    if (columns <= 2 * half) return blurPadded(0, columns, true, true, 0, columns);
    for (int32_t k = 0; k < n; ++k) taps[k] = row + static_cast<size_t>(k) * bytes;
    blurLine(taps.data(), kernel, (columns - 2 * half) * pixel, line + static_cast<size_t>(half) * bytes);
    const int32_t ends = std::min(std::max(half, (kEndBytes + pixel - 1) / pixel), columns - half);
    blurPadded(0, ends + half, true, false, 0, ends);
    blurPadded(columns - ends - half, ends + half, false, true, columns - ends, ends);
}

LineStage blurStage(const PixelMap& map, int32_t n, PassDirection direction) {
    const BlurKernel& kernel = *findBlurKernel(n);
    const int32_t count = lineBytes(map);
    if (direction == PassDirection::alongRows) {
        const int32_t columns = mapColumns(map), pixel = map.pixelStride;
        LineStage rows{direction, n, edgeScratchBytes(columns, pixel, n),
                       [&kernel, columns, pixel](const uint8_t* const* row, int32_t, uint8_t* line, uint8_t* extra) {
                           blurRow(row[0], kernel, columns, pixel, line, extra);
                       }};
        rows.padsItself = true;
        return rows;
    }
    return {direction, n, 0, [&kernel, count](const uint8_t* const* taps, int32_t, uint8_t* line, uint8_t*) {
                blurLine(taps, kernel, count, line);
            }};
}

}  // namespace

int16_t blurRows(const FilterRecord* record, const PixelMap& source, const PixelMap& destination, int32_t n) {
    return runPass(record, source, destination, blurStage(destination, n, PassDirection::alongRows));
}

int16_t blurColumns(const FilterRecord* record, const PixelMap& source, const PixelMap& destination, int32_t n) {
    return runPass(record, source, destination, blurStage(destination, n, PassDirection::alongColumns));
}

int16_t blurImage(const FilterRecord* record, const PixelMap& source, const PixelMap& destination,
                  int32_t rowRadius, int32_t columnRadius) {
    const int32_t rowLength = kernelLength(rowRadius), columnLength = kernelLength(columnRadius);
    if (rowLength > 1 && columnLength > 1)
        return runPasses(record, source, destination, blurStage(destination, rowLength, PassDirection::alongRows),
                         blurStage(destination, columnLength, PassDirection::alongColumns));
    if (rowLength > 1) return blurRows(record, source, destination, rowLength);
    if (columnLength > 1) return blurColumns(record, source, destination, columnLength);
    return 0;
}

}  // namespace kivo
