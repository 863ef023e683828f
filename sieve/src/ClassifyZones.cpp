// Classification: for each zone, in root order, chains the members that carry
// edge bits into the zone's boundary list (the root always first), and lists
// the zone as a minimum when all its neighbours are higher or as a maximum
// when all are lower. The boundary list overwrites the member list it is built
// from only behind the walk.
//
// Nothing is merged yet, so a neighbour pixel's own value is its zone's value
// and no root is looked up. Edges that lead to a zone already met through an
// earlier edge stay in the list: the first merge scan of the zone drops them.
// Which of a zone's edges a scan keeps never changes which zones it meets first,
// in what order, so this changes no byte of the result; it spares the roots of
// neighbouring zones, far away in memory, for the zones that are scanned.
#include "kivo/sieve/Sieve.h"

namespace kivo::sieve {

int16_t classifyZones(ZonePlane& zones, ExtremumList& minima, ExtremumList& maxima, bool skipSinglePixelZones) {
    minima.clear();
    maxima.clear();
    ZoneNode* nodes = zones.nodes;
    const int32_t n = zones.pixels();
    for (int32_t root = 0; root < n; ++root) {
        if (!zones.isRoot(root)) continue;
        const int32_t area = zones.areaOf(root);
        if (skipSinglePixelZones && area == 1) {
            nodes[root].next = -1;
            continue;
        }
        const uint8_t value = nodes[root].value;
        bool higher = false, lower = false;
        int32_t first = -1, last = -1;  // the boundary ring after the root
        for (int32_t pixel = root; pixel >= 0; pixel = nodes[pixel].next) {
            const uint8_t bits = nodes[pixel].edges & kEdgeBits;
            if (!bits) continue;
            for (int d = 0; d < kDirections; ++d) {
                if (!(bits & (1 << d))) continue;
                if (nodes[pixel + zones.offsets[d]].value > value)
                    higher = true;
                else
                    lower = true;
            }
            if (pixel == root) continue;
            if (last < 0)
                first = pixel;
            else
                nodes[last].next = pixel;
            last = pixel;
        }
        if (last >= 0) nodes[last].next = first;
        nodes[root].next = last;
        if (higher && !lower) {
            if (int16_t error = minima.append(root)) return error;
            minima.lowerMinArea(area);
        } else if (lower && !higher) {
            if (int16_t error = maxima.append(root)) return error;
            maxima.lowerMinArea(area);
        }
    }
    return 0;
}

}  // namespace kivo::sieve
