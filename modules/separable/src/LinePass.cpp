#include "kivo/separable/LinePass.h"

#include <algorithm>
#include <atomic>
#include <cstring>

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
                   int32_t end, const uint8_t* halo)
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
      copiedRows_(first) {}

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

const uint8_t* TapLines::originalRow(int32_t r) const {
    r = std::clamp(r, 0, rows_ - 1);
    if (r < first_) return halo_ + static_cast<size_t>(r - (first_ - half_)) * lineBytes_;
    if (r >= end_) return halo_ + static_cast<size_t>(half_ + r - end_) * lineBytes_;
    return scratch_ + static_cast<size_t>(r % n_) * lineBytes_;
}

const uint8_t* const* TapLines::forRow(int32_t y) {
    if (direction_ == PassDirection::alongRows) {
        layOutPaddedRow(y);
        for (int32_t k = 0; k < n_; ++k) taps_[k] = scratch_ + static_cast<size_t>(k) * map_.pixelStride;
        return taps_.data();
    }
    // The window of row y reaches row y + h; rows enter the ring before any
    // of them is overwritten, and leave it when no window needs them.
    for (const int32_t last = std::min(y + half_, end_ - 1); copiedRows_ <= last; ++copiedRows_)
        std::memcpy(scratch_ + static_cast<size_t>(copiedRows_ % n_) * lineBytes_, map_.rowStart(copiedRows_),
                    lineBytes_);
    for (int32_t k = 0; k < n_; ++k) taps_[k] = originalRow(y + k - half_);
    return taps_.data();
}

// h repeats of the first pixel, the row, h repeats of the last pixel.
void TapLines::layOutPaddedRow(int32_t y) {
    const size_t pixel = static_cast<size_t>(map_.pixelStride);
    const uint8_t* row = map_.rowStart(y);
    uint8_t* out = scratch_;
    for (int32_t k = 0; k < half_; ++k, out += pixel) std::memcpy(out, row, pixel);
    std::memcpy(out, row, lineBytes_);
    out += lineBytes_;
    const uint8_t* last = row + lineBytes_ - pixel;
    for (int32_t k = 0; k < half_; ++k, out += pixel) std::memcpy(out, last, pixel);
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

// One band's work memory: tap lines, the pass's extra scratch, the line of a
// pixel with planes beyond the colour planes, the halo.
struct BandScratch {
    size_t taps, extra, line, halo;
    size_t total() const { return taps + extra + line + halo; }
};

}  // namespace

int16_t runPass(const FilterRecord* record, const PixelMap& source, const PixelMap& destination,
                PassDirection direction, int32_t n, size_t extraScratch, const RowFilter& filterRow,
                int32_t bandUnit) {
    const int32_t planes = colourPlaneCount(source.imageMode, 0);
    if (planes == 0) return kResultUnsupportedMode;
    const int32_t rows = mapColumns(destination) > 0 ? std::max(mapRows(destination), 0) : 0;
    BandScratch layout{TapLines::scratchBytes(destination, direction, n), extraScratch,
                       planes < source.pixelStride ? static_cast<size_t>(lineBytes(source)) : 0,
                       TapLines::haloBytes(destination, direction, n)};
    // A band along columns reads h rows beyond each end: no shorter than its window.
    const int32_t shortestBand = std::max(kMinimumBandRows, direction == PassDirection::alongColumns ? n : 1);
    const RowBands bands = bandsFor(rows, bandUnit, shortestBand,
                                    static_cast<size_t>(lineBytes(destination)) * static_cast<size_t>(n), layout.total());
    if (bands.count == 1) layout.halo = 0;

    // One block for all bands, each band's share starting on a cache line of its own.
    constexpr size_t kCacheLine = 64;
    const size_t share = (layout.total() + kCacheLine - 1) / kCacheLine * kCacheLine;
    WorkBuffer scratch;
    if (int16_t error = scratch.allocate(record, share * static_cast<size_t>(bands.count))) return error;
    if (destination.data != source.data)
        copyBytes(destination.data, source.data,
                  static_cast<size_t>(source.rowStride) * static_cast<size_t>(std::max(mapRows(source), 0)));
    auto scratchOf = [&](int32_t band) { return scratch.data() + share * static_cast<size_t>(band); };
    auto haloOf = [&](int32_t band) { return scratchOf(band) + layout.taps + layout.extra + layout.line; };
    if (bands.count > 1)
        for (int32_t band = 0; band < bands.count; ++band)
            TapLines::copyHalo(destination, direction, n, bands.first(band), bands.first(band + 1), haloOf(band));

    std::atomic<int32_t> finished{0};
    return runWorkers(
        RunHost{record, true, false}, bands.count, bands.count, [&](int32_t band, int32_t, const RunHost& host) {
            const int32_t first = bands.first(band), end = bands.first(band + 1);
            uint8_t* base = scratchOf(band);
            TapLines taps(destination, direction, n, base, first, end, haloOf(band));
            uint8_t* extra = base + layout.taps;
            uint8_t* scratchLine = extra + layout.extra;
            const bool everyPlane = planes >= destination.pixelStride;
            for (int32_t y = first; y < end; ++y) {
                filterRow(taps.forRow(y), y, everyPlane ? MapView(destination).rowStart(y) : scratchLine, extra);
                if (!everyPlane) storeColourPlanes(destination, planes, scratchLine, y);
                host.progress(finished.fetch_add(1), rows);
            }
            return int16_t{0};
        });
}

}  // namespace kivo
