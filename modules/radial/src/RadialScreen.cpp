/*
 * Lightens the destination in place towards its edges, raising bytes that lie below 255 minus the
 * truncated radial weight. The source is not read, so the destination must already hold the
 * picture. A weight of 200.7 gives a floor of 55: a byte of 30 becomes 55, one of 90 stays.
 */
#include <algorithm>

#include "RadialEffects.h"
#include "RadialGeometry.h"
#include "kivo/framework/ImageHelpers.h"

namespace kivo::radial {

int16_t RadialScreen::process(FilterRecord*, PixelMap*, PixelMap* destination, bool preview,
                              const PreviewInfo* previewInfo, int32_t) {
    if (colourPlaneCount(destination->imageMode, 0) == 0) return kResultUnsupportedMode;
    const RadialGeometry geometry(*destination, preview, previewInfo);
    forEachPixel(*destination, [&](ptrdiff_t at, int32_t r, int32_t c) {
        uint8_t* pixel = mapBytes(*destination) + at;
        const uint8_t floor = static_cast<uint8_t>(255 - static_cast<int>(geometry.weight(c, r)));
        for (int32_t p = 0; p < destination->pixelStride; ++p) pixel[p] = std::max(pixel[p], floor);
    });
    return 0;
}

}  // namespace kivo::radial
