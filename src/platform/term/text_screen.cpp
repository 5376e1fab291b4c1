// The text console as the terminal shows it, kept for repaints; see
// text_screen.h. Relies on cp437.h for the glyph of each byte.
#include "platform/term/text_screen.h"

#include <algorithm>

#include "graphics/cp437.h"

namespace eq {

namespace {

// Moves to column 0 of the next row; on the last row cy stays and the rows shift up, losing the
// top one.
void new_line(TextScreen& text) {
  text.cx = 0;
  if (text.cy + 1 < TextScreen::rows) {
    ++text.cy;
    return;
  }
  // The ranges overlap, but copying forward works because the destination starts before the
  // source.
  std::copy(text.cells.begin() + TextScreen::cols, text.cells.end(), text.cells.begin());
  std::fill(text.cells.end() - TextScreen::cols, text.cells.end(), 0);
}

}  // namespace

void clear_cells(TextScreen& text) {
  text.cells.fill(0);
  text.cx = text.cy = 0;
}

void write_cells(TextScreen& text, std::string_view bytes, bool glyphs) {
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (!glyphs) {
      if (b == '\n') {
        new_line(text);
        continue;
      }
      if (b == '\r') {
        text.cx = 0;
        continue;
      }
      if (b == '\b') {
        if (text.cx > 0) --text.cx;
        continue;
      }
      if (b == '\t') {
        // Column 5 goes to 8; the cells passed over keep their contents.
        text.cx = std::min((text.cx / 8 + 1) * 8, TextScreen::cols - 1);
        continue;
      }
      if (b == '\a') continue;
    }
    // Wrapping waits for the next glyph: a full row leaves cx at cols, so a '\n' right after it
    // advances one row, not two.
    if (text.cx >= TextScreen::cols) new_line(text);
    text.cells[static_cast<std::size_t>(text.cy * TextScreen::cols + text.cx)] = b;
    ++text.cx;
  }
}

std::string repaint_cells(const TextScreen& text, int rows) {
  // Keeps the cursor's row in view: with cy 20 and 10 rows, top is 11 and the cursor lands on the
  // tenth.
  const int top = std::max(0, text.cy + 1 - std::max(rows, 1));
  std::string out = "\x1b[0m\x1b[H\x1b[2J";
  for (int r = top; r < TextScreen::rows && r - top < std::max(rows, 1); ++r) {
    const std::uint8_t* line = text.cells.data() + r * TextScreen::cols;
    int end = TextScreen::cols;
    while (end > 0 && line[end - 1] == 0) --end;
    if (end == 0) continue;
    out += "\x1b[" + std::to_string(r - top + 1) + ";1H";
    for (int c = 0; c < end; ++c) out += cp437_glyph(line[c]);
  }
  // Terminal positions count from 1, and cx may equal cols, hence the clamp.
  out += "\x1b[" + std::to_string(text.cy - top + 1) + ';' +
         std::to_string(std::min(text.cx, TextScreen::cols - 1) + 1) + 'H';
  return out;
}

}  // namespace eq
