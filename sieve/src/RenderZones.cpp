// Rendering: every pixel takes the value of its zone's root.
#include "kivo/sieve/Sieve.h"

namespace kivo::sieve {

// Only a root's value is current after merging, so each pixel is looked up through findRoot; plane
// must hold pixels() packed bytes.
void renderZones(ZonePlane& zones, uint8_t* plane) {
    const int32_t n = zones.pixels();
    for (int32_t i = 0; i < n; ++i) plane[i] = zones.nodes[zones.findRoot(i)].value;
}

void renderZones(ZonePlane& zones, const PixelMap& destination, int16_t plane) {
    const MapView out(destination);
    // Runs on across rows: the nodes are packed, whereas the destination has its own strides.
    int32_t i = 0;
    for (int32_t row = 0; row < zones.rows; ++row) {
        const StridedRow<> samples = out.row(row).plane(plane);
        for (int32_t column = 0; column < zones.columns; ++column, ++i)
            samples[column] = zones.nodes[zones.findRoot(i)].value;
    }
}

}  // namespace kivo::sieve
