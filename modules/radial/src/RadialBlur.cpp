/*
 * Blurs an image more strongly with distance from its centre. The effect prepares a mask of radial
 * weights and a work copy, then blurs the work copy seven times in succession and after each pass
 * writes one ring of it to the destination, so the outermost ring has been through all seven.
 * Within a pass, workers share the rows, reading the image and writing to a second copy that
 * replaces it at the end.
 */
#include <algorithm>
#include <mutex>

#include "RadialEffects.h"
#include "RadialGeometry.h"
#include "kivo/framework/Workers.h"

namespace kivo::radial {

namespace {

using Kernel = double[3][3];
constexpr Kernel kFinalKernel = {{0, 0.125, 0}, {0.125, 0.5, 0.125}, {0, 0.125, 0}};
// Both kernels sum to 1, so brightness is kept apart from truncation: here 4 × 0.075 + 5 × 0.14 =
// 1.
constexpr Kernel kPreviewKernel = {{0.075, 0.14, 0.075}, {0.14, 0.14, 0.14}, {0.075, 0.14, 0.075}};

}  // namespace

// The weighted sum runs over the 3 × 3 window row by row, left to right.
int16_t blurPass(const FilterRecord* record, const PixelMap& image, bool preview) {
    const Kernel& kernel = preview ? kPreviewKernel : kFinalKernel;
    WorkingCopy blurred;
    if (int16_t error = makeWorkingCopy(record, image, blurred)) return error;
    const MapView original(image), copy(blurred.map);
    const int32_t rows = original.rows, columns = original.columns;
    const int32_t planes = colourPlaneCount(image.imageMode, 0);
    // The interior rows 1 … rows − 2, in bands over the workers; nine
    // products a byte make a row worth several times its bytes.
    const int32_t interior = std::max(rows - 2, 0);
    const RowBands bands = bandsFor(interior, 1, kMinimumBandRows, original.rowBytes() * 9, 0);
    // A row's count and its report go together, so that the reports only grow.
    std::mutex progressLock;
    int32_t finished = 0;
    const int16_t answer = runWorkers(RunHost{record, true, false}, bands.count, bands.count,
                                      [&](int32_t band, int32_t, const RunHost& host) {
        // Bands count interior rows from 0 while image rows start at 1: 16 rows give an interior
        // of 14, and r runs from 1 to 14 across the bands.
        for (int32_t r = 1 + bands.first(band); r < 1 + bands.first(band + 1); ++r) {
            for (int32_t c = 1; c + 1 < columns; ++c) {
                const uint8_t* in = original.pixel(r, c);
                uint8_t* out = copy.pixel(r, c);
                for (int32_t p = 0; p < planes; ++p) {
                    double sum = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            sum += kernel[dy + 1][dx + 1] * in[original.offset(dy, dx) + p];
                    out[p] = static_cast<uint8_t>(sum);
                }
            }
            if (host.reportsProgress()) {
                const std::lock_guard<std::mutex> lock(progressLock);
                host.progress(++finished, interior);
            }
        }
        return int16_t{0};
    });
    // Returning before the copy back leaves the image as it was before this pass.
    if (answer != 0) return answer;
    copyBytes(image.data, blurred.map.data, blurred.buffer.size());
    return 0;
}

int16_t RadialBlur::process(FilterRecord* record, PixelMap* source, PixelMap* destination, bool preview,
                            const PreviewInfo* previewInfo, int32_t) {
    const int32_t planes = colourPlaneCount(source->imageMode, 0);
    if (planes == 0) return kResultUnsupportedMode;
    RingCopies copies;
    if (int16_t error = copies.make(record, *source, preview, previewInfo)) return error;
    // Passes accumulate in the work copy, so the rings must be taken in rising order.
    for (int ring = 1; ring < kRings; ++ring) {
        if (int16_t error = blurPass(record, copies.work.map, preview)) return error;
        copyRing(*destination, copies.work.map, copies.mask.map, ring, {0, planes});
    }
    return 0;
}

}  // namespace kivo::radial
