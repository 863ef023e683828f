// One packed plane through the fast sieve core, and the planes the sieve
// tests are built on, shared by the sieve's tests and its capacity stress.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "kivo/pluginapi/PluginApi.h"
#include "kivo/testing/ReferenceSieve.h"

namespace kivo::testing {

using Plane = std::vector<uint8_t>;

// plane (columns × rows) sieved by simplifyImage as a one-plane image, the way
// referenceSieve takes it; record may be null (heap buffers).
Plane sieveOnePlane(const Plane& plane, int32_t columns, int32_t rows, const ReferenceSettings& run,
                    const FilterRecord* record = nullptr);

// The settings as a message names them.
std::string describe(const ReferenceSettings& run);

// n pixels of levels grey levels spread over 0 … 255 (any value when levels is 256).
Plane randomPlane(std::mt19937& random, int32_t n, int levels);

// A background of 100 with a dot at every other pixel of every other row,
// each dot of its own value: every dot is a zone, so the background has one
// neighbour per dot.
Plane dotsOnBackground(int32_t columns, int32_t rows);

}  // namespace kivo::testing
