/*
 * Rewrites the colour planes of an interleaved image in place, pixel by pixel. Both functions take
 * their plane count from colourPlanesPresent and leave the map alone when it is too small.
 */
#include "MonoPlanes.h"

#include "kivo/framework/ImageHelpers.h"
#include "kivo/sieve/Tone.h"

namespace kivo::tonemono {

namespace {

constexpr int32_t kRgbPlanes = 3;

}  // namespace

void lumaToAllPlanes(const PixelMap& map) {
    const int32_t planes = sieve::colourPlanesPresent(map);
    if (planes < kRgbPlanes) return;
    forEachPixel(map, [&](ptrdiff_t at, int32_t, int32_t) {
        uint8_t* pixel = mapBytes(map) + at;
        double luma = (pixel[1] * 0.587 + pixel[2] * 0.114) + pixel[0] * 0.299;
        if (luma > 255) luma = 255;
        // Taken before the loop overwrites the planes it came from. The cast drops the fraction:
        // 123.81 gives 123.
        const uint8_t grey = static_cast<uint8_t>(luma);
        for (int32_t p = 0; p < planes; ++p) pixel[p] = grey;
    });
}

void copyPlaneZero(const PixelMap& map) {
    const int32_t planes = sieve::colourPlanesPresent(map);
    if (planes < 2) return;
    forEachPixel(map, [&](ptrdiff_t at, int32_t, int32_t) {
        uint8_t* pixel = mapBytes(map) + at;
        for (int32_t p = 1; p < planes; ++p) pixel[p] = pixel[0];
    });
}

}  // namespace kivo::tonemono
