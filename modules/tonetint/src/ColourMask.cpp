// Highlights Colour paints from the strength map: a colour shows only where
// its saturation detail is strong enough, faded toward white when weak.
#include "TintPlanes.h"

#include "kivo/framework/ImageHelpers.h"
#include "kivo/framework/Workers.h"

namespace kivo::tonetint {

namespace {

constexpr double kPercent = 0.01;
constexpr double kFade = 0.00390625;  // 1 / 256

}  // namespace

void colourMask(const PixelMap& destination, const PixelMap& source, const PixelMap& strength, int32_t threshold) {
    const double cut = threshold * kPercent;
    const int32_t columns = mapColumns(source);
    forEachRowBand(mapRows(source), [&](int32_t firstRow, int32_t endRow) {
        for (int32_t row = firstRow; row < endRow; ++row) {
            const ptrdiff_t rowStart = static_cast<ptrdiff_t>(row) * source.rowStride;
            for (int32_t column = 0; column < columns; ++column) {
                const ptrdiff_t at = rowStart + static_cast<ptrdiff_t>(column) * source.pixelStride;
                const int32_t f = mapBytes(strength)[at + kSaturationPlane];
                const bool shows = f * kByteToUnit >= cut;
                for (int32_t p = 0; p < kRgbPlanes; ++p) {
                    const int32_t s = mapBytes(source)[at + p];
                    mapBytes(destination)[at + p] =
                        shows ? static_cast<uint8_t>(255 - static_cast<int32_t>(f * (255 - s) * kFade)) : 255;
                }
            }
        }
    });
}

}  // namespace kivo::tonetint
