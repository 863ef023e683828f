// The mask that comes with a buffer the host delivers. Header-only: the
// filter's image pass and the effects' working copies both build it.
#pragma once

#include <cstdint>

#include "kivo/pluginapi/PluginApi.h"

namespace kivo {

// A floating selection's mask plane (one byte a pixel), else the buffer's
// last plane when the host delivers transparency with the layer, else none.
// Fills mask and answers it, or answers null.
inline PixelMask* hostMask(const FilterRecord& record, void* data, int32_t rowBytes, int32_t planes,
                           bool hasTransparency, PixelMask& mask) {
    mask = PixelMask{};
    if (record.isFloating) {
        mask.data = record.maskData;
        mask.rowStride = record.maskRowBytes;
        mask.pixelStride = 1;
        return &mask;
    }
    if (!hasTransparency) return nullptr;
    mask.data = static_cast<uint8_t*>(data) + (planes - 1);
    mask.rowStride = rowBytes;
    mask.pixelStride = planes;
    return &mask;
}

inline bool inputHasTransparency(const FilterRecord& record) {
    return record.inLayerPlanes != 0 && record.inTransparencyMask != 0;
}

inline bool outputHasTransparency(const FilterRecord& record) {
    return record.outLayerPlanes != 0 && record.outTransparencyMask != 0;
}

}  // namespace kivo
