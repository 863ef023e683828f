// Hue, saturation and value in three 8-bit samples:
//   hue h in degrees, 0 ≤ h < 360, as truncate(h × 255 / 360)
//   saturation 0 … 1, as truncate(s × 255)
//   value 0 … 1, as truncate(v × 255)
// Both conversions are computed in double precision in the order written, so
// that every run gives the same bytes. The way to HSV takes red, green and
// blue already scaled to 0 … 1, because the effects scale their bytes in two
// ways (÷ 255, or × the double nearest 1 / 255) that differ in the last bit.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kivo {

struct ColourTriple {
    uint8_t first, second, third;
    bool operator==(const ColourTriple&) const = default;
};

inline constexpr double kHueToByte = 0.7083333333333334;  // 255 / 360
inline constexpr double kByteToHue = 1.4117647058823528;  // 360 / 255

inline uint8_t unitToByte(double unit) { return static_cast<uint8_t>(unit * 255); }

inline ColourTriple unitRgbToHsv(double r, double g, double b) {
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
    return ColourTriple{static_cast<uint8_t>(h * kHueToByte), unitToByte(s), unitToByte(mx)};
}

// A hue byte that stands for 360 degrees is read as 0.
inline ColourTriple hsvToRgb(ColourTriple hsv) {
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
    return ColourTriple{unitToByte(r), unitToByte(g), unitToByte(b)};
}

}  // namespace kivo
