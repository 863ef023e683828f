// The tone driver: the sieve driver on one plane, with the other planes of
// the destination left alone and the band mode ending in a tone band writer.
#include <algorithm>
#include <utility>

#include "kivo/sieve/Tone.h"

namespace kivo::sieve {

int32_t colourPlanesPresent(const PixelMap& map) {
    return std::min(colourPlaneCount(map.imageMode, 0), std::max(map.pixelStride, 0));
}

int16_t toneSieve(const PixelMap& source, const PixelMap& destination, const SieveSettings& settings,
                  const RunHost& host, int16_t plane, BandWriter bandWriter) {
    if (plane < 0 || plane >= colourPlanesPresent(source)) return kResultUnsupportedMode;
    SieveRun run;
    run.settings = settings;
    run.host = host;
    run.firstPlane = plane;
    run.planeCount = 1;
    run.copyOtherPlanes = false;
    run.bandWriter = std::move(bandWriter);
    return runSieve(source, destination, run);
}

}  // namespace kivo::sieve
