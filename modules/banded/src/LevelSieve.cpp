#include "LevelSieve.h"

namespace kivo::banded {

int16_t sieveLevels(sieve::SieveBuffers& buffers, const PixelMap& source, int16_t plane, const LevelAreas& areas,
                    const sieve::SieveHost& host, const LevelPlanes& levels) {
    buffers.runOn(host);
    uint8_t* working = buffers.workingPlane();
    sieve::ZonePlane zones = buffers.zonePlane();
    extractPlane(source, working, plane);
    sieve::removeSinglePixelExtrema(working, kKindBoth, zones.columns, zones.rows);
    sieve::buildZones(zones, working);
    if (int16_t error = sieve::classifyZones(zones, buffers.minima, buffers.maxima, false)) return error;
    for (int level = 0; level < kLevels; ++level) {
        if (int16_t error = sieve::runAreaLoop(zones, buffers.minima, buffers.maxima, buffers.neighbours,
                                               areas[level], kKindBoth, host))
            return error;
        sieve::renderZones(zones, levels[level]);
        if (host.aborted()) return kResultCancelled;
    }
    return 0;
}

}  // namespace kivo::banded
