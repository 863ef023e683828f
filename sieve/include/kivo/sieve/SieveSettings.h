// What one sieve run computes, as the letters and areas of the settings text.
#pragma once

#include <cstdint>

#include "kivo/sieve/FilterKinds.h"

namespace kivo::sieve {

inline constexpr uint8_t kModeSinglePass = 'l';
inline constexpr uint8_t kModeSmallBack = 's';  // small details put back
inline constexpr uint8_t kModeBand = 'b';       // the band between the two areas

struct SieveSettings {
    uint8_t mode = kModeSinglePass;  // 'l', 's' or 'b'; any other letter runs as 'l'
    uint8_t kind = kKindBoth;        // main pass
    uint8_t smallKind = kKindBoth;   // small pass and single-pixel pre-pass
    int32_t area = 0;                // main pass limit
    int32_t smallArea = 0;           // small pass limit; ≥ 1 switches the pre-pass on
};

// Modes 's' and 'b' run two passes; every other letter runs as 'l'.
inline bool isTwoPassMode(uint8_t mode) { return mode == kModeSmallBack || mode == kModeBand; }

}  // namespace kivo::sieve
