// Zone building: splits a plane into flat zones (4-connected sets of equal
// value). Roots come in index order; each zone's member list is the queue of a
// breadth-first flood from its root, looking left, right, up and down, so the
// member order is the order in which the flood finds the pixels.
//
// A first pass over the plane writes each cell's value and its neighbour
// bits: low nibble the directions to another value (the edge bits), high
// nibble the directions to an equal value, which the flood follows and clears.
// Unvisited pixels carry kUnvisited in link; a root's link ends as −area.
#include <limits>

#include "kivo/sieve/Sieve.h"

namespace kivo::sieve {

namespace {

constexpr int32_t kUnvisited = std::numeric_limits<int32_t>::min();
constexpr int kSameShift = 4;

// Bits for a neighbour that exists: the edge bit when it differs, the
// same-value bit when it is equal.
inline uint8_t sideBits(uint8_t value, uint8_t neighbour, uint8_t edge) {
    return neighbour == value ? static_cast<uint8_t>(edge << kSameShift) : edge;
}

void writeNeighbourBits(ZonePlane& zones, const uint8_t* plane) {
    const int32_t columns = zones.columns, rows = zones.rows;
    const PackedPlane<const uint8_t> samples{plane, columns, rows};
    const PackedPlane<ZoneNode> nodes{zones.nodes, columns, rows};
    for (int32_t row = 0; row < rows; ++row) {
        const uint8_t* line = samples.row(row);
        const uint8_t* above = row > 0 ? samples.row(row - 1) : nullptr;
        const uint8_t* below = row + 1 < rows ? samples.row(row + 1) : nullptr;
        ZoneNode* node = nodes.row(row);
        for (int32_t column = 0; column < columns; ++column) {
            const uint8_t value = line[column];
            uint8_t bits = 0;
            if (column > 0) bits |= sideBits(value, line[column - 1], kEdgeLeft);
            if (column + 1 < columns) bits |= sideBits(value, line[column + 1], kEdgeRight);
            if (above) bits |= sideBits(value, above[column], kEdgeUp);
            if (below) bits |= sideBits(value, below[column], kEdgeDown);
            node[column] = ZoneNode{kUnvisited, 0, value, bits};
        }
    }
}

}  // namespace

void buildZones(ZonePlane& zones, const uint8_t* plane) {
    writeNeighbourBits(zones, plane);
    ZoneNode* nodes = zones.nodes;
    const int32_t n = zones.pixels();
    for (int32_t root = 0; root < n; ++root) {
        if (nodes[root].link != kUnvisited) continue;
        nodes[root].link = root;
        nodes[root].next = -1;
        int32_t tail = root, area = 0;
        for (int32_t pixel = root; pixel >= 0; pixel = nodes[pixel].next) {
            ++area;
            const uint8_t same = nodes[pixel].edges >> kSameShift;
            nodes[pixel].edges &= kEdgeBits;
            if (!same) continue;
            for (int d = 0; d < kDirections; ++d) {
                if (!(same & (1 << d))) continue;
                const int32_t neighbour = pixel + zones.offsets[d];
                if (nodes[neighbour].link != kUnvisited) continue;
                nodes[neighbour].link = root;
                nodes[neighbour].next = -1;
                nodes[tail].next = neighbour;
                tail = neighbour;
            }
        }
        nodes[root].link = -area;
    }
}

}  // namespace kivo::sieve
