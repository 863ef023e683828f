// Typed views of image memory, so that loops say which row, pixel and plane
// they touch instead of computing offsets. Views are plain values over memory
// they do not own; nothing is checked.
//
// A PixelMap: rows 0 … rows − 1 of columns 0 … columns − 1 pixels, row y at
// data + y × rowStride, pixel x of a row at x × pixelStride, and the
// pixelStride planes of a pixel in adjacent bytes (plane p at + p).
// A packed plane: rows × columns samples, row after row, no padding.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kivo/pluginapi/PluginApi.h"

namespace kivo {

inline int32_t mapRows(const PixelMap& map) { return map.bottom - map.top; }
inline int32_t mapColumns(const PixelMap& map) { return map.right - map.left; }
inline uint8_t* mapBytes(const PixelMap& map) { return static_cast<uint8_t*>(map.data); }

// Samples stride bytes apart: one row of a map's pixels (sample x is the
// first byte of pixel x), or one plane of that row. Byte is uint8_t, or
// const uint8_t for a row that is only read.
template <class Byte = uint8_t>
struct StridedRow {
    Byte* first = nullptr;
    ptrdiff_t stride = 0;

    Byte* pixel(int32_t x) const { return first + static_cast<ptrdiff_t>(x) * stride; }
    Byte& operator[](int32_t x) const { return *pixel(x); }
    // Plane p of the same pixels.
    StridedRow plane(int32_t p) const { return {first + p, stride}; }
};

// The pixels of a PixelMap by row and column.
struct MapView {
    uint8_t* data = nullptr;
    int32_t rows = 0;
    int32_t columns = 0;
    ptrdiff_t rowStride = 0;
    ptrdiff_t pixelStride = 0;

    MapView() = default;
    explicit MapView(const PixelMap& map)
        : data(mapBytes(map)), rows(mapRows(map)), columns(mapColumns(map)), rowStride(map.rowStride),
          pixelStride(map.pixelStride) {}

    // Where pixel (y, x) starts, in bytes from data.
    ptrdiff_t offset(int32_t y, int32_t x) const {
        return static_cast<ptrdiff_t>(y) * rowStride + static_cast<ptrdiff_t>(x) * pixelStride;
    }
    uint8_t* rowStart(int32_t y) const { return data + static_cast<ptrdiff_t>(y) * rowStride; }
    StridedRow<> row(int32_t y) const { return {rowStart(y), pixelStride}; }
    uint8_t* pixel(int32_t y, int32_t x) const { return data + offset(y, x); }
    // Bytes of one row's pixels, padding excluded.
    size_t rowBytes() const { return static_cast<size_t>(columns) * static_cast<size_t>(pixelStride); }
};

// A packed plane of T by row and column.
template <class T>
struct PackedPlane {
    T* data = nullptr;
    int32_t columns = 0;
    int32_t rows = 0;

    T* row(int32_t y) const { return data + static_cast<size_t>(y) * static_cast<size_t>(columns); }
    T& at(int32_t y, int32_t x) const { return row(y)[x]; }
    size_t size() const { return static_cast<size_t>(rows) * static_cast<size_t>(columns); }
};

}  // namespace kivo
