#include "kivo/separable/LinePass.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "kivo/framework/Workers.h"

namespace kivo {

size_t TapLines::scratchBytes(const PixelMap& map, PassDirection direction, int32_t n) {
    const size_t pixel = static_cast<size_t>(map.pixelStride);
    if (direction == PassDirection::alongRows) return static_cast<size_t>(mapColumns(map) + n - 1) * pixel;
    return static_cast<size_t>(n) * static_cast<size_t>(lineBytes(map));
}

size_t TapLines::haloBytes(const PixelMap& map, PassDirection direction, int32_t n) {
    if (direction == PassDirection::alongRows) return 0;
    return static_cast<size_t>(n - 1) * static_cast<size_t>(lineBytes(map));
}

TapLines::TapLines(const PixelMap& map, PassDirection direction, int32_t n, uint8_t* scratch, int32_t first,
                   int32_t end, const uint8_t* halo, LineMaker makeLine, MadeEdges edges)
    : map_(map),
      direction_(direction),
      n_(n),
      half_((n - 1) / 2),
      rows_(mapRows(map)),
      lineBytes_(static_cast<size_t>(lineBytes(map))),
      scratch_(scratch),
      first_(first),
      end_(end < 0 ? mapRows(map) : end),
      halo_(halo),
      makeLine_(std::move(makeLine)),
      edges_(edges),
      nextRow_(std::max(first - half_, 0)) {}

// The halo holds rows first − h … first − 1, then rows end … end + h − 1;
// rows outside the map are never read from it (the row index is clamped).
void TapLines::copyHalo(const PixelMap& map, PassDirection direction, int32_t n, int32_t first, int32_t end,
                        uint8_t* halo) {
    if (direction == PassDirection::alongRows) return;
    const MapView view(map);
    const int32_t half = (n - 1) / 2;
    const size_t line = view.rowBytes();
    for (int32_t i = 0; i < half; ++i) {
        if (const int32_t above = first - half + i; above >= 0)
            std::memcpy(halo + static_cast<size_t>(i) * line, view.rowStart(above), line);
        if (const int32_t below = end + i; below < view.rows)
            std::memcpy(halo + static_cast<size_t>(half + i) * line, view.rowStart(below), line);
    }
}

void TapLines::makeEdges(const PixelMap& map, int32_t n, int32_t first, int32_t end, const LineMaker& makeLine,
                         uint8_t* edges) {
    const MapView view(map);
    const int32_t half = (n - 1) / 2;
    const size_t line = view.rowBytes();
    for (int32_t i = 0; i < half; ++i) {
        if (const int32_t top = first + i; top < end)
            makeLine(view.rowStart(top), top, edges + static_cast<size_t>(i) * line);
        if (const int32_t bottom = end - half + i; bottom >= first)
            makeLine(view.rowStart(bottom), bottom, edges + static_cast<size_t>(half + i) * line);
    }
}

const uint8_t* TapLines::originalRow(int32_t r) const {
    if (r < first_) return halo_ + static_cast<size_t>(r - (first_ - half_)) * lineBytes_;
    if (r >= end_) return halo_ + static_cast<size_t>(half_ + r - end_) * lineBytes_;
    return map_.rowStart(r);
}

// Rows first − h … first − 1 are the last h of the band above, rows
// end … end + h − 1 the first h of the band below.
const uint8_t* TapLines::edgeLine(int32_t r) const {
    if (r < first_) return edges_.above + static_cast<size_t>(r - first_ + 2 * half_) * lineBytes_;
    if (r < first_ + half_) return edges_.own + static_cast<size_t>(r - first_) * lineBytes_;
    if (r < end_) return edges_.own + static_cast<size_t>(half_ + r - (end_ - half_)) * lineBytes_;
    return edges_.below + static_cast<size_t>(r - end_) * lineBytes_;
}

const uint8_t* const* TapLines::forRow(int32_t y) {
    if (direction_ == PassDirection::alongRows) return forLine(map_.rowStart(y));
    // The window of row y reaches row y + h; rows enter the ring before any
    // of them is overwritten, and leave it when no window needs them.
    // Without a maker, the halo's rows are read where they are.
    for (const int32_t last = std::min(y + half_, rows_ - 1); nextRow_ <= last; ++nextRow_) {
        if (makeLine_ && !onEdge(nextRow_))
            makeLine_(originalRow(nextRow_), nextRow_, ringLine(nextRow_));
        else if (!makeLine_ && nextRow_ >= first_ && nextRow_ < end_)
            std::memcpy(ringLine(nextRow_), map_.rowStart(nextRow_), lineBytes_);
    }
    for (int32_t k = 0; k < n_; ++k) {
        const int32_t r = std::clamp(y + k - half_, 0, rows_ - 1);
        if (makeLine_)
            taps_[k] = onEdge(r) ? edgeLine(r) : ringLine(r);
        else
            taps_[k] = r < first_ || r >= end_ ? originalRow(r) : ringLine(r);
    }
    return taps_.data();
}

// h repeats of the first pixel, the line, h repeats of the last pixel.
const uint8_t* const* TapLines::forLine(const uint8_t* line) {
    const size_t pixel = static_cast<size_t>(map_.pixelStride);
    uint8_t* out = scratch_;
    for (int32_t k = 0; k < half_; ++k, out += pixel) std::memcpy(out, line, pixel);
    if (out != line) std::memcpy(out, line, lineBytes_);
    out += lineBytes_;
    const uint8_t* last = out - pixel;
    for (int32_t k = 0; k < half_; ++k, out += pixel) std::memcpy(out, last, pixel);
    for (int32_t k = 0; k < n_; ++k) taps_[k] = scratch_ + static_cast<size_t>(k) * pixel;
    return taps_.data();
}

namespace {

// Only the colour planes of a line written into scratch are stored; the
// others keep their bytes.
void storeColourPlanes(const PixelMap& destination, int32_t planes, const uint8_t* scratchLine, int32_t y) {
    const MapView view(destination);
    const StridedRow<> row = view.row(y);
    const StridedRow<const uint8_t> line{scratchLine, view.pixelStride};
    for (int32_t x = 0; x < view.columns; ++x) std::copy_n(line.pixel(x), planes, row.pixel(x));
}

// A worker's work memory: the ring of lines along columns, the padded line
// along rows, each stage's extra scratch, the line of a pixel with planes
// beyond the colour planes; and a band's halo (or edges).
struct PassScratch {
    size_t ring, padded, columnExtra, rowExtra, line, halo;
    size_t worker() const { return ring + padded + columnExtra + rowExtra + line; }
};

// Up to this many bands a worker, so that a worker the system runs late
// holds back little of the pass.
constexpr int32_t kBandsPerWorker = 4;
constexpr size_t kEdgeBytes = size_t(4) << 20;

// A pass of one stage or of two stages of different directions.
int16_t runStages(const FilterRecord* record, const PixelMap& source, const PixelMap& destination,
                  const LineStage& first, const LineStage* second) {
    const int32_t planes = colourPlaneCount(source.imageMode, 0);
    if (planes == 0) return kResultUnsupportedMode;
    const LineStage* columns = first.direction == PassDirection::alongColumns ? &first : second;
    const LineStage* rowStage = first.direction == PassDirection::alongRows ? &first : second;
    const bool rowsFeedColumns = columns && rowStage == &first;
    const int32_t rows = mapColumns(destination) > 0 ? std::max(mapRows(destination), 0) : 0;
    PassScratch layout{columns ? TapLines::scratchBytes(destination, PassDirection::alongColumns, columns->n) : 0,
                       rowStage ? TapLines::scratchBytes(destination, PassDirection::alongRows, rowStage->n) : 0,
                       columns ? columns->extraScratch : 0,
                       rowStage ? rowStage->extraScratch : 0,
                       planes < source.pixelStride ? static_cast<size_t>(lineBytes(source)) : 0,
                       columns ? TapLines::haloBytes(destination, PassDirection::alongColumns, columns->n) : 0};
    // A band along columns reads h rows beyond each end: no shorter than its window.
    const int32_t shortestBand = std::max(kMinimumBandRows, columns ? columns->n : 1);
    const int32_t taps = first.n + (second ? second->n : 0);
    const int32_t unit = columns ? columns->bandUnit : first.bandUnit;
    const int32_t workers = bandsFor(rows, unit, shortestBand,
                                     static_cast<size_t>(lineBytes(destination)) * static_cast<size_t>(taps),
                                     layout.worker() + kBandsPerWorker * layout.halo)
                                .count;
    // Finer bands, as many for each worker, so that the last of them end
    // together, while their halos (n − 1 rows) stay a quarter of them; where
    // a pass along rows feeds one along columns, each row is made once
    // whatever the bands, so finer still while all their edges stay within
    // kEdgeBytes, in cache.
    const int32_t quarter = std::max(shortestBand, 4 * (shortestBand - 1));
    const int64_t edgeRows = static_cast<int64_t>(rows) * (shortestBand - 1) *
                             static_cast<int64_t>(lineBytes(destination)) / static_cast<int64_t>(kEdgeBytes);
    const int32_t finest =
        rowsFeedColumns ? static_cast<int32_t>(std::clamp<int64_t>(edgeRows, shortestBand, quarter)) : quarter;
    const int32_t finer = RowBands::split(rows, unit, finest, kBandsPerWorker * workers)
                              .count /
                          workers * workers;
    const RowBands bands = RowBands::split(rows, unit, shortestBand, std::max(finer, workers));
    if (bands.count == 1) layout.halo = 0;

    // One block for all workers and bands, each share starting on a cache line of its own.
    constexpr size_t kCacheLine = 64;
    auto aligned = [](size_t bytes) { return (bytes + kCacheLine - 1) / kCacheLine * kCacheLine; };
    const size_t workerShare = aligned(layout.worker()), haloShare = aligned(layout.halo);
    WorkBuffer scratch;
    if (int16_t error = scratch.allocateScratch(record, workerShare * static_cast<size_t>(workers) +
                                                           haloShare * static_cast<size_t>(bands.count)))
        return error;
    if (destination.data != source.data)
        copyBytes(destination.data, source.data,
                  static_cast<size_t>(source.rowStride) * static_cast<size_t>(std::max(mapRows(source), 0)));
    auto haloOf = [&](int32_t band) {
        return scratch.data() + workerShare * static_cast<size_t>(workers) + haloShare * static_cast<size_t>(band);
    };
    // A worker's own lines.
    struct WorkerLines {
        uint8_t *ring, *padded, *columnExtra, *rowExtra, *line;
    };
    auto linesOf = [&](int32_t worker) {
        WorkerLines lines{};
        lines.ring = scratch.data() + workerShare * static_cast<size_t>(worker);
        lines.padded = lines.ring + layout.ring;
        lines.columnExtra = lines.padded + layout.padded;
        lines.rowExtra = lines.columnExtra + layout.columnExtra;
        lines.line = lines.rowExtra + layout.rowExtra;
        return lines;
    };
    // Along rows, into the line a pass along columns reads.
    auto rowsInto = [&](TapLines& padded, uint8_t* rowExtra) -> LineMaker {
        return [&padded, rowExtra, rowStage](const uint8_t* original, int32_t r, uint8_t* line) {
            rowStage->filter(rowStage->padsItself ? &original : padded.forLine(original), r, line, rowExtra);
        };
    };
    const int32_t padTaps = rowStage ? rowStage->n : 1;
    // Each band's halo or edges are taken from the original rows of the
    // band and its neighbours, before either writes: a band first makes or
    // waits for its own and its neighbours' (whoever comes first makes them,
    // and making them waits for nothing, so no band waits for ever).
    const bool prepares = columns && bands.count > 1;
    auto prepare = [&](int32_t band, int32_t worker) {
        const int32_t firstRow = bands.first(band), endRow = bands.first(band + 1);
        if (!rowsFeedColumns)
            return TapLines::copyHalo(destination, PassDirection::alongColumns, columns->n, firstRow, endRow,
                                      haloOf(band));
        const WorkerLines lines = linesOf(worker);
        TapLines padded(destination, PassDirection::alongRows, padTaps, lines.padded);
        TapLines::makeEdges(destination, columns->n, firstRow, endRow, rowsInto(padded, lines.rowExtra),
                            haloOf(band));
    };
    enum : uint8_t { unmade, making, made };
    std::vector<std::atomic<uint8_t>> edges(prepares ? static_cast<size_t>(bands.count) : 0);
    std::atomic<bool> preparationFailed{false};
    auto ensureEdges = [&](int32_t band, int32_t worker) {
        std::atomic<uint8_t>& state = edges[static_cast<size_t>(band)];
        if (uint8_t seen = unmade; !state.compare_exchange_strong(seen, making)) {
            while (state.load() != made) std::this_thread::yield();
            return;
        }
        struct Made {  // even when it throws, so that no band waits for ever
            std::atomic<uint8_t>& state;
            ~Made() { state.store(made); }
        } markMade{state};
        try {
            prepare(band, worker);
        } catch (...) {
            preparationFailed.store(true);
            throw;
        }
    };

    // Rows are counted and reported under one lock, so that the reports only grow.
    std::mutex progress;
    int32_t finished = 0;
    return runWorkers(
        RunHost{record, true, false}, workers, bands.count,
        [&](int32_t band, int32_t worker, const RunHost& host) -> int16_t {
            if (prepares)
                for (int32_t near : {band, band - 1, band + 1})
                    if (near >= 0 && near < bands.count) ensureEdges(near, worker);
            if (preparationFailed.load()) return kResultOutOfMemory;
            const int32_t firstRow = bands.first(band), endRow = bands.first(band + 1);
            const WorkerLines lines = linesOf(worker);
            const MapView view(destination);
            TapLines padded(destination, PassDirection::alongRows, padTaps, lines.padded);
            MadeEdges edges;
            if (rowsFeedColumns && bands.count > 1)
                edges = {band > 0 ? haloOf(band - 1) : nullptr, haloOf(band),
                         band + 1 < bands.count ? haloOf(band + 1) : nullptr};
            TapLines ring(destination, PassDirection::alongColumns, columns ? columns->n : 1, lines.ring, firstRow,
                          endRow, haloOf(band), rowsFeedColumns ? rowsInto(padded, lines.rowExtra) : LineMaker{}, edges);
            const bool everyPlane = planes >= destination.pixelStride;
            for (int32_t y = firstRow; y < endRow; ++y) {
                uint8_t* line = everyPlane ? view.rowStart(y) : lines.line;
                if (!columns) {
                    const uint8_t* const* taps = padded.forRow(y);
                    rowStage->filter(rowStage->padsItself ? taps + (rowStage->n - 1) / 2 : taps, y, line,
                                     lines.rowExtra);
                } else if (!rowStage || rowsFeedColumns) {
                    columns->filter(ring.forRow(y), y, line, lines.columnExtra);
                } else {
                    columns->filter(ring.forRow(y), y, padded.centre(), lines.columnExtra);
                    rowStage->filter(padded.forLine(padded.centre()), y, line, lines.rowExtra);
                }
                if (!everyPlane) storeColourPlanes(destination, planes, lines.line, y);
                if (!host.reportsProgress()) continue;
                const std::lock_guard<std::mutex> lock(progress);
                host.progress(finished++, rows);
            }
            return int16_t{0};
        });
}

}  // namespace

int16_t runPass(const FilterRecord* record, const PixelMap& source, const PixelMap& destination,
                PassDirection direction, int32_t n, size_t extraScratch, const RowFilter& filterRow,
                int32_t bandUnit) {
    return runStages(record, source, destination, LineStage{direction, n, extraScratch, filterRow, bandUnit}, nullptr);
}

int16_t runPass(const FilterRecord* record, const PixelMap& source, const PixelMap& destination,
                const LineStage& stage) {
    return runStages(record, source, destination, stage, nullptr);
}

int16_t runPasses(const FilterRecord* record, const PixelMap& source, const PixelMap& destination,
                  const LineStage& first, const LineStage& second) {
    return runStages(record, source, destination, first, &second);
}

}  // namespace kivo
