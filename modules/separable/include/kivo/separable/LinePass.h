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
// pixels repeated; along columns, the last n rows, in a ring. Two passes of
// different directions run as one: the ring then holds the rows as the pass
// along rows made them, or the line the pass along columns made is laid out
// for the pass along rows, so each row is read and written once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "kivo/framework/Effect.h"
#include "kivo/framework/ImageHelpers.h"

namespace kivo {

// The widest window of any pass: 51 taps.
inline constexpr int32_t kMaxTaps = 51;

enum class PassDirection { alongRows, alongColumns };

inline int32_t lineBytes(const PixelMap& map) { return mapColumns(map) * map.pixelStride; }

// Fills line (columns × pixelStride bytes) for output row y from the n tap
// lines; extra is the pass's own scratch of extraScratch bytes.
using RowFilter = std::function<void(const uint8_t* const* taps, int32_t y, uint8_t* line, uint8_t* extra)>;

// Makes the line a pass along columns reads for row r from that row's
// original bytes, when it reads more than the row itself.
using LineMaker = std::function<void(const uint8_t* original, int32_t r, uint8_t* line)>;

// Along columns with a maker, for a band of a map split into bands: the
// made lines of the first h and the last h rows of the band above, of the
// band itself and of the band below (null where there is none), each band's
// haloBytes made by makeEdges before any band starts.
struct MadeEdges {
    const uint8_t* above = nullptr;
    const uint8_t* own = nullptr;
    const uint8_t* below = nullptr;
};

// The tap lines of the output rows first … end − 1 of a pass over map
// (1 ≤ n ≤ kMaxTaps), taken from private copies in scratch memory of
// scratchBytes. forRow is called for those rows in order, each before that
// row of map is overwritten. Along columns, a band that does not cover the
// whole map reads the rows next to it, which other bands overwrite, from a
// halo: haloBytes of the h rows above it and the h rows below it, copied by
// copyHalo before any band starts. Along columns, makeLine (when given)
// makes each row's line from its original bytes as the row enters the
// window, so that a pass along rows feeds the pass along columns a row at a
// time while both rows stay in cache; a band then takes the lines of its
// own first and last h rows and of its neighbours' from edges, so that
// every row is made once.
class TapLines {
public:
    static size_t scratchBytes(const PixelMap& map, PassDirection direction, int32_t n);
    static size_t haloBytes(const PixelMap& map, PassDirection direction, int32_t n);

    TapLines(const PixelMap& map, PassDirection direction, int32_t n, uint8_t* scratch, int32_t first = 0,
             int32_t end = -1, const uint8_t* halo = nullptr, LineMaker makeLine = nullptr, MadeEdges edges = {});
    static void copyHalo(const PixelMap& map, PassDirection direction, int32_t n, int32_t first, int32_t end,
                         uint8_t* halo);
    // The made lines of rows first … first + h − 1, then of rows
    // end − h … end − 1, of those inside the band.
    static void makeEdges(const PixelMap& map, int32_t n, int32_t first, int32_t end, const LineMaker& makeLine,
                          uint8_t* edges);

    // The n tap lines of output row y; valid until the next call.
    const uint8_t* const* forRow(int32_t y);
    // Along rows: the n tap lines of a line laid out as a row of map, which
    // may be centre() itself.
    const uint8_t* const* forLine(const uint8_t* line);
    // Along rows: where a line's own pixels lie among its repeated edges.
    uint8_t* centre() const { return scratch_ + static_cast<size_t>(half_) * static_cast<size_t>(map_.pixelStride); }

private:
    // The original bytes of row r (r inside the map): in map, or in the halo.
    const uint8_t* originalRow(int32_t r) const;
    // Whether row r of the band (or next to it) is read from the edges.
    bool onEdge(int32_t r) const { return edges_.own && (r < first_ + half_ || r >= end_ - half_); }
    const uint8_t* edgeLine(int32_t r) const;
    uint8_t* ringLine(int32_t r) const { return scratch_ + static_cast<size_t>(r % n_) * lineBytes_; }

    MapView map_;
    PassDirection direction_;
    int32_t n_, half_, rows_;
    size_t lineBytes_;
    uint8_t* scratch_;
    int32_t first_, end_;
    const uint8_t* halo_;
    LineMaker makeLine_;
    MadeEdges edges_;
    int32_t nextRow_;  // along columns: the next row to enter the ring
    std::array<const uint8_t*, kMaxTaps> taps_{};
};

// One direction of a pass: n taps, a filter that fills a line from them,
// extraScratch bytes of the filter's own, and the rows a band starts at a
// multiple of (the filter depends only on its taps and on y modulo bandUnit,
// and starts afresh at each multiple of it).
struct LineStage {
    PassDirection direction = PassDirection::alongRows;
    int32_t n = 1;
    size_t extraScratch = 0;
    RowFilter filter;
    int32_t bandUnit = 1;
    // Along rows: a filter that repeats the edge pixels itself, given the
    // row alone (taps[0], its own bytes unpadded; a copy where the line it
    // fills is the row) instead of its n shifted tap lines.
    bool padsItself = false;
};

// Runs one pass of n taps along direction over the colour planes of
// destination, which starts as a copy of source (the filter passes one map
// as both): -30101 when the image mode has no colour planes; else work memory
// for the tap lines and extraScratch bytes more (from the host's buffer
// services when offered, else the heap; an allocation error is returned at
// once); then for each row y filterRow(taps, y, line, extra) fills line, the
// colour-plane bytes of line are stored in row y and progress is reported
// (rows finished so far, rows); last, the work memory is released.
// The rows are split into bands, each starting at a multiple of bandUnit
// rows, on as many workers as workerCount allows, each with its own work
// memory, obtained and released on the calling thread; one band walks the
// rows in order. filterRow must depend only on its taps and on y modulo
// bandUnit, and start afresh at each multiple of bandUnit.
int16_t runPass(const FilterRecord* record, const PixelMap& source, const PixelMap& destination,
                PassDirection direction, int32_t n, size_t extraScratch, const RowFilter& filterRow,
                int32_t bandUnit = 1);
int16_t runPass(const FilterRecord* record, const PixelMap& source, const PixelMap& destination,
                const LineStage& stage);

// Two passes of different directions as one, with the bytes of first then
// second run one after the other: each output row goes through first into
// a line in cache and from there through second before it is stored, with
// one block of work memory, one walk over the image and one progress
// report a row. Otherwise as runPass.
int16_t runPasses(const FilterRecord* record, const PixelMap& source, const PixelMap& destination,
                  const LineStage& first, const LineStage& second);

}  // namespace kivo
