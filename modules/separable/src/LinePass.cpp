#include "kivo/separable/LinePass.h"

#include <algorithm>
#include <cstring>

namespace kivo {

size_t TapLines::scratchBytes(const PixelMap& map, PassDirection direction, int32_t n) {
    const size_t pixel = static_cast<size_t>(map.pixelStride);
    if (direction == PassDirection::alongRows) return static_cast<size_t>(mapColumns(map) + n - 1) * pixel;
    return static_cast<size_t>(n) * static_cast<size_t>(lineBytes(map));
}

TapLines::TapLines(const PixelMap& map, PassDirection direction, int32_t n, uint8_t* scratch)
    : map_(map),
      direction_(direction),
      n_(n),
      half_((n - 1) / 2),
      rows_(mapRows(map)),
      lineBytes_(static_cast<size_t>(lineBytes(map))),
      scratch_(scratch) {}

const uint8_t* TapLines::ringRow(int32_t r) const {
    return scratch_ + static_cast<size_t>(std::clamp(r, 0, rows_ - 1) % n_) * lineBytes_;
}

const uint8_t* const* TapLines::forRow(int32_t y) {
    if (direction_ == PassDirection::alongRows) {
        layOutPaddedRow(y);
        for (int32_t k = 0; k < n_; ++k) taps_[k] = scratch_ + static_cast<size_t>(k) * map_.pixelStride;
        return taps_.data();
    }
    // The window of row y reaches row y + h; rows enter the ring before any
    // of them is overwritten, and leave it when no window needs them.
    for (const int32_t last = std::min(y + half_, rows_ - 1); copiedRows_ <= last; ++copiedRows_)
        std::memcpy(scratch_ + static_cast<size_t>(copiedRows_ % n_) * lineBytes_, mapRow(map_, copiedRows_),
                    lineBytes_);
    for (int32_t k = 0; k < n_; ++k) taps_[k] = ringRow(y + k - half_);
    return taps_.data();
}

// h repeats of the first pixel, the row, h repeats of the last pixel.
void TapLines::layOutPaddedRow(int32_t y) {
    const size_t pixel = static_cast<size_t>(map_.pixelStride);
    const uint8_t* row = mapRow(map_, y);
    uint8_t* out = scratch_;
    for (int32_t k = 0; k < half_; ++k, out += pixel) std::memcpy(out, row, pixel);
    std::memcpy(out, row, lineBytes_);
    out += lineBytes_;
    const uint8_t* last = row + lineBytes_ - pixel;
    for (int32_t k = 0; k < half_; ++k, out += pixel) std::memcpy(out, last, pixel);
}

namespace detail {

int16_t beginPass(const FilterRecord* record, const PixelMap& source, const PixelMap& destination,
                  size_t scratchBytes, WorkBuffer& scratch, int32_t& planes) {
    planes = colourPlaneCount(source.imageMode, 0);
    if (planes == 0) return kResultUnsupportedMode;
    const size_t line = planes < source.pixelStride ? static_cast<size_t>(lineBytes(source)) : 0;
    if (int16_t error = allocateWorkBuffer(record, scratchBytes + line, scratch); error != 0) return error;
    if (destination.data != source.data)
        copyBytes(destination.data, source.data,
                  static_cast<size_t>(source.rowStride) * static_cast<size_t>(std::max(mapRows(source), 0)));
    return 0;
}

uint8_t* outputLine(const PixelMap& destination, int32_t planes, uint8_t* scratchLine, int32_t y) {
    return planes < destination.pixelStride ? scratchLine : mapRow(destination, y);
}

void finishRow(const FilterRecord* record, const PixelMap& destination, int32_t planes,
               const uint8_t* scratchLine, int32_t y) {
    const int32_t pixel = destination.pixelStride;
    if (planes < pixel) {
        // Only the colour planes are written; the others keep their bytes.
        uint8_t* row = mapRow(destination, y);
        const int32_t columns = mapColumns(destination);
        for (int32_t x = 0; x < columns; ++x)
            for (int32_t p = 0; p < planes; ++p)
                row[static_cast<ptrdiff_t>(x) * pixel + p] = scratchLine[static_cast<ptrdiff_t>(x) * pixel + p];
    }
    if (record && record->progressProc) record->progressProc(y, mapRows(destination));
}

}  // namespace detail

}  // namespace kivo
