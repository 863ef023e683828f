/*
 * Copies pixel data: a whole map into a buffer of its own, or a single plane into tightly packed
 * bytes.
 */
#include "kivo/framework/ImageHelpers.h"

#include "kivo/framework/HostMask.h"
#include "kivo/framework/MapLayout.h"

#include <cstring>

namespace kivo {

// On a failed allocation the map keeps its layout with null data. The map's mask may point into
// working itself, so working must not be moved while the map is in use.
int16_t makeWorkingCopy(const FilterRecord* record, const PixelMap& source, WorkingCopy& working) {
    PixelMap& copy = working.map;
    copy = pixelMapOver(nullptr, layoutOf(source));
    size_t rows = mapRows(source) > 0 ? static_cast<size_t>(mapRows(source)) : 0;
    // Counts whole rows with their padding, so the source stride also fits the copy.
    size_t byteCount = static_cast<size_t>(source.rowStride) * rows;
    if (int16_t error = working.buffer.allocate(record, byteCount)) return error;
    copyBytes(working.buffer.data(), source.data, byteCount);
    copy.data = working.buffer.data();

    PixelMask& mask = working.mask;
    mask = PixelMask{};
    copy.mask = record ? hostMask(*record, record->inData, record->inRowBytes,
                                  record->inHiPlane - record->inLoPlane + 1, inputHasTransparency(*record), mask)
                       : nullptr;
    return 0;
}

void extractPlane(const PixelMap& map, uint8_t* packed, int16_t plane) {
    const MapView view(map);
    const PackedPlane<uint8_t> out{packed, view.columns, view.rows};
    for (int32_t r = 0; r < view.rows; ++r) {
        const StridedRow<> samples = view.row(r).plane(plane);
        uint8_t* outRow = out.row(r);
        for (int32_t c = 0; c < view.columns; ++c) outRow[c] = samples[c];
    }
}

void copyBytes(void* destination, const void* source, size_t count) {
    // A count of 0 may come with null pointers, which memmove does not allow.
    if (count) std::memmove(destination, source, count);
}

}  // namespace kivo
