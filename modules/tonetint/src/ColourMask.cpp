// Highlights Colour paints from the strength map: a colour shows only where
// its saturation detail is strong enough, faded toward white when weak.
#include "TintPlanes.h"

#include "kivo/framework/ImageHelpers.h"

namespace kivo::tonetint {

namespace {

constexpr double kPercent = 0.01;
constexpr double kFade = 0.00390625;  // 1 / 256

}  // namespace

void colourMask(const PixelMap& destination, const PixelMap& source, const PixelMap& strength, int32_t threshold) {
    const double cut = threshold * kPercent;
    forEachPixel(source, [&](ptrdiff_t at, int32_t, int32_t) {
        const int32_t f = mapBytes(strength)[at + kSaturationPlane];
        const bool shows = f * kByteToUnit >= cut;
        for (int32_t p = 0; p < kRgbPlanes; ++p) {
            const int32_t s = mapBytes(source)[at + p];
            mapBytes(destination)[at + p] =
                shows ? static_cast<uint8_t>(255 - static_cast<int32_t>(f * (255 - s) * kFade)) : 255;
        }
    });
}

}  // namespace kivo::tonetint
