// The graphics screen's pixels and its printed text.
#include "graphics/screen.h"

namespace eq {

void clear_screen(Screen& s) {
  s.px.fill(0);
  s.text.fill(0);
  s.cx = 0;
  s.cy = 0;
  s.dirty = true;
}

// Placeholder until the console font is embedded: records the text in the
// cell grid only.
void draw_text(Screen& s, std::string_view cp437) {
  for (unsigned char ch : cp437) {
    if (ch == '\n') {
      s.cx = 0;
      ++s.cy;
    } else if (ch == '\r') {
      s.cx = 0;
    } else if (ch == '\t') {
      s.cx = (s.cx / 8 + 1) * 8;
    } else {
      if (s.cy < Screen::rows && s.cx < Screen::cols) s.text[s.cy * Screen::cols + s.cx] = ch;
      ++s.cx;
    }
  }
  s.dirty = true;
}

}  // namespace eq
