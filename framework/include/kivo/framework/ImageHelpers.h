// Image helpers shared by the effect modules: a private working copy of a
// PixelMap, and moving planes between a PixelMap and packed byte planes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kivo/framework/PlaneViews.h"
#include "kivo/framework/WorkBuffer.h"
#include "kivo/framework/Workers.h"
#include "kivo/pluginapi/PluginApi.h"

namespace kivo {

// visit(offset, row, column) for every pixel of map, offset being where the
// pixel's bytes start in map.data; the rows in bands over the workers, so
// visit touches that pixel's bytes alone (in map or in maps laid out alike).
template <class Visit>
void forEachPixel(const PixelMap& map, Visit visit) {
    const MapView view(map);
    forEachRowBand(view.rows, view.rowBytes(), [&](int32_t first, int32_t end) {
        for (int32_t row = first; row < end; ++row)
            for (int32_t column = 0; column < view.columns; ++column) visit(view.offset(row, column), row, column);
    });
}

// A private copy of a PixelMap (rowStride × rows bytes, padding included)
// in memory of its own, with the host's selection or transparency mask.
// It stays where it was made: the map points at its mask.
struct WorkingCopy {
    PixelMap map{};
    PixelMask mask{};
    WorkBuffer buffer;

    WorkingCopy() = default;
    WorkingCopy(const WorkingCopy&) = delete;
    WorkingCopy& operator=(const WorkingCopy&) = delete;
};

// Fills copy from source. Answers 0, or −108 or the host's allocate error
// with nothing held.
int16_t makeWorkingCopy(const FilterRecord* record, const PixelMap& source, WorkingCopy& copy);

// packed[r × columns + c] = plane `plane` of pixel (r, c).
void extractPlane(const PixelMap& map, uint8_t* packed, int16_t plane);

void copyBytes(void* destination, const void* source, size_t count);

}  // namespace kivo
