// One step of the area loop: every listed extremum of area at most a is
// merged, the minima and maxima lists walked alternately (one entry of each
// in turn). Entries whose zone was swallowed are dropped, merged ones renamed
// to the union's root, and each walked list's minArea recomputed from the
// entries it keeps. A list ordered by area is never walked beside the other
// one: its step visits only the entries of that area (Zones.h).
#include <algorithm>

#include "kivo/sieve/Sieve.h"

namespace kivo::sieve {

namespace {

constexpr int32_t kPrefetchAhead = 16;

// Walks one list in place, keeping its surviving entries compacted in order.
struct ListWalk {
    ExtremumList& list;
    int32_t read = 0;
    int32_t write = 0;

    bool done() const { return read >= list.count; }
    void visit(ZonePlane& zones, NeighbourSet& neighbours, int32_t area) {
        // The entries are known ahead: load their nodes early, most visits only read them.
        if (read + kPrefetchAhead < list.count) __builtin_prefetch(zones.nodes + list.roots[read + kPrefetchAhead]);
        const int32_t zone = list.roots[read++];
        int32_t size = zones.isRoot(zone) ? zones.areaOf(zone) : 0;
        int32_t kept = zone;
        if (size == 0) return;
        if (size <= area) {
            size = mergeZone(zones, zone, neighbours);
            if (size == 0) return;
            kept = zones.findRoot(zone);
        }
        list.roots[write++] = kept;
        list.lowerMinArea(size);
    }
    void finish() { list.count = write; }
};

// A step on a list ordered by area: the entries of `area` in list order,
// each merged, moved to the area it has now, or dropped.
void walkByArea(ZonePlane& zones, ExtremumList& list, NeighbourSet& neighbours, int32_t area) {
    const std::vector<int32_t>& entries = list.byArea.take(area);
    const size_t count = entries.size();
    for (size_t i = 0; i < count; ++i) {
        if (i + kPrefetchAhead < count) __builtin_prefetch(zones.nodes + list.roots[entries[i + kPrefetchAhead]]);
        const int32_t entry = entries[i];
        const int32_t zone = list.roots[entry];
        if (!zones.isRoot(zone)) continue;
        int32_t size = zones.areaOf(zone);
        if (size <= area) {
            size = mergeZone(zones, zone, neighbours);
            if (size == 0) continue;
            list.roots[entry] = zones.findRoot(zone);
        }
        list.byArea.push(size, entry);
    }
    list.minArea = list.byArea.minArea();
}

}  // namespace

void sieveStep(ZonePlane& zones, ExtremumList& minima, ExtremumList& maxima, NeighbourSet& neighbours,
               int32_t area, uint8_t kind) {
    const bool walkMinima = removesDark(kind) && minima.minArea == area;
    const bool walkMaxima = removesLight(kind) && maxima.minArea == area;
    if (walkMinima != walkMaxima) {
        ExtremumList& walked = walkMinima ? minima : maxima;
        if (walked.orderedByArea) return walkByArea(zones, walked, neighbours, area);
    }
    if (walkMinima) minima.minArea = 0;
    if (walkMaxima) maxima.minArea = 0;
    ListWalk low{minima}, high{maxima};
    for (;;) {
        bool walked = false;
        if (walkMinima && !low.done()) {
            low.visit(zones, neighbours, area);
            walked = true;
        }
        if (walkMaxima && !high.done()) {
            high.visit(zones, neighbours, area);
            walked = true;
        }
        if (!walked) break;
    }
    if (walkMinima) low.finish();
    if (walkMaxima) high.finish();
}

}  // namespace kivo::sieve
