// The multi-level sieve of Simplifier Three: one plane sieved once, with a
// rendering taken each time the area loop reaches the next limit.
#pragma once

#include <array>
#include <cstdint>

#include "kivo/sieve/Sieve.h"

namespace kivo::banded {

// The inner, middle and outer band, each rendered at its own level.
inline constexpr int kLevels = 3;
using LevelAreas = std::array<int32_t, kLevels>;
using LevelPlanes = std::array<uint8_t*, kLevels>;

// Sieves light and dark extrema alike, every single-pixel zone classified,
// plane `plane` of source up to areas[0], areas[1], areas[2] in turn,
// rendering the zones into levels[i] after the loop has reached areas[i]; each
// level is the previous one sieved further. The host is polled after every
// step and every level. Answers 0, −128, −108 or the host's allocate error.
int16_t sieveLevels(sieve::SieveBuffers& buffers, const PixelMap& source, int16_t plane, const LevelAreas& areas,
                    const RunHost& host, const LevelPlanes& levels);

}  // namespace kivo::banded
