// Where the presentations put the picture in terminals of several sizes:
// kitty and sixel grow it by the largest whole factor that fits, or shrink it
// without losing a lit pixel, centred above the last row; block symbols keep
// the screen's 4 : 3 shape for the cells the terminal has. The frames are
// decoded back (ImageMagick) and checked pixel by pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/screen.h"
#include "platform/term/presentation.h"
#include "support/screens.h"

namespace eq {
namespace {

// A terminal, and where the picture should be in it, in pixels from its top
// left.
struct Case {
  const char* name;
  Area a;
  int x, y, w, h;
};

// Kitty and sixel alike (the sixel within xterm's 1000 x 1000 pixels).
const Case pixel_cases[] = {
    // 82 x 30 cells of 6 x 13: 492 x 377 above the last row; shrunk.
    {"xterm 82x30", {82, 30, 492, 390}, 0, 4, 492, 369},
    // 900 x 702 above the last row: once, centred.
    {"100x40 of 9x18", {100, 40, 900, 720}, 130, 111, 640, 480},
    // Just room for once: 640 x 480 above a last row of 16.
    {"80x31 of 8x16", {80, 31, 640, 496}, 0, 0, 640, 480},
    // One cell short of once across: shrunk to 632 x 474.
    {"79x31 of 8x16", {79, 31, 632, 496}, 0, 3, 632, 474},
    // Small: 320 x 224, as high as there is.
    {"40x15 of 8x16", {40, 15, 320, 240}, 11, 0, 298, 224},
};

// Kitty only, past the sixel limit: twice and three times.
const Case kitty_cases[] = {
    {"1408x1072 of 8x16", {176, 67, 1408, 1072}, 64, 48, 1280, 960},
    {"2000x1600 of 10x20", {200, 80, 2000, 1600}, 40, 70, 1920, 1440},
};

// The sixel limit: once, centred in the whole room all the same.
const Case sixel_cases[] = {
    {"1408x1072 of 8x16", {176, 67, 1408, 1072}, 384, 288, 640, 480},
};

// The cell a frame starts at: its leading CSI row;col H, counted from 0.
bool leading_cursor(const std::string& f, int& col, int& row, std::size_t& after) {
  if (f.compare(0, 2, "\x1b[") != 0) return false;
  const std::size_t semi = f.find(';'), h = f.find('H');
  if (semi == std::string::npos || h == std::string::npos || semi > h) return false;
  row = std::atoi(f.substr(2, semi - 2).c_str()) - 1;
  col = std::atoi(f.substr(semi + 1, h - semi - 1).c_str()) - 1;
  after = h + 1;
  return true;
}

// A key's value in the first chunk of a kitty frame; 0 when it is not there.
int kitty_key(const std::string& f, const std::string& key) {
  const std::size_t keys_end = f.find(';');
  std::size_t at = f.find("," + key + "=");
  if (at == std::string::npos || at > keys_end) return 0;
  return std::atoi(f.c_str() + at + key.size() + 2);
}

std::string kitty_payload(const std::string& f) {
  std::string out;
  for (std::size_t pos = f.find("\x1b_G"); pos != std::string::npos;
       pos = f.find("\x1b_G", pos + 1)) {
    const std::size_t semi = f.find(';', pos), end = f.find("\x1b\\", pos);
    out += f.substr(semi + 1, end - semi - 1);
  }
  return out;
}

std::string unbase64(const std::string& in) {
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (const char c : in) {
    int v = -1;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    if (c >= '0' && c <= '9') v = c - '0' + 52;
    if (c == '+') v = 62;
    if (c == '/') v = 63;
    if (v < 0) break;
    acc = acc << 6 | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>(acc >> bits & 0xFF));
    }
  }
  return out;
}

void check_kitty(const Case& c, const Screen& s) {
  SCOPED_TRACE(c.name);
  const std::string frame = kitty_presentation()->frame(s, c.a);
  int col = 0, row = 0;
  std::size_t after = 0;
  ASSERT_TRUE(leading_cursor(frame, col, row, after));
  const std::string f = frame.substr(after);
  const int cw = c.a.w / c.a.cols, ch = c.a.h / c.a.rows;
  EXPECT_EQ(col * cw + kitty_key(f, "X"), c.x);
  EXPECT_EQ(row * ch + kitty_key(f, "Y"), c.y);
  EXPECT_LT(kitty_key(f, "X"), cw);
  EXPECT_LT(kitty_key(f, "Y"), ch);
  int w = 0, h = 0;
  const auto rgb = test::decode_image(unbase64(kitty_payload(f)), "png:", w, h);
  ASSERT_TRUE(rgb);
  EXPECT_EQ(w, c.w);
  EXPECT_EQ(h, c.h);
  EXPECT_EQ(test::check_resampled(s, test::codes_of(*rgb, w, 0, 0, w, h), w, h), 0);
}

void check_sixel(const Case& c, const Screen& s) {
  SCOPED_TRACE(c.name);
  const std::string f = sixel_presentation()->frame(s, c.a);
  int col = 0, row = 0;
  std::size_t after = 0;
  ASSERT_TRUE(leading_cursor(f, col, row, after));
  const int cw = c.a.w / c.a.cols, ch = c.a.h / c.a.rows;
  int w = 0, h = 0;
  const auto rgb = test::decode_image(f.substr(after), "sixel:", w, h);
  ASSERT_TRUE(rgb);
  // The part of the offset within the first cell is the image's margin.
  const int ox = c.x - col * cw, oy = c.y - row * ch;
  EXPECT_GE(ox, 0);
  EXPECT_LT(ox, cw);
  EXPECT_GE(oy, 0);
  EXPECT_LT(oy, ch);
  EXPECT_EQ(w, ox + c.w);
  EXPECT_EQ(h, oy + c.h);
  if (w != ox + c.w || h != oy + c.h) return;
  EXPECT_EQ(test::check_resampled(s, test::codes_of(*rgb, w, ox, oy, c.w, c.h), c.w, c.h), 0);
}

TEST(Placement, KittyGrowsByWholeFactorsOrShrinksCentred) {
  EQ_NEED_TOOL("convert");
  const Screen s = test::known_picture();
  for (const Case& c : pixel_cases) check_kitty(c, s);
  for (const Case& c : kitty_cases) check_kitty(c, s);
}

TEST(Placement, SixelGrowsByWholeFactorsOrShrinksCentred) {
  EQ_NEED_TOOL("convert");
  const Screen s = test::known_picture();
  for (const Case& c : pixel_cases) check_sixel(c, s);
  for (const Case& c : sixel_cases) check_sixel(c, s);
}

// With no pixel size, kitty stretches the screen over cells of the 4 : 3
// shape for cells twice as high as wide, as the block symbols do.
TEST(Placement, KittyWithoutPixelSizeUsesCellsOfTheScreensShape) {
  const std::string frame = kitty_presentation()->frame(Screen{}, Area{80, 24, 0, 0});
  int col = 0, row = 0;
  std::size_t after = 0;
  ASSERT_TRUE(leading_cursor(frame, col, row, after));
  const std::string f = frame.substr(after);
  EXPECT_EQ(col, 9);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(kitty_key(f, "c"), 61);
  EXPECT_EQ(kitty_key(f, "r"), 23);
}

// The block picture of an all-white screen: where its white cells lie shows
// its place and shape.
TEST(Placement, BlocksKeepTheScreensShape) {
  struct BlockCase {
    const char* name;
    Area a;
    int col, row, cols, rows;  // the cells the picture takes
  };
  const BlockCase cases[] = {
      // Cells of unknown size count as twice as high as wide: 23 rows of two
      // half cells, 46 x 4 / 3 = 61 columns.
      {"80x24", {80, 24, 0, 0}, 9, 0, 61, 23},
      {"120x40", {120, 40, 0, 0}, 8, 0, 104, 39},
      // Cells of 10 x 20 are the same shape.
      {"120x40 of 10x20", {120, 40, 1200, 800}, 8, 0, 104, 39},
      // Squarer cells (8 x 12): 23 rows are 276 pixels, 368 wide: 46 cells.
      {"80x24 of 8x12", {80, 24, 640, 288}, 17, 0, 46, 23},
      // Narrow and tall: as wide as there is, 30 wide x 1/2 x 3/4 = 11 rows.
      {"30x40", {30, 40, 0, 0}, 0, 14, 30, 11},
      // Past a screen pixel a cell: 640 x 240 at most, centred in the room.
      {"1000x400", {1000, 400, 0, 0}, 180, 79, 640, 240},
      // Cells of 8 x 12: 240 rows of 12 pixels are 2880, 3840 wide: 480 cells.
      {"700x300 of 8x12", {700, 300, 5600, 3600}, 110, 29, 480, 240},
  };
  Screen s;
  s.px.fill(15);
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto cells = test::parse_cells(blocks_presentation()->frame(s, c.a), c.a.cols, c.a.rows);
    int c0 = c.a.cols, c1 = -1, r0 = c.a.rows, r1 = -1;
    for (int r = 0; r < c.a.rows; ++r)
      for (int k = 0; k < c.a.cols; ++k)
        if (cells[static_cast<std::size_t>(r * c.a.cols + k)].bg == 107) {  // bright white
          c0 = std::min(c0, k);
          c1 = std::max(c1, k);
          r0 = std::min(r0, r);
          r1 = std::max(r1, r);
        }
    EXPECT_EQ(c0, c.col);
    EXPECT_EQ(r0, c.row);
    EXPECT_EQ(c1 - c0 + 1, c.cols);
    EXPECT_EQ(r1 - r0 + 1, c.rows);
    EXPECT_LT(r1, c.a.rows - 1) << "the last row is the status line's";
  }
}

// However large a terminal says it is (65535 x 65535 cells, and as many
// pixels), the pictures stay at the largest size that shows more of the
// screen: 640 x 240 block cells, an 8192-pixel kitty frame; centred all the
// same.
TEST(Placement, AHugeTerminalGetsTheLargestPictureCentred) {
  Screen s;
  s.px.fill(15);
  struct Huge {
    const char* name;
    Area a;
    int col, row, rows;  // where the block picture starts, and its rows
  };
  const Huge cases[] = {
      {"no pixel size", {65535, 65535, 0, 0}, 32447, 32647, 240},
      {"square cells", {65535, 65535, 65535, 65535}, 32607, 32647, 240},  // 320 x 240 cells
  };
  for (const Huge& h : cases) {
    SCOPED_TRACE(h.name);
    const std::string frame = blocks_presentation()->frame(s, h.a);
    EXPECT_LT(frame.size(), std::size_t{4} << 20);
    const std::string first =
        "\x1b[0m\x1b[" + std::to_string(h.row + 1) + ';' + std::to_string(h.col + 1) + 'H';
    EXPECT_EQ(frame.compare(0, first.size(), first), 0) << frame.substr(0, 40);
    std::size_t rows = 0;
    for (std::size_t at = frame.find(';'); at != std::string::npos; at = frame.find(';', at + 1))
      rows += frame.compare(at + 1, std::to_string(h.col + 1).size() + 1,
                            std::to_string(h.col + 1) + "H") == 0;
    EXPECT_EQ(rows, static_cast<std::size_t>(h.rows));
  }

  // Kitty: 640 x 480 twelve times over, 7680 x 5760, centred in 65535 x 65534.
  const std::string frame = kitty_presentation()->frame(s, Area{65535, 65535, 65535, 65535});
  int col = 0, row = 0;
  std::size_t after = 0;
  ASSERT_TRUE(leading_cursor(frame, col, row, after));
  EXPECT_EQ(col, (65535 - 7680) / 2);
  EXPECT_EQ(row, (65534 - 5760) / 2);
  EXPECT_LT(frame.size(), std::size_t{4} << 20);
  const std::string png = unbase64(kitty_payload(frame.substr(after)));
  ASSERT_GE(png.size(), 24u);
  auto be32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(png[at + i]);
    return v;
  };
  EXPECT_EQ(be32(16), 7680u);  // the IHDR's width and height
  EXPECT_EQ(be32(20), 5760u);
}

}  // namespace
}  // namespace eq
