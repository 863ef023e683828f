// The filter kinds of the sieve: which regional extrema a pass removes, as
// the letters the settings text stores (as their codes) and the kind combos
// read and show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kivo {

inline constexpr uint8_t kKindBoth = 'm';       // light and dark
inline constexpr uint8_t kKindLight = 'o';      // light details only (opening-like)
inline constexpr uint8_t kKindDark = 'c';       // dark details only (closing-like)
inline constexpr uint8_t kKindLightDark = 'M';  // light then dark at each area
inline constexpr uint8_t kKindDarkLight = 'N';  // dark then light at each area

// Whether a kind removes maxima (light details) and minima (dark details);
// a letter that is no kind removes both.
inline constexpr bool removesLight(uint8_t kind) { return kind != kKindDark; }
inline constexpr bool removesDark(uint8_t kind) { return kind != kKindLight; }

// The letters of a kind combo. Reading item i gives readLetters[i] ('m' past
// the end); showing a letter selects its index in shownLetters, or, for a
// letter not there, the item of the letter's own code (which selects nothing).
struct KindTable {
    std::string_view readLetters;
    std::string_view shownLetters;
};

// The combo of "Both", "Light", "Dark".
inline constexpr KindTable kBothLightDarkKinds{"moc", "moc"};

inline uint8_t letterOfItem(const KindTable& table, int32_t item) {
    if (item < 0 || static_cast<size_t>(item) >= table.readLetters.size()) return kKindBoth;
    return static_cast<uint8_t>(table.readLetters[static_cast<size_t>(item)]);
}

inline int32_t itemOfLetter(const KindTable& table, uint8_t letter) {
    const size_t at = table.shownLetters.find(static_cast<char>(letter));
    return at == std::string_view::npos ? letter : static_cast<int32_t>(at);
}

}  // namespace kivo
