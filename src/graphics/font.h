// The 8 x 16 console font drawn by the graphics screen's text: the 256 glyphs
// of code page 437 in code order, 16 bytes each, one byte per pixel row with
// the leftmost pixel in the top bit. The array is generated at build time
// from Debian's console-data font (cmake/generated.cmake).
#pragma once

#include <array>
#include <cstdint>

namespace eq {

inline constexpr int glyph_w = 8;
inline constexpr int glyph_h = 16;
extern const std::array<std::uint8_t, 256 * glyph_h> console_font;

}  // namespace eq
