// A 5 × 7 pixel font for the headless renderer: printable ASCII, each
// glyph seven rows of five bits, the leftmost pixel the highest bit.
#pragma once

#include <cstdint>

namespace kivo::ui {

inline constexpr int32_t kGlyphWidth = 5;
inline constexpr int32_t kGlyphHeight = 7;
inline constexpr int32_t kGlyphAdvance = 6;
inline constexpr char kFirstGlyph = ' ';
inline constexpr char kLastGlyph = '~';

// Rows of the glyph of a printable character; '?' for any other.
const uint8_t* glyphRows(char character);

}  // namespace kivo::ui
