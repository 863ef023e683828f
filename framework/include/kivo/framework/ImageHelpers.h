// Image helpers shared by the effect modules: work buffers from the host's
// buffer services or the heap, a private working copy of a PixelMap, and
// moving planes between a PixelMap and packed byte planes.
//
// A packed byte plane is rows × columns bytes, row after row, no padding.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kivo/framework/Workers.h"
#include "kivo/pluginapi/PluginApi.h"

namespace kivo {

// A block of work memory that remembers where it came from, so that it is
// released the same way: a locked host buffer, or zero-filled heap memory.
struct WorkBuffer {
    uint8_t* data = nullptr;
    size_t size = 0;
    BufferID id = nullptr;
    bool fromHost = false;
};

// Allocates bytes of work memory through the host's buffer services when the
// record offers them (sizes beyond their 32-bit range come from the heap),
// else zero-filled from the heap. Answers 0, -108, or the host's own error.
int16_t allocateWorkBuffer(const FilterRecord* record, size_t bytes, WorkBuffer& buffer);

// Unlocks and frees a host buffer, or frees the heap block; then forgets it.
// Releasing an empty buffer does nothing.
void releaseWorkBuffer(const FilterRecord* record, WorkBuffer& buffer);

// Releases buffers holding work memory (the others are skipped).
template <class... Buffers>
void releaseWorkBuffers(const FilterRecord* record, Buffers&... buffers) {
    (releaseWorkBuffer(record, buffers), ...);
}

inline int32_t mapRows(const PixelMap& map) { return map.bottom - map.top; }
inline int32_t mapColumns(const PixelMap& map) { return map.right - map.left; }
inline uint8_t* mapBytes(const PixelMap& map) { return static_cast<uint8_t*>(map.data); }

// visit(offset, row, column) for every pixel of map, offset being where the
// pixel's bytes start in map.data; the rows in bands over the workers, so
// visit touches that pixel's bytes alone (in map or in maps laid out alike).
template <class Visit>
void forEachPixel(const PixelMap& map, Visit visit) {
    const int32_t columns = mapColumns(map);
    forEachRowBand(mapRows(map), [&](int32_t first, int32_t end) {
        for (int32_t row = first; row < end; ++row) {
            const ptrdiff_t rowStart = static_cast<ptrdiff_t>(row) * map.rowStride;
            for (int32_t column = 0; column < columns; ++column)
                visit(rowStart + static_cast<ptrdiff_t>(column) * map.pixelStride, row, column);
        }
    });
}

// Fills copy with a private copy of source (rowStride × rows bytes, padding
// included) in buffer, and mask with the host's selection or transparency
// mask. On failure answers false with error set (-108 or the host's error)
// and nothing allocated; the caller releases buffer when done.
bool makeWorkingCopy(const FilterRecord* record, const PixelMap& source, PixelMap& copy, PixelMask& mask,
                     WorkBuffer& buffer, int16_t& error);

// packed[r × columns + c] = plane `plane` of pixel (r, c).
void extractPlane(const PixelMap& map, uint8_t* packed, int16_t plane);

void copyBytes(void* destination, const void* source, size_t count);

// Plane `plane` of destination = |W − B + A|, sums above 255 stored as 255
// (a bright detail put back onto a bright area stays bright, not wrapped).
void combineAbsolute(const PixelMap& destination, const uint8_t* w, const uint8_t* a, const uint8_t* b,
                     int16_t plane);

// Plane `plane` of destination = 128 + (B − A) / 2 (truncated), 0 below 1.
void combineBand(const PixelMap& destination, const uint8_t* a, const uint8_t* b, int16_t plane);

}  // namespace kivo
