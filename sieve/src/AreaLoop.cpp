// The area loop of one pass: sieves at the smallest area that still has a
// listed extremum, step after step, until that area passes the limit.
//
// The area is the maxima's minArea for kind 'o', the minima's for 'c', and
// otherwise the smaller of the two that are non-zero: an exhausted list (minArea
// 0) must not stop the other kind's extrema from being sieved.
#include <algorithm>

#include "kivo/sieve/Sieve.h"

namespace kivo::sieve {

namespace {

int32_t nextArea(const ExtremumList& minima, const ExtremumList& maxima, uint8_t kind) {
    if (!removesDark(kind)) return maxima.minArea;
    if (!removesLight(kind)) return minima.minArea;
    if (minima.minArea == 0) return maxima.minArea;
    if (maxima.minArea == 0) return minima.minArea;
    return std::min(minima.minArea, maxima.minArea);
}

}  // namespace

int16_t runAreaLoop(ZonePlane& zones, ExtremumList& minima, ExtremumList& maxima, NeighbourSet& neighbours,
                    int32_t limit, uint8_t kind, const RunHost& host) {
    const int32_t n = zones.pixels();
    for (;;) {
        const int32_t area = nextArea(minima, maxima, kind);
        if (area <= 0 || area > limit || area >= n) break;
        if (kind == kKindLightDark) {
            sieveStep(zones, minima, maxima, neighbours, area, kKindLight);
            sieveStep(zones, minima, maxima, neighbours, area, kKindDark);
        } else if (kind == kKindDarkLight) {
            sieveStep(zones, minima, maxima, neighbours, area, kKindDark);
            sieveStep(zones, minima, maxima, neighbours, area, kKindLight);
        } else {
            sieveStep(zones, minima, maxima, neighbours, area, kind);
        }
        host.progress(area, limit);
        if (host.aborted()) return kResultCancelled;
    }
    host.progress(1, 1);
    return 0;
}

}  // namespace kivo::sieve
