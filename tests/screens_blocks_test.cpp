// The block-symbol presentation: the reducer keeps thin lines in their own
// colour, colours are the exact 16-colour SGR codes, and the printed text is
// shown as readable characters over the picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/screen.h"
#include "platform/term/blocks.h"
#include "support/screens.h"

namespace eq {
namespace {

// The colours a cell shows at its top and bottom half, as SGR background
// codes (what a half block's foreground would show as a background).
int top_bg(const test::Cell& k) {
  return k.glyph == "\u2580" ? k.fg + 10 : k.bg;
}
int bottom_bg(const test::Cell& k) {
  return k.bg;
}

TEST(Blocks, EachColourHasItsOwnSgrCode) {
  // PC colour order against the ANSI one: blue and red, cyan and brown swap.
  const int want_bg[16] = {40, 44, 42, 46, 41, 45, 43, 47, 100, 104, 102, 106, 101, 105, 103, 107};
  for (int c = 0; c < 16; ++c) {
    Screen s;
    s.px.fill(static_cast<std::uint8_t>(c));
    const auto grid = test::parse_cells(encode_blocks(s, 10, 5), 10, 5);
    for (const test::Cell& k : grid) {
      ASSERT_EQ(top_bg(k), want_bg[c]) << "colour " << c;
      ASSERT_EQ(bottom_bg(k), want_bg[c]) << "colour " << c;
    }
  }
}

TEST(Blocks, LinesOnePixelWideSurviveInTheirColour) {
  struct Case {
    int cols, rows;
  } cases[] = {
      {80, 24}, {80, 30}, {200, 60}, {33, 7}, {640, 240}};  // 640 x 240: one pixel a half cell
  for (const Case t : cases) {
    SCOPED_TRACE(std::to_string(t.cols) + "x" + std::to_string(t.rows));
    Screen s;
    for (int x = 0; x < Screen::width; ++x) put_pixel(s, x, 301, 4);    // red row
    for (int y = 0; y < Screen::height; ++y) put_pixel(s, 123, y, 10);  // light green column
    const auto grid = test::parse_cells(encode_blocks(s, t.cols, t.rows), t.cols, t.rows);
    const int half_row = 301 * t.rows * 2 / Screen::height;
    const int col = 123 * t.cols / Screen::width;
    int red = 0, green = 0;
    for (int r = 0; r < t.rows; ++r)
      for (int c = 0; c < t.cols; ++c) {
        const test::Cell& k = grid[static_cast<std::size_t>(r * t.cols + c)];
        for (int h = 0; h < 2; ++h) {
          const int code = h == 0 ? top_bg(k) : bottom_bg(k);
          const bool on_row = r * 2 + h == half_row, on_col = c == col;
          if (on_col)
            EXPECT_EQ(code, 102) << r << "," << c;  // the column wins its clusters: more pixels
          else if (on_row)
            EXPECT_EQ(code, 41) << r << "," << c;
          else
            EXPECT_EQ(code, 40) << r << "," << c;  // nothing else lit, nothing mixed in
          red += code == 41;
          green += code == 102;
        }
      }
    EXPECT_EQ(red, t.cols - 1);
    EXPECT_EQ(green, t.rows * 2);
  }
}

TEST(Blocks, OneLitPixelColoursItsWholeCluster) {
  Screen s;
  put_pixel(s, 639, 479, 13);  // the last pixel of the last cluster
  put_pixel(s, 0, 0, 1);
  put_pixel(s, 1, 0, 14);  // two colours in one cluster, one pixel each: the higher code wins
  const auto grid = test::parse_cells(encode_blocks(s, 80, 24), 80, 24);
  EXPECT_EQ(bottom_bg(grid.back()), 105);
  EXPECT_EQ(top_bg(grid.front()), 103);
  EXPECT_EQ(top_bg(grid.back()), 40);
}

TEST(Blocks, TextPixelsDoNotShowAsBlocks) {
  Screen s;
  draw_text(s, "XXXXXXXX");  // 64 pixels wide: 16 cells of 160, of which the text takes 8
  const auto grid = test::parse_cells(encode_blocks(s, 160, 48), 160, 48);
  for (int c = 0; c < 16; ++c) {
    const test::Cell& k = grid[static_cast<std::size_t>(c)];
    if (c < 8) {
      EXPECT_EQ(k.glyph, "X") << c;
    } else {
      EXPECT_EQ(top_bg(k), 40) << c;
      EXPECT_EQ(bottom_bg(k), 40) << c;
    }
    EXPECT_EQ(bottom_bg(grid[static_cast<std::size_t>(160 + c)]), 40) << c;
  }
}

std::string row_text(const std::vector<test::Cell>& grid, int cols, int r) {
  std::string out;
  for (int c = 0; c < cols; ++c) {
    const test::Cell& k = grid[static_cast<std::size_t>(r * cols + c)];
    out += k.glyph == "\u2580" ? "#" : k.glyph;
  }
  return out;
}

TEST(Blocks, PrintedTextIsReadableOverThePicture) {
  Screen s = test::known_picture();  // "Hello" and code page 437 symbols on text row 2
  s.cx = 10;
  s.cy = 3;
  draw_text(s, "x=\t5");
  struct Case {
    int cols, rows, row2, row3;  // where text rows 2 and 3 land
  } cases[] = {{80, 30, 2, 3}, {80, 24, 2, 3}, {160, 60, 5, 7}, {80, 10, 0, 1}};
  for (const Case t : cases) {
    SCOPED_TRACE(std::to_string(t.cols) + "x" + std::to_string(t.rows));
    const auto grid = test::parse_cells(encode_blocks(s, t.cols, t.rows), t.cols, t.rows);
    const std::string hello = row_text(grid, t.cols, t.row2);
    EXPECT_EQ(hello.find("Hello ☻↕↔░▒▓"), 0u) << hello;
    const std::string line = row_text(grid, t.cols, t.row3);
    EXPECT_NE(line.find("x="), std::string::npos) << line;
    const test::Cell& h = grid[static_cast<std::size_t>(t.row2 * t.cols)];
    EXPECT_EQ(h.fg, 97);  // white on black, as printed
    EXPECT_EQ(h.bg, 40);
  }
}

}  // namespace
}  // namespace eq
