// The text console kept for repaints, and the reading of the terminal's
// answer about sixels: cells as the terminal shows the bytes (wrapping at 80
// columns, scrolling at 25 rows, tab stops every 8, glyphs for control bytes
// when asked), the bytes that draw them again on a terminal of a given height,
// and which DA1 answers list sixel graphics.
#include <gtest/gtest.h>

#include <string>

#include "platform/term/queries.h"
#include "platform/term/text_screen.h"

namespace eq {
namespace {

// Row r of the cells as text, '.' for a blank, up to the last that is not.
std::string row(const TextScreen& text, int r) {
  std::string out;
  for (int c = 0; c < TextScreen::cols; ++c) {
    const auto b = text.cells[static_cast<std::size_t>(r * TextScreen::cols + c)];
    out += b == 0 ? '.' : static_cast<char>(b);
  }
  return out.substr(0, out.find_last_not_of('.') + 1);
}

TEST(TextScreen, CellsAndCursorAsTheTerminalShowsTheBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    bool glyphs;
    std::string row0, row1;
    int cx, cy;
  };
  const Case cases[] = {
      {"plain", "ab", false, "ab", "", 2, 0},
      {"line feed starts the next line", "ab\ncd", false, "ab", "cd", 2, 1},
      {"carriage return and backspace", "abc\rX\b\bY", false, "Ybc", "", 1, 0},
      {"tab to the next stop", "a\tb", false, "a.......b", "", 9, 0},
      {"the bell shows nothing", "a\ab", false, "ab", "", 2, 0},
      {"glyphs: every byte a cell", "a\nb\t", true, "a\nb\t", "", 4, 0},
      {"the 81st byte wraps", std::string(81, 'x'), false, std::string(80, 'x'), "x", 1, 1},
      {"80 bytes leave the cursor past the end", std::string(80, 'y'), false, std::string(80, 'y'),
       "", 80, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TextScreen text;
    write_cells(text, k.bytes, k.glyphs);
    EXPECT_EQ(row(text, 0), k.row0);
    EXPECT_EQ(row(text, 1), k.row1);
    EXPECT_EQ(text.cx, k.cx);
    EXPECT_EQ(text.cy, k.cy);
  }
}

TEST(TextScreen, ScrollsAtTheBottomAndClears) {
  TextScreen text;
  for (int i = 0; i < 26; ++i)
    write_cells(text, std::string(1, static_cast<char>('A' + i)) + "\n", false);
  EXPECT_EQ(row(text, 0), "C");  // A and B scrolled away, the cursor on the empty last row
  EXPECT_EQ(row(text, 23), "Z");
  EXPECT_EQ(row(text, 24), "");
  EXPECT_EQ(text.cy, 24);
  clear_cells(text);
  EXPECT_EQ(row(text, 0), "");
  EXPECT_EQ(text.cx, 0);
  EXPECT_EQ(text.cy, 0);
}

// The repaint clears, draws every line that holds something as UTF-8, and
// puts the cursor back; on a terminal shorter than the cursor's row, the
// lines above that do not fit are left out.
TEST(TextScreen, RepaintDrawsTheLinesThatFitAndTheCursor) {
  TextScreen text;
  write_cells(text, "one\n\nthree \x02\nfour", false);
  EXPECT_EQ(repaint_cells(text, 25),
            "\x1b[0m\x1b[H\x1b[2J\x1b[1;1Hone\x1b[3;1Hthree \xE2\x98\xBB\x1b[4;1Hfour\x1b[4;5H");
  EXPECT_EQ(repaint_cells(text, 2),
            "\x1b[0m\x1b[H\x1b[2J\x1b[1;1Hthree \xE2\x98\xBB\x1b[2;1Hfour\x1b[2;5H");
  write_cells(text, std::string(76, 'x'), false);  // the cursor past the last column
  EXPECT_TRUE(repaint_cells(text, 0).ends_with("\x1b[1;80H")) << "a height of 0 counts as 1";
}

TEST(Queries, SixelIsParameterFourOfTheDa1Answer) {
  struct Case {
    const char* da1;
    bool sixel;
  };
  const Case cases[] = {
      {"\x1b[?62;4;6c", true}, {"\x1b[?4c", true},      {"\x1b[?63;1;2;6;4c", true},
      {"\x1b[?62;c", false},   {"\x1b[?64;44c", false}, {"\x1b[?c", false},
      {"\x1b[?1;2c", false},
  };
  for (const Case& k : cases) EXPECT_EQ(lists_sixel(k.da1), k.sixel) << k.da1 + 1;
}

}  // namespace
}  // namespace eq
