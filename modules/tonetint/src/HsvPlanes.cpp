// Hue, saturation and value of each pixel, in the order and precision that
// make every run give the same bytes.
#include "TintPlanes.h"

#include "kivo/framework/HsvColour.h"
#include "kivo/framework/ImageHelpers.h"

namespace kivo::tonetint {

void toHsvPlanes(const PixelMap& source, const PixelMap& hsv) {
    forEachPixel(source, [&](ptrdiff_t at, int32_t, int32_t) {
        const uint8_t* in = mapBytes(source) + at;
        const ColourTriple out = unitRgbToHsv(in[0] * kByteToUnit, in[1] * kByteToUnit, in[2] * kByteToUnit);
        uint8_t* pixel = mapBytes(hsv) + at;
        pixel[0] = out.first, pixel[1] = out.second, pixel[2] = out.third;
    });
}

}  // namespace kivo::tonetint
