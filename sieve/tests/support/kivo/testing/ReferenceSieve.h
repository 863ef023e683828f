// The sieve written as plainly as its description tells it, for tests
// only: linked extremum lists with a dead first entry, boundary lists joined
// by walking to the end, a neighbour set searched linearly, no capacities. It
// includes the corrections (the smaller non-zero minArea, the mode 's'
// clamp, unknown modes as 'l'), so the fast core must equal it byte for byte.
#pragma once

#include <cstdint>
#include <vector>

#include "kivo/sieve/SieveSettings.h"

namespace kivo::testing {

using ReferenceSettings = sieve::SieveSettings;

// One packed plane of columns × rows, sieved as simplifyImage sieves each plane.
std::vector<uint8_t> referenceSieve(std::vector<uint8_t> plane, int32_t columns, int32_t rows,
                                    const ReferenceSettings& settings);

}  // namespace kivo::testing
