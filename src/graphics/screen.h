// The 640 x 480, 16-colour graphics screen as a plain in-memory image, with the
// 80 x 30 grid of text printed on it while graphics is on. Back ends only read
// it to present it; the core draws on it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace eq {

struct Screen {
  static constexpr int width = 640;
  static constexpr int height = 480;
  static constexpr int cols = 80;  // text cells of 8 x 16 pixels
  static constexpr int rows = 30;

  // Colour codes 0..15, row-major; rows start on cache lines (640 = 10 x 64).
  alignas(64) std::array<std::uint8_t, width * height> px{};
  std::array<std::uint8_t, cols * rows> text{};  // code page 437 byte per cell, 0 = none
  int cx = 0;                                    // text cursor column
  int cy = 0;                                    // text cursor row
  bool on = false;                               // graphics mode is active
  bool dirty = false;                            // changed since last presented
  // For each colour, when a figure last painted in it (a count that grows
  // with every figure drawn; 0: not since the last clear). A presentation
  // that shows several pixels as one picks the colour painted last.
  std::array<std::uint32_t, 16> painted{};
};

// The standard PC palette as 0xRRGGBB, indexed by colour code.
inline constexpr std::array<std::uint32_t, 16> palette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Sets every pixel to colour 0, removes all text and homes the text cursor.
void clear_screen(Screen& s);
// clear_screen but for the pixels, for a caller that clears those itself
// (it forgets which colours were painted too).
void clear_text(Screen& s);

// Notes that a figure in colour `color` has just been painted.
inline void note_painted(Screen& s, int color) {
  std::uint32_t last = 0;
  for (const std::uint32_t p : s.painted) last = p > last ? p : last;
  s.painted[static_cast<std::size_t>(color & 15)] = last + 1;
}

// Sets one pixel; a colour outside 0..15 uses its low four bits. Positions off
// the screen are ignored.
inline void put_pixel(Screen& s, int x, int y, int color) {
  if (x < 0 || y < 0 || x >= Screen::width || y >= Screen::height) return;
  s.px[static_cast<std::size_t>(y) * Screen::width + static_cast<std::size_t>(x)] =
      static_cast<std::uint8_t>(color & 15);
  s.dirty = true;
}

// Prints code page 437 text at the cursor: 8 x 16 glyphs in colour 15 on 0,
// tab stops every 8 columns, line feeds as in text mode, scrolling at the
// bottom.
void draw_text(Screen& s, std::string_view cp437);
// Prints every byte as its glyph, control bytes included, at the cursor.
void draw_glyphs(Screen& s, std::string_view cp437);

}  // namespace eq
