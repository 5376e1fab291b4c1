// What the 80 x 25 text console shows, kept as it is written, so that the
// terminal back end can draw it again when the terminal lost it (after
// Ctrl+Z and fg). Lines wrap at 80 columns and the console scrolls at the
// bottom, as the PC's did.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace eq {

// A code page 437 byte per cell (0: blank) and the cursor.
struct TextScreen {
  static constexpr int cols = 80;
  static constexpr int rows = 25;
  std::array<std::uint8_t, cols * rows> cells{};
  int cx = 0, cy = 0;
};

// Blank, with the cursor top left.
void clear_cells(TextScreen& text);

// Writes bytes as the terminal shows them: tab, line feed, carriage return
// and backspace move the cursor (the bell shows nothing) unless glyphs asks
// for every byte's glyph.
void write_cells(TextScreen& text, std::string_view bytes, bool glyphs);

// The bytes that draw the text console again on a terminal of `rows` rows:
// cleared, every line that holds something, and the cursor where it was
// (the lines above it that do not fit are left out).
std::string repaint_cells(const TextScreen& text, int rows);

}  // namespace eq
