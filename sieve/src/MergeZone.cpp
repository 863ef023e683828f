// Merge of one extremum: scans the zone's neighbours for its distinct
// neighbouring zones, then joins the zone with every neighbour of the nearest
// value on its side — at most 256 of them, in the order met — and gives the
// union that value.
//
// A small zone's neighbours are read from its boundary list (clearing edge
// bits that lead to a zone already met and dropping pixels left without edge
// bits). A zone found with many distinct neighbours keeps them as a neighbour
// list from then on (Zones.h), and so does every union it becomes part of:
// a large extremum is merged again each time it is the smallest left, and a
// list's lookups overlap where a boundary walk waits on each pixel in turn.
// Both keep the order the boundary meets the zones, so the merges are the same.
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

// Zones with this many distinct neighbours or more keep a neighbour list
// once scanned; smaller ones keep walking their boundary lists.
constexpr size_t kNeighboursForList = 16;

// Scans the neighbour list of zone in order: each reference's root not yet in
// the set joins it and is handed to meet(root), a reference to a zone already
// met is dropped, and the list keeps the roots met, compacted in place. Once
// stop() answers true the rest of the list is kept as it is.
template <class Meet, class Stop>
void scanNeighbourList(ZonePlane& zones, int32_t zone, NeighbourSet& neighbours, Meet&& meet, Stop&& stop) {
    ZoneNode* nodes = zones.nodes;
    NeighbourLists& lists = neighbours.lists;
    const int32_t tail = nodes[zone].next;
    const int32_t head = lists[tail].next;
    int32_t write = head;
    int written = 0;
    bool resolving = true;
    // The references are known ahead: while one chunk is looked up, the nodes
    // of the next one and the chunk after it are loading.
    auto loadAhead = [&](const NeighbourLists::Chunk& chunk) {
        __builtin_prefetch(&lists[chunk.next]);
        for (int i = 0; i < chunk.count; ++i) __builtin_prefetch(nodes + chunk.references[i]);
    };
    loadAhead(lists[head]);
    for (int32_t chunk = head;;) {
        const NeighbourLists::Chunk& read = lists[chunk];
        const int32_t next = read.next;
        if (chunk != tail) loadAhead(lists[next]);
        for (int i = 0; i < read.count; ++i) {
            int32_t reference = read.references[i];
            if (resolving) {
                reference = zones.findRoot(reference);
                if (neighbours.contains(nodes, reference)) continue;
                neighbours.insert(nodes, reference);
                meet(reference);
                resolving = !stop();
            }
            if (written == NeighbourLists::kReferences) {  // the write chunk is behind the read one
                lists[write].count = written;
                write = lists[write].next;
                written = 0;
            }
            lists[write].references[written++] = reference;
        }
        if (chunk == tail) break;
        chunk = next;
    }
    lists[write].count = written;
    if (write != tail) {
        lists.release(lists[write].next, tail);
        lists[write].next = head;
        nodes[zone].next = write;
    }
}

// Scans the boundary list of zone (the root first whatever its bits): the
// zones behind its edge bits are met, the pixels left without edge bits
// dropped. Once stop() answers true the rest of the list is left as it is.
template <class Meet, class Stop>
void scanBoundaryList(ZonePlane& zones, int32_t zone, NeighbourSet& neighbours, Meet&& meet, Stop&& stop) {
    ZoneNode* nodes = zones.nodes;
    keepOneEdgePerZone(zones, zone, neighbours, meet);
    const int32_t tail = nodes[zone].next;
    if (tail < 0 || stop()) return;
    int32_t previous = tail;
    for (int32_t pixel = nodes[tail].next;;) {
        const bool last = pixel == tail;
        const int32_t next = nodes[pixel].next;
        zones.prefetchScan(next);  // the ring is a chain: overlap its next load with this scan
        if (keepOneEdgePerZone(zones, pixel, neighbours, meet)) {
            previous = pixel;
        } else if (last) {
            nodes[zone].next = previous == pixel ? -1 : previous;
            nodes[previous].next = next;
        } else {
            nodes[previous].next = next;
        }
        if (last || stop()) return;
        pixel = next;
    }
}

// A neighbour list of the zones met by a whole scan of zone, in the order
// met (the first zone met is zone itself); answers its last chunk.
int32_t listOfMet(NeighbourLists& lists, const std::vector<int32_t>& met) {
    int32_t tail = lists.create();
    for (size_t i = 1; i < met.size(); ++i) tail = lists.append(tail, met[i]);
    return tail;
}

// The boundary list of zone as a neighbour list: the pixel behind every edge
// bit, in list order; answers its last chunk.
int32_t listOfBoundary(const ZonePlane& zones, NeighbourLists& lists, int32_t zone) {
    const ZoneNode* nodes = zones.nodes;
    int32_t tail = lists.create();
    auto add = [&](int32_t pixel) {
        const uint8_t bits = nodes[pixel].edges & kEdgeBits;
        for (int d = 0; d < kDirections; ++d)
            if (bits & (1 << d)) tail = lists.append(tail, pixel + zones.offsets[d]);
    };
    add(zone);
    const int32_t last = nodes[zone].next;
    if (last >= 0) {
        for (int32_t pixel = nodes[last].next;; pixel = nodes[pixel].next) {
            add(pixel);
            if (pixel == last) break;
        }
    }
    return tail;
}

// Joins zone other into zone root: root's link counts both areas, other's
// root links to root, root carries other's mark of equal neighbours, and the
// neighbours are root's followed by other's: the boundary lists joined, or,
// when either zone has a neighbour list, the two as neighbour lists.
void joinZones(ZonePlane& zones, NeighbourLists& lists, int32_t root, int32_t other) {
    ZoneNode* node = zones.nodes;
    node[root].link += node[other].link;
    node[other].link = root;
    node[root].edges |= node[other].edges & kMayTouchEqual;

    const bool rootHasList = node[root].edges & kHasList, otherHasList = node[other].edges & kHasList;
    if (rootHasList || otherHasList) {
        const int32_t rootList = rootHasList ? node[root].next : listOfBoundary(zones, lists, root);
        const int32_t otherList = otherHasList ? node[other].next : listOfBoundary(zones, lists, other);
        node[root].next = lists.join(rootList, otherList);
        node[root].edges |= kHasList;
        return;
    }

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

    auto meet = [&](int32_t neighbour) {
        const int w = nodes[neighbour].value;
        const bool left =
            w > value ? higher.offer(neighbour, w, w < higher.value) : lower.offer(neighbour, w, w > lower.value);
        if (left) zones.markMayTouchEqual(neighbour);
    };
    const bool stopEarly = !zones.mayTouchEqual(zone);
    auto neither = [&] { return lower.count && higher.count && lower.value != value; };
    auto stop = [&] { return stopEarly && neither(); };

    NeighbourLists& lists = neighbours.lists;
    if (nodes[zone].edges & kHasList) {
        scanNeighbourList(zones, zone, neighbours, meet, stop);
    } else {
        scanBoundaryList(zones, zone, neighbours, meet, stop);
        if (!stop() && neighbours.met().size() > kNeighboursForList) {
            nodes[zone].next = listOfMet(lists, neighbours.met());
            nodes[zone].edges |= kHasList;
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
            joinZones(zones, lists, other, root);
            root = other;
        } else {
            joinZones(zones, lists, root, other);
        }
    }
    nodes[root].value = static_cast<uint8_t>(targets.value);
    if (targets.left) zones.markMayTouchEqual(root);
    return zones.areaOf(root);
}

}  // namespace kivo::sieve
