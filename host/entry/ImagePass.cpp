#include "entry/ImagePass.h"

#include <cstddef>
#include <cstring>

#include "kivo/framework/HostMask.h"
#include "stack/ApplyStack.h"
#include "stack/EffectStack.h"

namespace kivo::filter {

void requestFinalPass(FilterRecord& record) {
    record.outRect = record.filterRect;
    record.inRect = record.outRect;
    record.outLoPlane = record.inLoPlane = 0;
    record.outHiPlane = record.inHiPlane = static_cast<int16_t>(record.planes - 1);
    record.inputRate = KIVO_FIXED_ONE;
    record.maskRate = KIVO_FIXED_ONE;
}

namespace {

// A map of one delivered buffer, with the host's mask.
PixelMap bufferMap(const FilterRecord& record, const Rect16& rect, int32_t loPlane, int32_t hiPlane, void* data,
                   int32_t rowBytes, bool hasTransparency, PixelMask& mask) {
    PixelMap map{};
    map.version = 1;
    map.top = rect.top;
    map.left = rect.left;
    map.bottom = rect.bottom;
    map.right = rect.right;
    map.imageMode = record.imageMode;
    map.rowStride = rowBytes;
    map.pixelStride = hiPlane - loPlane + 1;
    map.planeStride = 1;
    map.data = data;
    map.mask = hostMask(record, data, rowBytes, map.pixelStride, hasTransparency, mask);
    return map;
}

}  // namespace

PixelMap inputPixelMap(const FilterRecord& record, PixelMask& mask) {
    return bufferMap(record, record.inRect, record.inLoPlane, record.inHiPlane, record.inData, record.inRowBytes,
                     inputHasTransparency(record), mask);
}

PixelMap outputPixelMap(const FilterRecord& record, PixelMask& mask) {
    return bufferMap(record, record.outRect, record.outLoPlane, record.outHiPlane, record.outData,
                     record.outRowBytes, outputHasTransparency(record), mask);
}

void runImagePass(CallContext& context) {
    FilterRecord& record = *context.record;
    PixelMask inputMask, outputMask;
    PixelMap input = inputPixelMap(record, inputMask);
    PixelMap output = outputPixelMap(record, outputMask);

    int16_t result = applyStack(&record, input, context.globals->stack->effects);
    if (result != 0) {
        *context.result = result;
        return;
    }
    // Counts of rows, columns and bytes come from the input map.
    const int32_t rows = input.bottom - input.top, columns = input.right - input.left;
    const size_t rowBytes = static_cast<size_t>(columns) * input.pixelStride;
    for (int32_t r = 0; r < rows; ++r) {
        const uint8_t* from = static_cast<const uint8_t*>(input.data) + static_cast<ptrdiff_t>(r) * input.rowStride;
        uint8_t* to = static_cast<uint8_t*>(output.data) + static_cast<ptrdiff_t>(r) * output.rowStride;
        if (output.pixelStride == input.pixelStride) {
            std::memcpy(to, from, rowBytes);
        } else {
            for (int32_t c = 0; c < columns; ++c)
                for (int32_t k = 0; k < input.pixelStride; ++k)
                    to[static_cast<ptrdiff_t>(c) * output.pixelStride + k] =
                        from[static_cast<ptrdiff_t>(c) * input.pixelStride + k];
        }
    }
    *context.result = 0;
}

}  // namespace kivo::filter
