// Merge of one extremum: scans the zone's boundary list for its distinct
// neighbouring zones (clearing edge bits that lead to a zone already met and
// dropping pixels left without edge bits), then joins the zone with every
// neighbour of the nearest value on its side — at most 256 of them, in the
// order met — and gives the union that value.
#include "NeighbourScan.h"
#include "kivo/sieve/Sieve.h"

namespace kivo::sieve {

namespace {

constexpr int kMaxTargets = 256;  // behaviour, not a capacity: further equal neighbours wait

struct Targets {
    int32_t zones[kMaxTargets];
    int count = 0;
    int value;

    explicit Targets(int initial) : value(initial) {}
    // Keeps the zones of the value nearest to the merged zone: better replaces, equal appends.
    void offer(int32_t zone, int zoneValue, bool better) {
        if (better) {
            value = zoneValue;
            zones[0] = zone;
            count = 1;
        } else if (zoneValue == value && count < kMaxTargets) {
            zones[count++] = zone;
        }
    }
};

// Joins zone other into zone root: root's link counts both areas, other's
// root links to root, and the boundary list becomes root's list followed by
// other's.
void joinZones(const ZonePlane& zones, int32_t root, int32_t other) {
    int32_t* link = zones.link;
    int32_t* boundary = zones.nextBoundary;
    link[root] += link[other];
    link[other] = root;

    // other's list as a plain chain other → … → otherLast.
    const int32_t otherTail = boundary[other];
    int32_t otherLast = other;
    if (otherTail >= 0) {
        boundary[other] = boundary[otherTail];
        otherLast = otherTail;
    }
    const int32_t rootTail = boundary[root];
    boundary[otherLast] = rootTail >= 0 ? boundary[rootTail] : other;
    if (rootTail >= 0) boundary[rootTail] = other;
    boundary[root] = otherLast;
}

}  // namespace

int32_t mergeZone(const ZonePlane& zones, int32_t zone, NeighbourSet& neighbours) {
    ZoneCell* cells = zones.cells;
    int32_t* boundary = zones.nextBoundary;
    const int value = cells[zone].value;
    Targets lower(-1), higher(256);
    neighbours.reset(cells);
    neighbours.insert(cells, zone);

    auto scan = [&](int32_t pixel) {
        return keepOneEdgePerZone(zones, pixel, neighbours, [&](int32_t neighbour) {
            const int w = cells[neighbour].value;
            if (w > value)
                higher.offer(neighbour, w, w < higher.value);
            else
                lower.offer(neighbour, w, w > lower.value);
        });
    };

    scan(zone);  // the root stays first whatever its bits
    const int32_t tail = boundary[zone];
    if (tail >= 0) {
        int32_t previous = tail;
        for (int32_t pixel = boundary[tail];;) {
            const bool last = pixel == tail;
            const int32_t next = boundary[pixel];
            if (scan(pixel)) {
                previous = pixel;
            } else if (last) {
                boundary[zone] = previous == pixel ? -1 : previous;
                boundary[previous] = next;
            } else {
                boundary[previous] = next;
            }
            if (last) break;
            pixel = next;
        }
    }
    neighbours.reset(cells);

    if (lower.count == 0 && higher.count == 0) return 0;             // no neighbour: the whole plane
    if (lower.count && higher.count && lower.value != value) return 0;  // neither minimum nor maximum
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
    cells[root].value = static_cast<uint8_t>(targets.value);
    return zones.areaOf(root);
}

}  // namespace kivo::sieve
