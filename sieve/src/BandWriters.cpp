// The writers of the two-pass modes: plane `plane` of the destination from
// the renderings of pass 0 and pass 1 (and the working plane): the
// combinations of modes 's' and 'b', and the tone band writers of P0 − P1,
// the detail that the second pass removed at each pixel. They walk the
// destination's rectangle rows outer; the packed planes are read at row ×
// columns + column. Every conversion to an integer truncates toward zero.
#include <algorithm>

#include "kivo/sieve/Tone.h"

namespace kivo::sieve {

namespace {

constexpr double kFullScale = 255;

// Stores value(i) into the plane, i running over the packed positions.
template <class Value>
void writePlane(const PixelMap& destination, int16_t plane, Value value) {
    const MapView out(destination);
    size_t i = 0;
    for (int32_t r = 0; r < out.rows; ++r) {
        const StridedRow<> samples = out.row(r).plane(plane);
        for (int32_t c = 0; c < out.columns; ++c, ++i) samples[c] = value(i);
    }
}

// Calls write(P0 − P1) for every pixel and stores the byte it answers.
template <class Write>
void writeBand(const PixelMap& destination, const uint8_t* pass1, const uint8_t* pass0, int16_t plane, Write write) {
    writePlane(destination, plane, [&](size_t i) { return write(pass0[i] - pass1[i]); });
}

template <class Visit>
void forEachDifference(const PixelMap& destination, const uint8_t* pass1, const uint8_t* pass0, Visit visit) {
    const size_t n = static_cast<size_t>(std::max(mapRows(destination), 0)) *
                     static_cast<size_t>(std::max(mapColumns(destination), 0));
    for (size_t i = 0; i < n; ++i) visit(pass0[i] - pass1[i]);
}

}  // namespace

void combineAbsolute(const PixelMap& destination, const uint8_t* w, const uint8_t* a, const uint8_t* b,
                     int16_t plane) {
    writePlane(destination, plane, [&](size_t i) {
        const int sum = int(w[i]) - int(b[i]) + int(a[i]);
        const int magnitude = sum < 0 ? -sum : sum;
        return static_cast<uint8_t>(magnitude > 255 ? 255 : magnitude);
    });
}

void combineBand(const PixelMap& destination, const uint8_t* a, const uint8_t* b, int16_t plane) {
    writePlane(destination, plane, [&](size_t i) {
        const int sum = 128 + (int(b[i]) - int(a[i])) / 2;
        return static_cast<uint8_t>(sum < 1 ? 0 : sum);
    });
}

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
