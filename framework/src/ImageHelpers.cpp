#include "kivo/framework/ImageHelpers.h"

#include "kivo/framework/HostMask.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace kivo {

namespace {

bool hostOffersBuffers(const FilterRecord* record) {
    const BufferProcs* procs = record ? record->bufferProcs : nullptr;
    return procs && procs->allocateProc && procs->lockProc && procs->unlockProc && procs->freeProc;
}

}  // namespace

int16_t allocateWorkBuffer(const FilterRecord* record, size_t bytes, WorkBuffer& buffer) {
    buffer = WorkBuffer{};
    if (hostOffersBuffers(record) && bytes <= static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        BufferID id = nullptr;
        int16_t error = record->bufferProcs->allocateProc(static_cast<int32_t>(bytes), &id);
        if (error != 0) return error;
        buffer.data = static_cast<uint8_t*>(record->bufferProcs->lockProc(id, 1));
        if (!buffer.data) {
            record->bufferProcs->freeProc(id);
            return kResultOutOfMemory;
        }
        buffer.id = id;
        buffer.fromHost = true;
    } else {
        buffer.data = static_cast<uint8_t*>(std::calloc(bytes ? bytes : 1, 1));
        if (!buffer.data) return kResultOutOfMemory;
    }
    buffer.size = bytes;
    return 0;
}

void releaseWorkBuffer(const FilterRecord* record, WorkBuffer& buffer) {
    if (!buffer.data) return;
    if (buffer.fromHost) {
        record->bufferProcs->unlockProc(buffer.id);
        record->bufferProcs->freeProc(buffer.id);
    } else {
        std::free(buffer.data);
    }
    buffer = WorkBuffer{};
}

bool makeWorkingCopy(const FilterRecord* record, const PixelMap& source, PixelMap& copy, PixelMask& mask,
                     WorkBuffer& buffer, int16_t& error) {
    copy = PixelMap{};
    copy.version = 1;
    copy.top = source.top;
    copy.left = source.left;
    copy.bottom = source.bottom;
    copy.right = source.right;
    copy.imageMode = source.imageMode;
    copy.rowStride = source.rowStride;
    copy.pixelStride = source.pixelStride;
    copy.planeStride = 1;
    size_t rows = mapRows(source) > 0 ? static_cast<size_t>(mapRows(source)) : 0;
    size_t byteCount = static_cast<size_t>(source.rowStride) * rows;
    error = allocateWorkBuffer(record, byteCount, buffer);
    if (error != 0) return false;
    copyBytes(buffer.data, source.data, byteCount);
    copy.data = buffer.data;

    mask = PixelMask{};
    copy.mask = record ? hostMask(*record, record->inData, record->inRowBytes,
                                  record->inHiPlane - record->inLoPlane + 1, inputHasTransparency(*record), mask)
                       : nullptr;
    return true;
}

void extractPlane(const PixelMap& map, uint8_t* packed, int16_t plane) {
    const int32_t rows = mapRows(map), columns = mapColumns(map);
    const uint8_t* data = mapBytes(map);
    for (int32_t r = 0; r < rows; ++r) {
        const uint8_t* row = data + static_cast<ptrdiff_t>(r) * map.rowStride + plane;
        uint8_t* out = packed + static_cast<size_t>(r) * columns;
        for (int32_t c = 0; c < columns; ++c) out[c] = row[static_cast<ptrdiff_t>(c) * map.pixelStride];
    }
}

void copyBytes(void* destination, const void* source, size_t count) {
    if (count) std::memmove(destination, source, count);
}

namespace {

// Writes f(i) into plane `plane` of every pixel of destination, i running
// over the packed positions row by row.
template <class Value>
void writePlane(const PixelMap& destination, int16_t plane, Value value) {
    const int32_t rows = mapRows(destination), columns = mapColumns(destination);
    uint8_t* data = mapBytes(destination);
    size_t i = 0;
    for (int32_t r = 0; r < rows; ++r) {
        uint8_t* row = data + static_cast<ptrdiff_t>(r) * destination.rowStride + plane;
        for (int32_t c = 0; c < columns; ++c, ++i) row[static_cast<ptrdiff_t>(c) * destination.pixelStride] = value(i);
    }
}

}  // namespace

void combineAbsolute(const PixelMap& destination, const uint8_t* w, const uint8_t* a, const uint8_t* b,
                     int16_t plane) {
    writePlane(destination, plane, [&](size_t i) {
        int sum = int(w[i]) - int(b[i]) + int(a[i]);
        int magnitude = sum < 0 ? -sum : sum;
        return static_cast<uint8_t>(magnitude > 255 ? 255 : magnitude);
    });
}

void combineBand(const PixelMap& destination, const uint8_t* a, const uint8_t* b, int16_t plane) {
    writePlane(destination, plane, [&](size_t i) {
        int sum = 128 + (int(b[i]) - int(a[i])) / 2;
        return static_cast<uint8_t>(sum < 1 ? 0 : sum);
    });
}

}  // namespace kivo
