// One step of the area loop: every listed extremum of area at most a is
// merged, the minima and maxima lists walked alternately (one entry of each
// in turn). Entries whose zone was swallowed are dropped, merged ones renamed
// to the union's root, and each walked list's minArea recomputed from the
// entries it keeps.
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

}  // namespace

void sieveStep(ZonePlane& zones, ExtremumList& minima, ExtremumList& maxima, NeighbourSet& neighbours,
               int32_t area, uint8_t kind) {
    const bool walkMinima = removesDark(kind) && minima.minArea == area;
    const bool walkMaxima = removesLight(kind) && maxima.minArea == area;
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
