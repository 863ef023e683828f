// The tone band writers: plane `plane` of the destination from P0 − P1, the
// detail that the second pass removed at each pixel. They walk the
// destination's rectangle rows outer; P0 and P1 are read at row × columns +
// column. Every conversion to an integer truncates toward zero.
#include <algorithm>

#include "kivo/sieve/Tone.h"

namespace kivo::sieve {

namespace {

constexpr double kFullScale = 255;

// Calls write(difference) for every pixel and stores the byte it answers.
template <class Write>
void writeBand(const PixelMap& destination, const uint8_t* pass1, const uint8_t* pass0, int16_t plane, Write write) {
    const MapView out(destination);
    const PackedPlane<const uint8_t> p0{pass0, out.columns, out.rows}, p1{pass1, out.columns, out.rows};
    for (int32_t r = 0; r < out.rows; ++r) {
        const StridedRow<> samples = out.row(r).plane(plane);
        const uint8_t *row0 = p0.row(r), *row1 = p1.row(r);
        for (int32_t c = 0; c < out.columns; ++c) samples[c] = write(row0[c] - row1[c]);
    }
}

template <class Visit>
void forEachDifference(const PixelMap& destination, const uint8_t* pass1, const uint8_t* pass0, Visit visit) {
    const size_t n = static_cast<size_t>(std::max(mapRows(destination), 0)) *
                     static_cast<size_t>(std::max(mapColumns(destination), 0));
    for (size_t i = 0; i < n; ++i) visit(pass0[i] - pass1[i]);
}

}  // namespace

// The deepest rise dmin sets the scale: v = d / −dmin × 255 and the byte
// written is v + 255. The scale is taken from 0 down to dmin, so that the
// bytes stay in 0 … 255 even on a plane where P1 rises above P0 everywhere.
void writeDarkBand(const PixelMap& destination, const uint8_t* pass1, const uint8_t* pass0, int16_t plane) {
    int32_t deepest = 0;
    forEachDifference(destination, pass1, pass0, [&](int32_t d) { deepest = std::min(deepest, std::max(d, -255)); });
    const double range = 0 - deepest;
    writeBand(destination, pass1, pass0, plane, [&](int32_t difference) {
        const double d = std::clamp(static_cast<double>(difference), -kFullScale, 0.0);
        double v = 0;
        if (range > 0) v = std::min(d / range * kFullScale, 0.0);
        return static_cast<uint8_t>(v + kFullScale);
    });
}

void writeBrightBand(const PixelMap& destination, const uint8_t* pass1, const uint8_t* pass0, int16_t plane) {
    int32_t largest = 0;
    forEachDifference(destination, pass1, pass0, [&](int32_t d) { largest = std::max(largest, d); });
    const double m = largest;
    writeBand(destination, pass1, pass0, plane, [&](int32_t difference) {
        const double d = std::clamp(static_cast<double>(difference), 0.0, kFullScale);
        return static_cast<uint8_t>(m > 0 ? d / m * kFullScale : 0);
    });
}

// A gain below 0 (possible only from a hand-edited settings text) gives 0.
void writeGainBand(const PixelMap& destination, const uint8_t* pass1, const uint8_t* pass0, int16_t plane,
                   int32_t gain) {
    writeBand(destination, pass1, pass0, plane, [&](int32_t difference) {
        const double d = gain * std::max(static_cast<double>(difference), 0.0);
        return static_cast<uint8_t>(d < kFullScale ? std::max(d, 0.0) : kFullScale);
    });
}

}  // namespace kivo::sieve
