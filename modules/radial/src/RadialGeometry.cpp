/*
 * Computes how central a pixel is and uses that to pick which pixels to copy. RadialGeometry turns
 * buffer positions into image positions, radialMask stores the resulting weights as bytes, and
 * copyRing copies the pixels whose stored weight falls in one ring. Callers build the mask once
 * and then call copyRing ring by ring.
 */
#include "RadialGeometry.h"

#include <algorithm>
#include <cmath>

#include "kivo/framework/ImageHelpers.h"

namespace kivo::radial {

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
}  // namespace

double radialFactor(double x, int32_t n) {
    // A span of one would divide by n − 1 = 0 below.
    if (n <= 1) return 1.0;
    return (std::cos(x * kTwoPi / (n - 1) - kPi) + 1) * 0.5;
}

RadialGeometry::RadialGeometry(const PixelMap& buffer, bool preview, const PreviewInfo* info)
    : width_(mapColumns(buffer)), height_(mapRows(buffer)) {
    if (!preview || !info) return;
    mapped_ = true;
    const Rect16& visible = info->visible;
    const Rect16& scaled = info->scaled;
    left_ = visible.left;
    top_ = visible.top;
    // A visible width of 100 scaled to 51 gives 50 / 100 = 0.5, so column 50 lands 100 image
    // columns right of the visible edge.
    columnScale_ = double(scaled.right - scaled.left - 1) / (visible.right - visible.left);
    rowScale_ = double(scaled.bottom - scaled.top - 1) / (visible.bottom - visible.top);
    width_ = info->imageBounds.right - info->imageBounds.left;
    height_ = info->imageBounds.bottom - info->imageBounds.top;
}

double RadialGeometry::weight(int32_t column, int32_t row) const {
    double x = column, y = row;
    if (mapped_) {
        // A preview one pixel across has no step between its pixels.
        x = left_ + (columnScale_ != 0 ? column / columnScale_ : 0.0);
        y = top_ + (rowScale_ != 0 ? row / rowScale_ : 0.0);
    }
    const double w = radialFactor(x, width_) * radialFactor(y, height_) * 255;
    // Keeps rounding from leaving the byte range, which the callers' casts rely on.
    return std::clamp(w, 0.0, 255.0);
}

void radialMask(const PixelMap& mask, bool preview, const PreviewInfo* previewInfo) {
    const RadialGeometry geometry(mask, preview, previewInfo);
    const MapView view(mask);
    for (int32_t r = 0; r < view.rows; ++r)
        for (int32_t c = 0; c < view.columns; ++c)
            std::fill_n(view.pixel(r, c), view.pixelStride, static_cast<uint8_t>(geometry.weight(c, r)));
}

void copyRing(const PixelMap& destination, const PixelMap& source, const PixelMap& mask, int ring, PlaneRange planes) {
    const Ring band = kRingBands[ring];
    const MapView in(source), weights(mask), out(destination);
    for (int32_t r = 0; r < in.rows; ++r) {
        const StridedRow<> inRow = in.row(r), weight = weights.row(r), outRow = out.row(r);
        for (int32_t c = 0; c < in.columns; ++c) {
            // Skipped pixels keep what an earlier ring wrote: weight 150 lies in rings 1 and 2 and
            // so ends with ring 2.
            if (!band.contains(weight[c])) continue;
            std::copy_n(inRow.pixel(c) + planes.first, planes.count, outRow.pixel(c) + planes.first);
        }
    }
}

}  // namespace kivo::radial
