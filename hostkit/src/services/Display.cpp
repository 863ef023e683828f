/*
 * Turns interleaved 8-bit pixels of several image modes into RGB and draws them for a filter's
 * preview. hostDisplayPixels clips the requested rectangle through sourceToRgb, which converts row
 * by row, and pixelToRgb picks the conversion by mode and number of planes. The conversions work
 * on values from 0 to 1 and meet in toByte, except for CMYK, which stays in integers.
 */
#include "services/Display.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "kivo/ui/Drawing.h"

namespace kivo::hostkit {

namespace {

// Clamps before rounding, since a colour outside the RGB range would not fit a byte; 0.5 becomes
// 128.
uint8_t toByte(double unit) { return static_cast<uint8_t>(std::lround(std::clamp(unit, 0.0, 1.0) * 255.0)); }

// Hue (a full turn is 1), chroma and the lightest-darkest offset m, as in
// both the HSL and HSB models.
void hueToRgb(double hue, double chroma, double m, uint8_t rgb[3]) {
    // Each sixth of the turn has one channel at full chroma, one at x and one at zero. A hue of
    // 1/3 gives sector 2 and x = 0, which is pure green.
    const double sector = hue * 6.0;
    const double x = chroma * (1.0 - std::fabs(std::fmod(sector, 2.0) - 1.0));
    double r = 0, g = 0, b = 0;
    // A stored hue of 255 is a full turn and gives sector 6; the remainder brings it back to case
    // 0, the same red as hue 0.
    switch (static_cast<int>(sector) % 6) {
    case 0: r = chroma, g = x; break;
    case 1: r = x, g = chroma; break;
    case 2: g = chroma, b = x; break;
    case 3: g = x, b = chroma; break;
    case 4: r = x, b = chroma; break;
    default: r = chroma, b = x; break;
    }
    rgb[0] = toByte(r + m);
    rgb[1] = toByte(g + m);
    rgb[2] = toByte(b + m);
}

void hslToRgb(const uint8_t* s, uint8_t rgb[3]) {
    const double saturation = s[1] / 255.0, lightness = s[2] / 255.0;
    // Chroma peaks at half lightness and vanishes at both ends. Lightness 255 gives chroma 0 and
    // an offset of 1, so white results whatever the hue.
    const double chroma = (1.0 - std::fabs(2.0 * lightness - 1.0)) * saturation;
    hueToRgb(s[0] / 255.0, chroma, lightness - chroma / 2.0, rgb);
}

void hsbToRgb(const uint8_t* s, uint8_t rgb[3]) {
    const double saturation = s[1] / 255.0, brightness = s[2] / 255.0;
    const double chroma = brightness * saturation;
    // Brightness is the lightest channel, so the darkest lies a full chroma below it, not half as
    // in HSL.
    hueToRgb(s[0] / 255.0, chroma, brightness - chroma, rgb);
}

// Stored 255 is no ink: the light left is the product of the inverted inks.
void cmykToRgb(const uint8_t* s, uint8_t rgb[3]) {
    // Adding 127 rounds to the nearest value: 200 * 200 / 255 is 156.86 and gives 157.
    for (int i = 0; i < 3; ++i) rgb[i] = static_cast<uint8_t>((s[i] * s[3] + 127) / 255);
}

// A cube, with a straight line for dark values; the two pieces meet at 6/29.
double labInverse(double t) { return t > 6.0 / 29.0 ? t * t * t : 3.0 * (6.0 / 29.0) * (6.0 / 29.0) * (t - 4.0 / 29.0); }

double srgbGamma(double linear) {
    // Negative values from colours outside sRGB take the linear branch, which keeps them out of
    // pow; toByte then clamps them to 0.
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

void labToRgb(const uint8_t* s, uint8_t rgb[3]) {
    // The colour axes are stored with 128 as neutral. For 255, 128, 128 the lightness is 100 and
    // fy is 1, so x, y and z equal the D65 white point and the matrix gives white.
    const double lightness = s[0] * 100.0 / 255.0, a = s[1] - 128.0, b = s[2] - 128.0;
    const double fy = (lightness + 16.0) / 116.0;
    const double x = 0.95047 * labInverse(fy + a / 500.0);
    const double y = labInverse(fy);
    const double z = 1.08883 * labInverse(fy - b / 200.0);
    rgb[0] = toByte(srgbGamma(3.2404542 * x - 1.5371385 * y - 0.4985314 * z));
    rgb[1] = toByte(srgbGamma(-0.9692660 * x + 1.8760108 * y + 0.0415560 * z));
    rgb[2] = toByte(srgbGamma(0.0556434 * x - 0.2040259 * y + 1.0572252 * z));
}

// Modes whose first three planes are shown as red, green and blue.
bool showsPlanesAsRgb(int32_t mode, int32_t planes) {
    return planes >= 3 && (mode == kModeRGB || mode == kModeMultichannel);
}

}  // namespace

void pixelToRgb(int32_t mode, const uint8_t* s, int32_t planes, uint8_t rgb[3]) {
    if (showsPlanesAsRgb(mode, planes)) return void(std::copy(s, s + 3, rgb));
    // A mode with fewer planes than its conversion reads breaks out of the switch and is shown as
    // grey, so no conversion reads past the pixel.
    const bool colour = planes >= 3;
    switch (mode) {
    case kModeCMYK:
        if (planes >= 4) return cmykToRgb(s, rgb);
        break;
    case kModeLab:
        if (colour) return labToRgb(s, rgb);
        break;
    case kModeHSL:
        if (colour) return hslToRgb(s, rgb);
        break;
    case kModeHSB:
        if (colour) return hsbToRgb(s, rgb);
        break;
    default:
        break;
    }
    // The first plane serves as grey, also for modes without a case here; with no planes the pixel
    // is black.
    rgb[0] = rgb[1] = rgb[2] = planes > 0 ? s[0] : 0;
}

std::vector<uint8_t> sourceToRgb(const PixelMap& source, const Rect32& area) {
    const int32_t top = std::max(area.top, source.top), bottom = std::min(area.bottom, source.bottom);
    const int32_t left = std::max(area.left, source.left), right = std::min(area.right, source.right);
    std::vector<uint8_t> rgb;
    // No overlap or no data gives an empty vector, which the caller takes as nothing to draw.
    if (top >= bottom || left >= right || !source.data) return rgb;
    rgb.resize(static_cast<size_t>(bottom - top) * static_cast<size_t>(right - left) * 3);
    uint8_t* to = rgb.data();
    const auto* data = static_cast<const uint8_t*>(source.data);
    // Decided once for the whole area, so that RGB pixels are copied in the loop without a call
    // for each.
    const bool asRgb = showsPlanesAsRgb(source.imageMode, source.pixelStride);
    for (int32_t r = top; r < bottom; ++r) {
        // Offsets count from the source's own corner, as its bounds need not start at 0. They are
        // widened before multiplying so that a large image does not overflow 32 bits. The pixel
        // stride also serves as the number of planes.
        const uint8_t* from = data + static_cast<ptrdiff_t>(r - source.top) * source.rowStride +
                              static_cast<ptrdiff_t>(left - source.left) * source.pixelStride;
        for (int32_t c = left; c < right; ++c, from += source.pixelStride, to += 3) {
            if (!asRgb) {
                pixelToRgb(source.imageMode, from, source.pixelStride, to);
                continue;
            }
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
    return rgb;
}

int16_t hostDisplayPixels(const PixelMap* source, const Rect32* srcRect, int32_t dstRow, int32_t dstCol,
                          void* platformContext) {
    if (!source || !srcRect || !platformContext) return kHostDisplayError;
    const std::vector<uint8_t> rgb = sourceToRgb(*source, *srcRect);
    // An area outside the source is not an error, unlike a missing argument.
    if (rgb.empty()) return 0;
    // Clipping moves the picture with the part of the rectangle that is kept.
    const int32_t top = std::max(srcRect->top, source->top), left = std::max(srcRect->left, source->left);
    const int32_t width = std::min(srcRect->right, source->right) - left;
    const int32_t height = std::min(srcRect->bottom, source->bottom) - top;
    // With srcRect->left at 10, source->left at 14 and dstCol at 100, drawing starts at column
    // 104. The converted rows are packed without padding, hence width * 3.
    ui::drawPixels(static_cast<ui::DrawingContext*>(platformContext), dstCol + left - srcRect->left,
                   dstRow + top - srcRect->top, width, height, rgb.data(), width * 3, 3);
    return 0;
}

}  // namespace kivo::hostkit
