/*
 * Carries one set of zones through three successive area limits, so a plane is extracted and
 * classified once for all its renderings.
 */
#include "LevelSieve.h"

namespace kivo::banded {

int16_t sieveLevels(sieve::SieveBuffers& buffers, const PixelMap& source, int16_t plane, const LevelAreas& areas,
                    const RunHost& host, const LevelPlanes& levels) {
    buffers.runOn(host);
    uint8_t* working = buffers.workingPlane();
    sieve::ZonePlane bands = buffers.zonePlane();
    extractPlane(source, working, plane);
    sieve::removeSinglePixelExtrema(working, sieve::kKindBoth, bands.columns, bands.rows);
    sieve::buildZones(bands, working);
    // Drops neighbour lists left by an earlier plane when the same buffers are passed again.
    buffers.neighbours.lists.clear();
    if (int16_t error = sieve::classifyZones(bands, buffers.minima, buffers.maxima, false)) return error;
    for (int level = 0; level < kLevels; ++level) {
        if (int16_t error = sieve::runAreaLoop(bands, buffers.minima, buffers.maxima, buffers.neighbours,
                                               areas[level], sieve::kKindBoth, host))
            return error;
        sieve::renderZones(bands, levels[level]);
        // A cancel here can leave later levels unwritten, so the planes are complete only when 0
        // is answered.
        if (host.aborted()) return kResultCancelled;
    }
    return 0;
}

}  // namespace kivo::banded
