// The edge-bit scan shared by classification and merging.
#pragma once

#include "kivo/sieve/Zones.h"

namespace kivo::sieve {

// Looks at the zones behind pixel's edge bits in the order left, right, up,
// down: a zone not yet in the set joins it and is handed to meet(root); a bit
// leading to a zone already met is cleared. Answers the edge bits left.
template <class Meet>
uint8_t keepOneEdgePerZone(const ZonePlane& zones, int32_t pixel, NeighbourSet& neighbours, Meet&& meet) {
    ZoneNode* nodes = zones.nodes;
    uint8_t bits = nodes[pixel].edges & kEdgeBits;
    if (!bits) return 0;
    for (int d = 0; d < kDirections; ++d) {
        const uint8_t bit = static_cast<uint8_t>(1 << d);
        if (!(bits & bit)) continue;
        const int32_t neighbour = zones.rootOf(pixel + zones.offsets[d]);
        if (neighbours.contains(nodes, neighbour)) {
            bits &= static_cast<uint8_t>(~bit);
            continue;
        }
        neighbours.insert(nodes, neighbour);
        meet(neighbour);
    }
    nodes[pixel].edges = static_cast<uint8_t>((nodes[pixel].edges & ~kEdgeBits) | bits);
    return bits;
}

}  // namespace kivo::sieve
