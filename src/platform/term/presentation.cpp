// The three presentations over their encoders (kitty.h, sixel.h, blocks.h):
// each picks the size and place its frames are drawn at (picture.h). Every
// picture keeps the last row free for the status line, so that drawing it
// never scrolls; pixel pictures fit the whole cells (some terminals count
// their border in the pixel size), and all are centred in the room.
#include "platform/term/presentation.h"

#include <algorithm>
#include <limits>
#include <string>

#include "graphics/screen.h"
#include "platform/term/blocks.h"
#include "platform/term/decode.h"
#include "platform/term/kitty.h"
#include "platform/term/picture.h"
#include "platform/term/sixel.h"

namespace eq {

namespace {

constexpr int max_sixel_side = 1000;  // xterm's largest sixel image by default
// The largest kitty frame: room for an 8K display, where a terminal that says
// it is larger (up to 65535 pixels a side) gets the picture centred at this
// size instead of one of gigabytes.
constexpr int max_kitty_side = 8192;
// The most cells a block picture takes: one screen pixel across a cell, and
// two down, one in each half. More cells would show no more of the screen,
// however large the terminal says it is.
constexpr int max_block_cols = Screen::width;
constexpr int max_block_rows = Screen::height / 2;

// The cursor to the top left of cell (col, row), counted from 0.
std::string cursor_to(int col, int row) {
  return "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(col + 1) + 'H';
}

// The pixels of one cell, and of the whole cells above the last row: the
// room a picture has. 0 when the terminal tells no pixel size.
struct Room {
  int cell_w = 0, cell_h = 0;
  int w = 0, h = 0;
};
Room room(const Area& a) {
  Room r;
  if (a.cols <= 0 || a.rows <= 0) return r;
  r.cell_w = a.w / a.cols;
  r.cell_h = a.h / a.rows;
  r.w = r.cell_w * a.cols;
  r.h = r.cell_h * (a.rows - 1);
  return r;
}

// The rows a picture may use: all but the last, which the status line takes.
int picture_rows(const Area& a) {
  return a.rows >= 2 ? a.rows - 1 : std::max(a.rows, 1);
}

// The largest cols x rows cells of the screen's 4 : 3 shape within the
// terminal's picture rows, and within at most most_cols x most_rows cells,
// centred in the picture rows, for cells cell_w x cell_h pixels large (or,
// unknown, twice as high as wide).
struct Cells {
  int col = 0, row = 0, cols = 1, rows = 1;
};
Cells fit_cells(const Area& a, int most_cols = std::numeric_limits<int>::max(),
                int most_rows = std::numeric_limits<int>::max()) {
  const Room r = room(a);
  const long long cw = r.cell_w > 0 && r.cell_h > 0 ? r.cell_w : 1;
  const long long ch = r.cell_w > 0 && r.cell_h > 0 ? r.cell_h : 2;
  const int all_cols = std::max(a.cols, 1), all_rows = picture_rows(a);
  const int max_cols = std::min(all_cols, most_cols), max_rows = std::min(all_rows, most_rows);
  Cells c;
  if (max_cols * cw * Screen::height <= max_rows * ch * Screen::width) {  // as wide as there is
    c.cols = max_cols;
    c.rows = static_cast<int>((2 * c.cols * cw * Screen::height + ch * Screen::width) /
                              (2 * ch * Screen::width));  // rounded
  } else {                                                // as high as there is
    c.rows = max_rows;
    c.cols = static_cast<int>((2 * c.rows * ch * Screen::width + cw * Screen::height) /
                              (2 * cw * Screen::height));
  }
  c.cols = std::clamp(c.cols, 1, max_cols);
  c.rows = std::clamp(c.rows, 1, max_rows);
  c.col = (all_cols - c.cols) / 2;
  c.row = (all_rows - c.rows) / 2;
  return c;
}

// The picture's place in the whole cells of the room, at most max_side
// pixels a side: of the largest whole factor of the screen that fits, centred.
Placement pixel_place(const Room& r, int max_side) {
  Placement p = place_picture(std::min(r.w, max_side), std::min(r.h, max_side));
  p.x = (r.w - p.w) / 2;  // centred in the whole room all the same
  p.y = (r.h - p.h) / 2;
  return p;
}

class Kitty final : public Presentation {
 public:
  std::string frame(const Screen& s, const Area& a) const override {
    const Room r = room(a);
    if (r.w <= 0 || r.h <= 0) {  // no pixel size: the terminal stretches the frame over cells
      const Cells c = fit_cells(a);
      KittyPlace at;
      at.cols = c.cols;
      at.rows = c.rows;
      return cursor_to(c.col, c.row) + encode_kitty(s, Screen::width, Screen::height, at);
    }
    const Placement p = pixel_place(r, max_kitty_side);
    KittyPlace at;
    at.x = p.x % r.cell_w;
    at.y = p.y % r.cell_h;
    return cursor_to(p.x / r.cell_w, p.y / r.cell_h) + encode_kitty(s, p.w, p.h, at);
  }
  Spot spot(const Area& a) const override {
    const Room r = room(a);
    if (r.w <= 0 || r.h <= 0) {
      const Cells c = fit_cells(a);
      return {true, c.col, c.row, c.cols, c.rows};
    }
    const Placement p = pixel_place(r, max_kitty_side);
    return {false, p.x, p.y, p.w, p.h};
  }
  std::string finish() const override { return kitty_delete(); }
  bool opens_string() const override { return true; }
};

// Sixels start at a cell's top left, so the part of the offset within the
// cell is a margin of unset pixels in the image.
class Sixel final : public Presentation {
 public:
  std::string frame(const Screen& s, const Area& a) const override {
    const Room r = room(a);
    if (r.w <= 0 || r.h <= 0)  // no pixel size: the screen's own, at the top left
      return "\x1b[H" + encode_sixel(s, Screen::width, Screen::height);
    const Placement p = pixel_place(r, max_sixel_side);
    return cursor_to(p.x / r.cell_w, p.y / r.cell_h) +
           encode_sixel(s, p.w, p.h, p.x % r.cell_w, p.y % r.cell_h);
  }
  Spot spot(const Area& a) const override {
    const Room r = room(a);
    if (r.w <= 0 || r.h <= 0) return {false, 0, 0, Screen::width, Screen::height};
    const Placement p = pixel_place(r, max_sixel_side);
    return {false, p.x, p.y, p.w, p.h};
  }
  bool opens_string() const override { return true; }
};

class Blocks final : public Presentation {
 public:
  std::string frame(const Screen& s, const Area& a) const override {
    const Cells c = fit_cells(a, max_block_cols, max_block_rows);
    // Text that runs on past the picture needs at most a line's 80 columns
    // more.
    const int text_cols = std::min(std::max(a.cols, 1) - c.col, c.cols + Screen::cols);
    return encode_blocks(s, c.cols, c.rows, c.col, c.row, text_cols);
  }
  Spot spot(const Area& a) const override {
    const Cells c = fit_cells(a, max_block_cols, max_block_rows);
    return {true, c.col, c.row, c.cols, c.rows};
  }
  bool opens_string() const override { return false; }
};

}  // namespace

PointerMap pointer_map(const Spot& spot, const Area& a, bool pixels) {
  const Room r = room(a);
  if (pixels == !spot.cells) return {spot.x, spot.y, spot.w, spot.h, 1, 1};
  if (r.cell_w <= 0 || r.cell_h <= 0) return {};
  if (pixels)  // cells under reports in pixels
    return {spot.x * r.cell_w, spot.y * r.cell_h, spot.w * r.cell_w, spot.h * r.cell_h, 1, 1};
  return {spot.x, spot.y, spot.w, spot.h, r.cell_w, r.cell_h};  // pixels under reports in cells
}

std::unique_ptr<Presentation> kitty_presentation() {
  return std::make_unique<Kitty>();
}
std::unique_ptr<Presentation> sixel_presentation() {
  return std::make_unique<Sixel>();
}
std::unique_ptr<Presentation> blocks_presentation() {
  return std::make_unique<Blocks>();
}

}  // namespace eq
