// Text on the graphics screen: the embedded glyphs against the console font
// file they come from, the cell grid's tabs, line feeds, wrapping and
// scrolling, and the start-up and leaving of graphics mode.
#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <string>
#include <vector>

#include "console/graphics.h"
#include "graphics/font.h"
#include "graphics/screen.h"
#include "platform/script/script.h"

namespace eq {
namespace {

// The console font file as installed, unpacked: its glyphs and, for each
// glyph, the Unicode code points its table gives it.
struct Psf {
  std::vector<std::uint8_t> glyphs;
  std::map<int, std::vector<unsigned>> unicode;
};

Psf read_psf(const char* path) {
  Psf p;
  gzFile f = gzopen(path, "rb");
  if (f == nullptr) return p;
  std::vector<std::uint8_t> raw;
  std::uint8_t buf[4096];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) raw.insert(raw.end(), buf, buf + n);
  gzclose(f);
  if (raw.size() < 4 + 4096 || raw[0] != 0x36 || raw[1] != 0x04 || raw[3] != 16) return p;
  p.glyphs.assign(raw.begin() + 4, raw.begin() + 4 + 4096);
  // The table: per glyph, 16-bit little-endian code points up to 0xFFFF.
  std::size_t i = 4 + std::size_t{(raw[2] & 1) ? 512u : 256u} * 16;
  for (int g = 0; g < 256 && i + 1 < raw.size(); ++g) {
    for (; i + 1 < raw.size(); i += 2) {
      unsigned u = raw[i] | (unsigned{raw[i + 1]} << 8);
      if (u == 0xFFFF) {
        i += 2;
        break;
      }
      if (u != 0xFFFE) p.unicode[g].push_back(u);
    }
  }
  return p;
}

TEST(ScreenFont, EmbeddedGlyphsAreTheConsoleFontsInCodePage437Order) {
  const Psf psf = read_psf("/usr/share/consolefonts/default8x16.psf.gz");
  ASSERT_EQ(psf.glyphs.size(), 4096u) << "console-data's default8x16.psf.gz is needed";
  EXPECT_TRUE(std::equal(psf.glyphs.begin(), psf.glyphs.end(), console_font.begin()));

  // The bytes the program prints besides ASCII, and a few more of code page 437.
  const std::pair<int, unsigned> cp437[] = {
      {0x02, 0x263B}, {0x12, 0x2195}, {0x1D, 0x2194}, {0xB0, 0x2591}, {0xB1, 0x2592},
      {0xB2, 0x2593}, {0x01, 0x263A}, {0xDB, 0x2588}, {0xC4, 0x2500}, {0xE1, 0x00DF},
  };
  for (auto [code, u] : cp437) {
    const auto& us = psf.unicode.at(code);
    EXPECT_NE(std::find(us.begin(), us.end(), u), us.end()) << "code " << code;
  }
  for (int code = 0x20; code < 0x7F; ++code) {
    const auto& us = psf.unicode.at(code);
    EXPECT_NE(std::find(us.begin(), us.end(), unsigned(code)), us.end()) << "code " << code;
  }
}

struct ScreenText : ::testing::Test {
  Screen s;
  char cell(int col, int row) const {
    return static_cast<char>(s.text[static_cast<std::size_t>(row) * Screen::cols + col]);
  }
  std::uint8_t px(int x, int y) const {
    return s.px[static_cast<std::size_t>(y) * Screen::width + x];
  }
};

TEST_F(ScreenText, CursorFollowsTabsLineFeedsAndTheEndOfTheLine) {
  struct Case {
    std::string text;
    int col, row;  // where the last character lands
    int cx, cy;    // the cursor afterwards
  };
  const Case cases[] = {
      {"ab", 1, 0, 2, 0},
      {"a\tb", 8, 0, 9, 0},
      {"\t\tb", 16, 0, 17, 0},
      {"1234567\tb", 8, 0, 9, 0},
      {"12345678\tb", 16, 0, 17, 0},
      {"ab\ncd", 1, 1, 2, 1},
      {"abc\rX", 0, 0, 1, 0},
      {"ab\bX", 1, 0, 2, 0},
      {std::string(80, 'x') + "y", 0, 1, 1, 1},
      {std::string(80, 'x') + "\ny", 0, 1, 1, 1},  // a full line and its line feed: one line
      {std::string(79, 'x') + "\ty", 0, 1, 1, 1},
  };
  for (const Case& k : cases) {
    clear_screen(s);
    draw_text(s, k.text);
    EXPECT_EQ(cell(k.col, k.row), k.text.back()) << k.text;
    EXPECT_EQ(s.cx, k.cx) << k.text;
    EXPECT_EQ(s.cy, k.cy) << k.text;
  }
}

TEST_F(ScreenText, GlyphsAreOpaqueCellsInWhiteOnBlack) {
  s.px.fill(4);
  draw_text(s, "\nA\x02");
  for (int ch = 0; ch < 2; ++ch) {
    const std::uint8_t* g = &console_font[(ch ? 0x02 : 'A') * 16];
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(px(ch * 8 + x, 16 + y), (g[y] >> (7 - x)) & 1 ? 15 : 0) << ch << x << y;
  }
  EXPECT_EQ(px(16, 16), 4);  // the next cell is untouched
  EXPECT_EQ(px(0, 15), 4);   // and so is the line above, crossed by the line feed
  EXPECT_EQ(px(0, 32), 4);
  EXPECT_EQ(cell(0, 1), 'A');
  EXPECT_EQ(cell(1, 1), '\x02');
  EXPECT_EQ(cell(0, 0), 0);
  EXPECT_TRUE(s.dirty);
}

TEST_F(ScreenText, TheBottomLineScrollsPixelsAndCellsUp) {
  put_pixel(s, 300, 100, 9);  // a figure's pixel, away from the text
  for (int i = 0; i < 30; ++i) draw_text(s, std::to_string(i) + (i < 29 ? "\n" : ""));
  EXPECT_EQ(cell(0, 29), '2');
  EXPECT_EQ(px(300, 100), 9);
  draw_text(s, "\nlast");
  EXPECT_EQ(s.cy, 29);
  EXPECT_EQ(cell(0, 0), '1');  // "0" has gone
  EXPECT_EQ(cell(0, 28), '2');
  EXPECT_EQ(cell(1, 28), '9');
  EXPECT_EQ(cell(0, 29), 'l');
  EXPECT_EQ(px(300, 100), 0);
  EXPECT_EQ(px(300, 84), 9);  // moved up one text line with the rest
  clear_screen(s);
  EXPECT_EQ(s.cx, 0);
  EXPECT_EQ(s.cy, 0);
  EXPECT_EQ(cell(0, 0), 0);
}

struct Graphics : ::testing::Test {
  ScriptPlatform p;
  Ctx c{p};
};

TEST_F(Graphics, DetectStartsACleanScreenThatTextIsDrawnOn) {
  put_pixel(c.screen, 5, 5, 3);
  c.screen.cx = 7;
  ASSERT_EQ(detect(c), 1);
  EXPECT_TRUE(p.graphics_open);
  EXPECT_EQ(c.screen.px[5 * Screen::width + 5], 0);
  EXPECT_EQ(c.screen.cx, 0);
  print(c, "hi");
  EXPECT_EQ(p.out, "");
  EXPECT_EQ(c.screen.text[1], 'i');
  closegraph(c);
  EXPECT_FALSE(p.graphics_open);
  print(c, "back");
  EXPECT_EQ(p.out, "back");
  ASSERT_EQ(detect(c), 1);  // a second opening works as the first
  EXPECT_EQ(p.opens, 2);
  EXPECT_EQ(c.screen.text[1], 0);
}

TEST_F(Graphics, DetectWithoutAScreenTellsTheUserAndWaitsForAKey) {
  p.graphics_ok = false;
  p.keys("q");
  EXPECT_EQ(detect(c), 0);
  EXPECT_EQ(p.out, "\nGraphics Adapter Not Found...\n\tPress any Key to EXIT...");  // no echo
  EXPECT_EQ(p.key_reads, 1);
  EXPECT_FALSE(c.screen.on);
}

}  // namespace
}  // namespace eq
