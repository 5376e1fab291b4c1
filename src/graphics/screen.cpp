// The graphics screen's pixels and its printed text. Text is drawn into the
// framebuffer with the embedded 8 x 16 console font, one cell of the 80 x 30
// grid per byte, and kept in the cell grid as well for presentations that
// show text cells rather than pixels.
#include <cstring>

#include "graphics/font.h"
#include "graphics/screen.h"

namespace eq {

namespace {

constexpr std::size_t cell_row_bytes = std::size_t{Screen::width} * glyph_h;

void scroll_up(Screen& s) {
  std::memmove(s.px.data(), s.px.data() + cell_row_bytes, s.px.size() - cell_row_bytes);
  std::memset(s.px.data() + s.px.size() - cell_row_bytes, 0, cell_row_bytes);
  std::memmove(s.text.data(), s.text.data() + Screen::cols, s.text.size() - Screen::cols);
  std::memset(s.text.data() + s.text.size() - Screen::cols, 0, Screen::cols);
}

void new_line(Screen& s) {
  s.cx = 0;
  if (s.cy + 1 < Screen::rows) {
    ++s.cy;
  } else {
    s.cy = Screen::rows - 1;
    scroll_up(s);
  }
}

// Draws one glyph, colour 15 on 0, over the whole cell at the cursor.
void draw_glyph(Screen& s, unsigned char ch) {
  if (s.cx >= Screen::cols) new_line(s);  // the line was full: wrap before the next glyph
  const std::uint8_t* g = &console_font[std::size_t{ch} * glyph_h];
  std::uint8_t* p = &s.px[static_cast<std::size_t>(s.cy) * cell_row_bytes +
                          static_cast<std::size_t>(s.cx) * glyph_w];
  for (int r = 0; r < glyph_h; ++r, p += Screen::width) {
    for (int b = 0; b < glyph_w; ++b) p[b] = (g[r] >> (7 - b)) & 1 ? 15 : 0;
  }
  s.text[static_cast<std::size_t>(s.cy) * Screen::cols + static_cast<std::size_t>(s.cx)] = ch;
  ++s.cx;
}

}  // namespace

void clear_screen(Screen& s) {
  s.px.fill(0);
  clear_text(s);
}

void clear_text(Screen& s) {
  s.text.fill(0);
  s.painted.fill(0);
  s.cx = 0;
  s.cy = 0;
  s.dirty = true;
}

void draw_text(Screen& s, std::string_view cp437) {
  for (unsigned char ch : cp437) {
    switch (ch) {
      case '\n':  // a line feed starts a new line, as in text mode
        new_line(s);
        break;
      case '\r':
        s.cx = 0;
        break;
      case '\t':
        s.cx = s.cx >= Screen::cols ? Screen::cols : (s.cx / 8 + 1) * 8;
        break;
      case '\b':
        if (s.cx > 0) --s.cx;
        break;
      default:
        draw_glyph(s, ch);
    }
  }
  s.dirty = true;
}

void draw_glyphs(Screen& s, std::string_view cp437) {
  for (unsigned char ch : cp437) draw_glyph(s, ch);
  s.dirty = true;
}

}  // namespace eq
