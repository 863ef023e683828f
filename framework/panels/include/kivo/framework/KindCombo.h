// The letters of a kind combo: a drop-down list whose items stand for the
// letters a parameter stores ("Both", "Light", "Dark" for 'm', 'o', 'c').
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kivo {

// Reading item i gives readLetters[i] ('m' past the end); showing a letter
// selects its index in shownLetters, or, for a letter not there, the item of
// the letter's own code (which selects nothing).
struct KindTable {
    std::string_view readLetters;
    std::string_view shownLetters;
};

// The combo of "Both", "Light", "Dark".
inline constexpr KindTable kBothLightDarkKinds{"moc", "moc"};

inline uint8_t letterOfItem(const KindTable& table, int32_t item) {
    if (item < 0 || static_cast<size_t>(item) >= table.readLetters.size()) return 'm';
    return static_cast<uint8_t>(table.readLetters[static_cast<size_t>(item)]);
}

inline int32_t itemOfLetter(const KindTable& table, uint8_t letter) {
    const size_t at = table.shownLetters.find(static_cast<char>(letter));
    return at == std::string_view::npos ? letter : static_cast<int32_t>(at);
}

}  // namespace kivo
