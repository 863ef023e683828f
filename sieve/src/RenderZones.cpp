// Rendering: every pixel takes the value of its zone's root.
#include "kivo/sieve/Sieve.h"

namespace kivo::sieve {

void renderZones(const ZonePlane& zones, uint8_t* plane) {
    const int32_t n = zones.pixels();
    for (int32_t i = 0; i < n; ++i) plane[i] = zones.nodes[zones.rootOf(i)].value;
}

void renderZones(const ZonePlane& zones, const PixelMap& destination, int16_t plane) {
    uint8_t* data = mapBytes(destination);
    int32_t i = 0;
    for (int32_t row = 0; row < zones.rows; ++row) {
        uint8_t* sample = data + static_cast<ptrdiff_t>(row) * destination.rowStride + plane;
        for (int32_t column = 0; column < zones.columns; ++column, ++i, sample += destination.pixelStride)
            *sample = zones.nodes[zones.rootOf(i)].value;
    }
}

}  // namespace kivo::sieve
