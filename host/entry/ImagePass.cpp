/*
 * Describes the host's input and output buffers as pixel maps, runs the effects over the input map
 * and copies its rows to the output on several threads. requestFinalPass has to fill the record
 * first and the host then has to deliver the buffers, because the maps take their sizes, planes
 * and addresses from the record.
 */
#include "entry/ImagePass.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "kivo/framework/HostMask.h"
#include "kivo/framework/MapLayout.h"
#include "kivo/framework/PlaneViews.h"
#include "kivo/pool/ThreadPool.h"
#include "kivo/system/Processors.h"
#include "stack/ApplyStack.h"
#include "stack/EffectStack.h"

namespace kivo::filter {

void requestFinalPass(FilterRecord& record) {
    record.outRect = record.filterRect;
    record.inRect = record.outRect;
    record.outLoPlane = record.inLoPlane = 0;
    // Plane bounds are inclusive: 4 planes give 0 to 3, which bufferMap turns back into a pixel
    // stride of 4.
    record.outHiPlane = record.inHiPlane = static_cast<int16_t>(record.planes - 1);
    record.inputRate = KIVO_FIXED_ONE;
    record.maskRate = KIVO_FIXED_ONE;
}

namespace {

// A map of one delivered buffer, with the host's mask.
PixelMap bufferMap(const FilterRecord& record, const Rect16& rect, int32_t loPlane, int32_t hiPlane, void* data,
                   int32_t rowBytes, bool hasTransparency, PixelMask& mask) {
    const int32_t planes = hiPlane - loPlane + 1;
    return pixelMapOver(data,
                        MapLayout{.rows = rect.bottom - rect.top, .columns = rect.right - rect.left,
                                  .imageMode = record.imageMode, .pixelStride = planes, .rowStride = rowBytes,
                                  .top = rect.top, .left = rect.left},
                        hostMask(record, data, rowBytes, planes, hasTransparency, mask));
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

    // The effects write into the input buffer, so a failure leaves here before anything is copied
    // to the output.
    int16_t result = applyStack(&record, input, context.globals->stack->effects);
    if (result != 0) {
        *context.result = result;
        return;
    }
    // Counts of rows, columns and bytes come from the input map; the copy
    // is bound by memory bandwidth, which one thread does not fill.
    const MapView from(input), to(output);
    // A row's cost is given as twice its bytes, since each is read once and written once. Threads
    // get separate row ranges, end excluded, so they never write the same row.
    pool::shareRows(from.rows, from.rowBytes() * 2, system::threadsAllowed(), [&](int32_t first, int32_t end) {
        for (int32_t r = first; r < end; ++r) {
            const StridedRow<> fromRow = from.row(r), toRow = to.row(r);
            if (to.pixelStride == from.pixelStride) {
                std::memcpy(toRow.first, fromRow.first, from.rowBytes());
            } else {
                // Strides differ, so a whole-row copy would shift the samples. With 3 planes in
                // and 4 out, each pixel gets its first 3 samples and the fourth stays as the host
                // delivered it.
                for (int32_t c = 0; c < from.columns; ++c)
                    std::copy_n(fromRow.pixel(c), from.pixelStride, toRow.pixel(c));
            }
        }
    });
    *context.result = 0;
}

}  // namespace kivo::filter
