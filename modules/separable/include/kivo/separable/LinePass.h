// One-dimensional passes over the colour planes of a PixelMap, with the edge
// pixels of a row or column repeated beyond the border: the shape shared by
// the spreads, the blurs and the sharpen.
//
// A pass computes each output row y from the n lines of a window centred on
// it. A line is columns × pixelStride bytes laid out like an image row, so
// byte i of every line belongs to the same column and plane, and a filter can
// run along the bytes of a row whatever the number of planes:
//   along columns, tap line k is image row y + k − h  (h = (n − 1) / 2);
//   along rows, tap line k is row y shifted by k − h pixels.
//
// A pass works in place. It keeps private copies of just the original lines
// its window still needs: along rows, the current row laid out with its edge
// pixels repeated; along columns, the last n rows, in a ring.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "kivo/framework/Effect.h"
#include "kivo/framework/ImageHelpers.h"

namespace kivo {

// The widest window of any pass: 51 taps.
inline constexpr int32_t kMaxTaps = 51;

enum class PassDirection { alongRows, alongColumns };

inline uint8_t* mapRow(const PixelMap& map, int32_t y) {
    return mapBytes(map) + static_cast<ptrdiff_t>(y) * map.rowStride;
}
inline int32_t lineBytes(const PixelMap& map) { return mapColumns(map) * map.pixelStride; }

// The tap lines of the output rows of a pass over map (1 ≤ n ≤ kMaxTaps),
// taken from private copies in scratch memory of scratchBytes. forRow is
// called for the rows in order, 0, 1, 2 …, each before that row of map is
// overwritten.
class TapLines {
public:
    static size_t scratchBytes(const PixelMap& map, PassDirection direction, int32_t n);

    TapLines(const PixelMap& map, PassDirection direction, int32_t n, uint8_t* scratch);

    // The n tap lines of output row y; valid until the next call.
    const uint8_t* const* forRow(int32_t y);

private:
    void layOutPaddedRow(int32_t y);
    // The ring's copy of original row r, the row index clamped into the map.
    const uint8_t* ringRow(int32_t r) const;

    const PixelMap& map_;
    PassDirection direction_;
    int32_t n_, half_, rows_;
    size_t lineBytes_;
    uint8_t* scratch_;
    int32_t copiedRows_ = 0;  // along columns: rows 0 … copiedRows_ − 1 have entered the ring
    std::array<const uint8_t*, kMaxTaps> taps_{};
};

namespace detail {
int16_t beginPass(const FilterRecord* record, const PixelMap& source, const PixelMap& destination,
                  size_t scratchBytes, WorkBuffer& scratch, int32_t& planes);
// The line row y is written into: the destination row itself when every
// plane is a colour plane, else a line of scratch.
uint8_t* outputLine(const PixelMap& destination, int32_t planes, uint8_t* scratchLine, int32_t y);
void finishRow(const FilterRecord* record, const PixelMap& destination, int32_t planes,
               const uint8_t* scratchLine, int32_t y);
}  // namespace detail

// Runs one pass of n taps along direction over the colour planes of
// destination, which starts as a copy of source (the filter passes one map
// as both): -30101 when the image mode has no colour planes; else work memory
// for the tap lines and extraScratch bytes more (from the host's buffer
// services when offered, else the heap; an allocation error is returned at
// once); then for each row y, in order, filterRow(taps, y, line, extra) fills
// line (columns × pixelStride bytes) from the n tap lines, the colour-plane
// bytes of line are stored in row y and progress is reported; last, the work
// memory is released.
template <class FilterRow>
int16_t runPass(const FilterRecord* record, const PixelMap& source, const PixelMap& destination,
                PassDirection direction, int32_t n, size_t extraScratch, FilterRow&& filterRow) {
    const size_t tapBytes = TapLines::scratchBytes(destination, direction, n);
    WorkBuffer scratch;
    int32_t planes = 0;
    int16_t result = detail::beginPass(record, source, destination, tapBytes + extraScratch, scratch, planes);
    if (result != 0) return result;
    TapLines taps(destination, direction, n, scratch.data);
    uint8_t* extra = scratch.data + tapBytes;
    uint8_t* scratchLine = extra + extraScratch;
    const int32_t rows = mapColumns(destination) > 0 ? mapRows(destination) : 0;
    for (int32_t y = 0; y < rows; ++y) {
        filterRow(taps.forRow(y), y, detail::outputLine(destination, planes, scratchLine, y), extra);
        detail::finishRow(record, destination, planes, scratchLine, y);
    }
    releaseWorkBuffer(record, scratch);
    return 0;
}

}  // namespace kivo
