// How the pixels of a buffer lie, and the PixelMap over it. Header-only: the
// filter's image pass, the effects' working copies, the host program and the
// tests all build maps.
#pragma once

#include <cstdint>

#include "kivo/pluginapi/PluginApi.h"

namespace kivo {

// rows × columns pixels of pixelStride bytes each (one a plane), rows
// rowStride bytes apart (padding included); the map's rectangle starts at
// top, left.
struct MapLayout {
    int32_t rows = 0, columns = 0;
    int32_t imageMode = 0;
    int32_t pixelStride = 0;
    int32_t rowStride = 0;
    int32_t top = 0, left = 0;
};

// The layout of an existing map's pixels.
inline MapLayout layoutOf(const PixelMap& map) {
    return MapLayout{.rows = map.bottom - map.top, .columns = map.right - map.left, .imageMode = map.imageMode,
                     .pixelStride = map.pixelStride, .rowStride = map.rowStride, .top = map.top, .left = map.left};
}

// A map of data laid out as layout says, planes one byte apart, with mask
// (null for none) and no matte.
inline PixelMap pixelMapOver(void* data, const MapLayout& layout, PixelMask* mask = nullptr) {
    PixelMap map{};
    map.version = 1;
    map.top = layout.top;
    map.left = layout.left;
    map.bottom = layout.top + layout.rows;
    map.right = layout.left + layout.columns;
    map.imageMode = layout.imageMode;
    map.rowStride = layout.rowStride;
    map.pixelStride = layout.pixelStride;
    map.planeStride = 1;
    map.data = data;
    map.mask = mask;
    return map;
}

}  // namespace kivo
