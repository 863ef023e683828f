// The radial weight shared by the Radial effects: a raised cosine across the
// width times one across the height, 255 at the centre and 0 at the border,
// and the eight rings of weight values that split the image from centre to
// edge.
#pragma once

#include <cstdint>

#include "kivo/framework/Effect.h"

namespace kivo::radial {

// c(x, n) = (cos(x × 2π / (n − 1) − π) + 1) × 0.5 over a span of n positions:
// 1 at the centre, 0 at both ends. A span of one position is all centre: 1.
double radialFactor(double x, int32_t n);

// Where each pixel of a buffer lies in the image. Without preview the buffer
// is the image; in the preview, column j and row i of the preview buffer
// stand for the image point (visible left + j / h, visible top + i / m) with
// h = (scaled width − 1) / visible width and m likewise, and the spans are the
// image's size.
class RadialGeometry {
public:
    RadialGeometry(const PixelMap& buffer, bool preview, const PreviewInfo* previewInfo);
    // c(x, w) × c(y, h) × 255, clamped to 0 … 255.
    double weight(int32_t column, int32_t row) const;

private:
    bool mapped_ = false;
    double left_ = 0, top_ = 0, columnScale_ = 1, rowScale_ = 1;
    int32_t width_, height_;
};

// A ring: the pixels whose truncated weight lies in [lowest, highest].
struct Ring {
    uint8_t highest, lowest;
    bool contains(uint8_t weight) const { return weight >= lowest && weight <= highest; }
};
// Ring 0 is the centre, which keeps its input; neighbouring rings overlap by a
// few values, and because the rings are written in increasing order a pixel
// in an overlap ends with the higher ring.
inline constexpr int kRings = 8;
inline constexpr Ring kRingBands[kRings] = {{255, 198}, {202, 148}, {152, 123}, {127, 98},
                                            {102, 73},  {77, 48},   {52, 23},   {27, 0}};

// Writes the truncated weight into every plane of every pixel of mask.
void radialMask(const PixelMap& mask, bool preview, const PreviewInfo* previewInfo);

// Planes first … first + count − 1 of a pixel.
struct PlaneRange {
    int32_t first, count;
};

// Copies the planes of the pixels of source whose mask value (plane 0) lies
// in ring `ring` into destination.
void copyRing(const PixelMap& destination, const PixelMap& source, const PixelMap& mask, int ring, PlaneRange planes);

}  // namespace kivo::radial
