// Merge of one extremum: scans the zone's boundary list for its distinct
// neighbouring zones (clearing edge bits that lead to a zone already met and
// dropping pixels left without edge bits), then joins the zone with every
// neighbour of the nearest value on its side — at most 256 of them, in the
// order met — and gives the union that value.
//
// A zone with a higher and a lower neighbour is neither minimum nor maximum,
// unless a neighbour of its own value follows; for a zone that has none
// (without kMayTouchEqual, Zones.h) the scan stops as soon as it has met both.
// The rest of the list is left as it is, for a later scan to thin.
#include "kivo/sieve/Sieve.h"

namespace kivo::sieve {

namespace {

// Looks at the zones behind pixel's edge bits in the order left, right, up,
// down: a zone not yet in the set joins it and is handed to meet(root); a bit
// leading to a zone already met is cleared. Answers the edge bits left.
template <class Meet>
uint8_t keepOneEdgePerZone(ZonePlane& zones, int32_t pixel, NeighbourSet& neighbours, Meet&& meet) {
    ZoneNode* nodes = zones.nodes;
    uint8_t bits = nodes[pixel].edges & kEdgeBits;
    if (!bits) return 0;
    for (int d = 0; d < kDirections; ++d) {
        const uint8_t bit = static_cast<uint8_t>(1 << d);
        if (!(bits & bit)) continue;
        const int32_t neighbour = zones.findRoot(pixel + zones.offsets[d]);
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

constexpr int kMaxTargets = 256;  // behaviour, not a capacity: further equal neighbours wait

struct Targets {
    int32_t zones[kMaxTargets];
    int count = 0;
    int value;
    bool left = false;  // an equal zone came after the limit

    explicit Targets(int initial) : value(initial) {}
    // Keeps the zones of the value nearest to the merged zone: better
    // replaces, equal appends. Answers whether the zone is one of the nearest
    // value left behind at the limit.
    bool offer(int32_t zone, int zoneValue, bool better) {
        if (better) {
            value = zoneValue;
            zones[0] = zone;
            count = 1;
            left = false;
        } else if (zoneValue == value) {
            if (count < kMaxTargets) {
                zones[count++] = zone;
            } else {
                left = true;
                return true;
            }
        }
        return false;
    }
};

// Joins zone other into zone root: root's link counts both areas, other's
// root links to root, root carries other's mark of equal neighbours, and the
// boundary list becomes root's list followed by other's.
void joinZones(ZonePlane& zones, int32_t root, int32_t other) {
    ZoneNode* node = zones.nodes;
    node[root].link += node[other].link;
    node[other].link = root;
    node[root].edges |= node[other].edges & kMayTouchEqual;

    // other's list as a plain chain other → … → otherLast.
    const int32_t otherTail = node[other].next;
    int32_t otherLast = other;
    if (otherTail >= 0) {
        node[other].next = node[otherTail].next;
        otherLast = otherTail;
    }
    const int32_t rootTail = node[root].next;
    node[otherLast].next = rootTail >= 0 ? node[rootTail].next : other;
    if (rootTail >= 0) node[rootTail].next = other;
    node[root].next = otherLast;
}

}  // namespace

int32_t mergeZone(ZonePlane& zones, int32_t zone, NeighbourSet& neighbours) {
    ZoneNode* nodes = zones.nodes;
    const int value = nodes[zone].value;
    Targets lower(-1), higher(256);
    neighbours.reset(nodes);
    neighbours.insert(nodes, zone);

    auto scan = [&](int32_t pixel) {
        return keepOneEdgePerZone(zones, pixel, neighbours, [&](int32_t neighbour) {
            const int w = nodes[neighbour].value;
            const bool left =
                w > value ? higher.offer(neighbour, w, w < higher.value) : lower.offer(neighbour, w, w > lower.value);
            if (left) zones.markMayTouchEqual(neighbour);
        });
    };

    const bool stopEarly = !zones.mayTouchEqual(zone);
    auto neither = [&] { return lower.count && higher.count && lower.value != value; };

    scan(zone);  // the root stays first whatever its bits
    const int32_t tail = nodes[zone].next;
    if (tail >= 0 && !(stopEarly && neither())) {
        int32_t previous = tail;
        for (int32_t pixel = nodes[tail].next;;) {
            const bool last = pixel == tail;
            const int32_t next = nodes[pixel].next;
            zones.prefetchScan(next);  // the ring is a chain: overlap its next load with this scan
            if (scan(pixel)) {
                previous = pixel;
            } else if (last) {
                nodes[zone].next = previous == pixel ? -1 : previous;
                nodes[previous].next = next;
            } else {
                nodes[previous].next = next;
            }
            if (last || (stopEarly && neither())) break;
            pixel = next;
        }
    }
    neighbours.reset(nodes);

    if (lower.count == 0 && higher.count == 0) return 0;             // no neighbour: the whole plane
    if (neither()) return 0;  // neither minimum nor maximum
    const Targets& targets = lower.count == 0 ? higher : lower;

    int32_t root = zone;
    for (int i = 0; i < targets.count; ++i) {
        const int32_t other = targets.zones[i];
        if (zones.areaOf(other) > zones.areaOf(root)) {
            joinZones(zones, other, root);
            root = other;
        } else {
            joinZones(zones, root, other);
        }
    }
    nodes[root].value = static_cast<uint8_t>(targets.value);
    if (targets.left) zones.markMayTouchEqual(root);
    return zones.areaOf(root);
}

}  // namespace kivo::sieve
