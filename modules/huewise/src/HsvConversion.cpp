/*
 * Converts planes 0 to 2 of a pixel map between RGB and HSV in place, both directions sharing one
 * loop over the pixels; a map needs at least three bytes a pixel.
 */
#include "HsvConversion.h"

#include "kivo/framework/ImageHelpers.h"

namespace kivo::huewise {

namespace {

template <class Convert>
void convertPixels(const PixelMap& map, Convert convert) {
    forEachPixel(map, [&](ptrdiff_t at, int32_t, int32_t) {
        uint8_t* pixel = mapBytes(map) + at;
        // The whole triple is computed before the first byte is overwritten.
        const ColourTriple out = convert(ColourTriple{pixel[0], pixel[1], pixel[2]});
        pixel[0] = out.first, pixel[1] = out.second, pixel[2] = out.third;
    });
}

}  // namespace

ColourTriple rgbToHsv(ColourTriple rgb) { return unitRgbToHsv(rgb.first / 255.0, rgb.second / 255.0, rgb.third / 255.0); }

void convertToHsv(const PixelMap& map) { convertPixels(map, rgbToHsv); }
void convertToRgb(const PixelMap& map) { convertPixels(map, hsvToRgb); }

}  // namespace kivo::huewise
