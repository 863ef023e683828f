// Hue, saturation and value of each pixel, in the order and precision that
// make every run give the same bytes.
#include "TintPlanes.h"

#include "kivo/framework/ImageHelpers.h"

namespace kivo::tonetint {

namespace {

constexpr double kHueToByte = 0.7083333333333334;  // 255 / 360

}  // namespace

void toHsvPlanes(const PixelMap& source, const PixelMap& hsv) {
    forEachPixel(source, [&](ptrdiff_t at, int32_t, int32_t) {
        const uint8_t* in = mapBytes(source) + at;
        const double r = in[0] * kByteToUnit, g = in[1] * kByteToUnit, b = in[2] * kByteToUnit;
        const double max = r > (g > b ? g : b) ? r : (g > b ? g : b);
        const double min = r < (g < b ? g : b) ? r : (g < b ? g : b);
        double hue = 0, saturation = 0;
        if (max != 0) {
            const double spread = max - min;
            saturation = spread / max;
            if (saturation != 0) {
                double sector = 0;
                if (max == r)
                    sector = (g - b) / spread;
                else if (max == g)
                    sector = (b - r) / spread + 2;
                else if (max == b)
                    sector = (r - g) / spread + 4;
                hue = sector * 60;
                if (hue < 0) hue += 360;
                if (hue > 360) hue -= 360;
            }
        }
        uint8_t* out = mapBytes(hsv) + at;
        out[0] = static_cast<uint8_t>(hue * kHueToByte);
        out[1] = static_cast<uint8_t>(saturation * 255);
        out[2] = static_cast<uint8_t>(max * 255);
    });
}

}  // namespace kivo::tonetint
