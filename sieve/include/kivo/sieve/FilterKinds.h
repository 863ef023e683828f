// The filter kinds of the sieve: which regional extrema a pass removes, as
// the letters the settings text stores (as their codes); README.md tells
// what each computes.
#pragma once

#include <cstdint>

namespace kivo::sieve {

inline constexpr uint8_t kKindBoth = 'm';       // light and dark
inline constexpr uint8_t kKindLight = 'o';      // light details only (opening-like)
inline constexpr uint8_t kKindDark = 'c';       // dark details only (closing-like)
inline constexpr uint8_t kKindLightDark = 'M';  // light then dark at each area
inline constexpr uint8_t kKindDarkLight = 'N';  // dark then light at each area

// Whether a kind removes maxima (light details) and minima (dark details);
// a letter that is no kind removes both.
inline constexpr bool removesLight(uint8_t kind) { return kind != kKindDark; }
inline constexpr bool removesDark(uint8_t kind) { return kind != kKindLight; }
// Whether a step of the kind walks the minima and the maxima alternately.
inline constexpr bool walksBothLists(uint8_t kind) {
    return removesLight(kind) && removesDark(kind) && kind != kKindLightDark && kind != kKindDarkLight;
}

}  // namespace kivo::sieve
