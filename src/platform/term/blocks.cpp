// Block-symbol presentation: the screen reduced to cols x 2*rows half cells,
// each the most common lit colour of the pixels it covers (black only when
// none is lit), drawn as upper half blocks with exact 16-colour SGR codes,
// then the printed text laid over it as ordinary characters.
#include "platform/term/blocks.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <string_view>
#include <vector>

#include "graphics/cp437.h"
#include "graphics/screen.h"

namespace eq {

namespace {

// PC colour code to the ANSI colour number of the same colour (the two orders
// swap blue and red, cyan and brown).
constexpr std::array<int, 8> ansi_of = {0, 4, 2, 6, 1, 5, 3, 7};

int sgr_fg(int c) {
  return (c < 8 ? 30 : 90) + ansi_of[static_cast<std::size_t>(c & 7)];
}
int sgr_bg(int c) {
  return (c < 8 ? 40 : 100) + ansi_of[static_cast<std::size_t>(c & 7)];
}

constexpr int cell_w = Screen::width / Screen::cols;  // pixels of one text cell
constexpr int cell_h = Screen::height / Screen::rows;

// Start (inclusive) of slice i of n slices over len pixels; never an empty one.
int slice_start(int i, int n, int len) {
  return static_cast<int>(static_cast<long long>(i) * len / n);
}
int slice_end(int i, int n, int len) {
  return std::max(slice_start(i + 1, n, len), slice_start(i, n, len) + 1);
}

// The colour of each of cols x subrows half cells. Pixels under printed text
// are left out: the text itself is drawn over the picture.
std::vector<std::uint8_t> reduce(const Screen& s, int cols, int subrows) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(cols) * static_cast<std::size_t>(subrows));
  for (int r = 0; r < subrows; ++r) {
    const int y0 = slice_start(r, subrows, Screen::height);
    const int y1 = std::min(slice_end(r, subrows, Screen::height), Screen::height);
    for (int c = 0; c < cols; ++c) {
      const int x0 = slice_start(c, cols, Screen::width);
      const int x1 = std::min(slice_end(c, cols, Screen::width), Screen::width);
      std::array<int, 16> count{};
      for (int y = y0; y < y1; ++y) {
        const std::uint8_t* row = s.px.data() + static_cast<std::size_t>(y) * Screen::width;
        const std::uint8_t* text =
            s.text.data() + static_cast<std::size_t>(y / cell_h) * Screen::cols;
        for (int x = x0; x < x1; ++x)
          if (text[x / cell_w] == 0) ++count[row[x] & 15];  // text shows as characters, not blots
      }
      int best = 0;  // black only when nothing in the cluster is lit
      int best_n = 0;
      for (int k = 1; k < 16; ++k) {  // ties go to the higher code
        const int n = count[static_cast<std::size_t>(k)];
        if (n > 0 && n >= best_n) {
          best = k;
          best_n = n;
        }
      }
      out[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) +
          static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(best);
    }
  }
  return out;
}

// Where each text cell of the screen lands in the cols x rows grid (-1: not
// shown). A line keeps its characters side by side; lines that would share a
// terminal row move down to the next free one, so none hides another.
std::vector<int> place_text(const Screen& s, int cols, int rows) {
  std::vector<int> cell(s.text.size(), -1);
  int last_row = -1;
  for (int tr = 0; tr < Screen::rows; ++tr) {
    const std::uint8_t* line = s.text.data() + tr * Screen::cols;
    if (std::all_of(line, line + Screen::cols, [](std::uint8_t b) { return b == 0; })) continue;
    const int r = std::max((tr * 2 + 1) * rows / (Screen::rows * 2), last_row + 1);
    if (r >= rows) break;
    last_row = r;
    int next_col = 0;
    for (int tc = 0; tc < Screen::cols; ++tc) {
      if (line[tc] == 0) continue;
      const bool starts_run = tc == 0 || line[tc - 1] == 0;
      const int col = starts_run ? std::max(tc * cols / Screen::cols, next_col) : next_col;
      if (col >= cols) break;
      cell[static_cast<std::size_t>(tr * Screen::cols + tc)] = r * cols + col;
      next_col = col + 1;
    }
  }
  return cell;
}

void put_sgr(std::string& out, int fg, int bg) {
  out += "\x1b[";
  out += std::to_string(fg);
  out += ';';
  out += std::to_string(bg);
  out += 'm';
}

}  // namespace

std::string encode_blocks(const Screen& s, int cols, int rows) {
  assert(cols > 0 && rows > 0 && "a block picture needs a size");
  const std::vector<std::uint8_t> half = reduce(s, cols, rows * 2);

  // The character each terminal cell shows over the picture, 0 for none.
  std::vector<std::uint8_t> over(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
  const std::vector<int> where = place_text(s, cols, rows);
  for (std::size_t i = 0; i < where.size(); ++i)
    if (where[i] >= 0) over[static_cast<std::size_t>(where[i])] = s.text[i];

  std::string out;
  out.reserve(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows) * 4 + 64);
  out += "\x1b[0m";
  for (int r = 0; r < rows; ++r) {
    out += "\x1b[";
    out += std::to_string(r + 1);
    out += ";1H";
    int fg = -1, bg = -1;  // unknown at each row start: keeps the rows independent
    for (int c = 0; c < cols; ++c) {
      const std::size_t at = static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) +
                             static_cast<std::size_t>(c);
      int want_fg, want_bg;
      std::string_view glyph;
      if (over[at] != 0) {
        want_fg = sgr_fg(15);  // printed text is white on black, as on the screen
        want_bg = sgr_bg(0);
        glyph = cp437_glyph(over[at]);
      } else {
        const int top = half[static_cast<std::size_t>(2 * r) * static_cast<std::size_t>(cols) +
                             static_cast<std::size_t>(c)];
        const int bottom =
            half[static_cast<std::size_t>(2 * r + 1) * static_cast<std::size_t>(cols) +
                 static_cast<std::size_t>(c)];
        want_bg = sgr_bg(bottom);
        if (top == bottom) {
          want_fg = fg < 0 ? sgr_fg(top) : fg;  // a space shows only its background
          glyph = " ";
        } else {
          want_fg = sgr_fg(top);
          glyph = "\u2580";  // upper half block: foreground on top
        }
      }
      if (want_fg != fg || want_bg != bg) put_sgr(out, want_fg, want_bg);
      fg = want_fg;
      bg = want_bg;
      out += glyph;
    }
  }
  out += "\x1b[0m";
  return out;
}

}  // namespace eq
