#include "HsvConversion.h"

#include <algorithm>
#include <cmath>

#include "kivo/framework/ImageHelpers.h"

namespace kivo::huewise {

namespace {

constexpr double kHueToByte = 0.7083333333333334;  // 255 / 360
constexpr double kByteToHue = 1.4117647058823528;  // 360 / 255

uint8_t toByte(double unit) { return static_cast<uint8_t>(unit * 255); }

template <class Convert>
void convertPixels(const PixelMap& map, Convert convert) {
    forEachPixel(map, [&](ptrdiff_t at, int32_t, int32_t) {
        uint8_t* pixel = mapBytes(map) + at;
        const Triple out = convert(Triple{pixel[0], pixel[1], pixel[2]});
        pixel[0] = out.first, pixel[1] = out.second, pixel[2] = out.third;
    });
}

}  // namespace

Triple rgbToHsv(Triple rgb) {
    const double r = rgb.first / 255.0, g = rgb.second / 255.0, b = rgb.third / 255.0;
    const double mx = std::max(std::max(r, g), b), mn = std::min(std::min(r, g), b);
    double h = 0, s = 0;
    if (mx != 0) {
        s = (mx - mn) / mx;
        if (s != 0) {
            const double d = mx - mn;
            if (r == mx)
                h = (g - b) / d;
            else if (g == mx)
                h = 2 + (b - r) / d;
            else
                h = 4 + (r - g) / d;
            h = 60 * h;
            if (h < 0) h += 360;
            if (h > 360) h -= 360;
        }
    }
    return Triple{static_cast<uint8_t>(h * kHueToByte), toByte(s), toByte(mx)};
}

Triple hsvToRgb(Triple hsv) {
    double h = hsv.first * kByteToHue;
    if (h == 360) h = 0;
    const double s = hsv.second / 255.0, v = hsv.third / 255.0;
    const double x = h / 60;
    const double i = std::floor(x);
    const double f = x - i;
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(i)) {
        case 0: r = v, g = t, b = p; break;
        case 1: r = q, g = v, b = p; break;
        case 2: r = p, g = v, b = t; break;
        case 3: r = p, g = q, b = v; break;
        case 4: r = t, g = p, b = v; break;
        case 5: r = v, g = p, b = q; break;
        default: break;
    }
    return Triple{toByte(r), toByte(g), toByte(b)};
}

void convertToHsv(const PixelMap& map) { convertPixels(map, rgbToHsv); }
void convertToRgb(const PixelMap& map) { convertPixels(map, hsvToRgb); }

}  // namespace kivo::huewise
