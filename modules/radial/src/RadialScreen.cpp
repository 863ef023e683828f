#include <algorithm>

#include "RadialEffects.h"
#include "RadialGeometry.h"
#include "kivo/framework/Workers.h"

namespace kivo::radial {

int16_t RadialScreen::process(FilterRecord*, PixelMap*, PixelMap* destination, bool preview,
                              const PreviewInfo* previewInfo, int32_t) {
    if (colourPlaneCount(destination->imageMode, 0) == 0) return kResultUnsupportedMode;
    const RadialGeometry geometry(*destination, preview, previewInfo);
    const int32_t columns = mapColumns(*destination);
    forEachRowBand(mapRows(*destination), [&](int32_t first, int32_t end) {
        for (int32_t r = first; r < end; ++r) {
            uint8_t* pixel = mapBytes(*destination) + static_cast<ptrdiff_t>(r) * destination->rowStride;
            for (int32_t c = 0; c < columns; ++c, pixel += destination->pixelStride) {
                const uint8_t floor = static_cast<uint8_t>(255 - static_cast<int>(geometry.weight(c, r)));
                for (int32_t p = 0; p < destination->pixelStride; ++p) pixel[p] = std::max(pixel[p], floor);
            }
        }
    });
    return 0;
}

}  // namespace kivo::radial
