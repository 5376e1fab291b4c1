// The code page 437 tables: the glyphs the console texts use, the bytes that
// keep their control meaning, and typed characters back to their bytes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "graphics/cp437.h"
#include "platform/term/decode.h"

namespace eq {
namespace {

TEST(Cp437Glyph, ShowsEachByteAsThePcDoes) {
  struct Glyph {
    unsigned char byte;
    const char* utf8;
  };
  const Glyph cases[] = {
      {0x00, " "},                                           // a blank
      {0x01, "\u263A"},                                      // white smiling face
      {0x02, "\u263B"},                                      // the smiling face of the menu
      {0x07, "\u2022"}, {0x0A, "\u25D9"}, {0x12, "\u2195"},  // up-down arrow
      {0x1B, "\u2190"}, {0x1D, "\u2194"},                    // left-right arrow
      {0x20, " "},      {'A', "A"},       {'~', "~"},       {0x7F, "\u2302"},  // house
      {0x80, "\u00C7"}, {0x9E, "\u20A7"}, {0xB0, "\u2591"},                    // light shade
      {0xB1, "\u2592"}, {0xB2, "\u2593"},  // medium and dark shades
      {0xC9, "\u2554"}, {0xDB, "\u2588"}, {0xE1, "\u00DF"}, {0xE6, "\u00B5"},
      {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
  };
  for (const Glyph& g : cases) EXPECT_EQ(cp437_glyph(g.byte), g.utf8) << int{g.byte};
}

// A slip in the table shows as two bytes with one glyph.
TEST(Cp437Glyph, EveryByteButTheBlankHasItsOwnGlyph) {
  std::set<std::string_view> seen;
  for (int b = 1; b < 256; ++b) {
    const std::string_view g = cp437_glyph(static_cast<unsigned char>(b));
    ASSERT_FALSE(g.empty());
    EXPECT_TRUE(seen.insert(g).second) << "byte " << b;
  }
}

TEST(Cp437Text, KeepsOnlyTabLineFeedCarriageReturnBellAndBackspace) {
  EXPECT_EQ(cp437_to_utf8("a\tb\nc\rd\ae\bf"), "a\tb\nc\rd\ae\bf");
  EXPECT_EQ(cp437_to_utf8(std::string("\x02 x\x1b[2J\x0c\x00!", 10)), "\u263B x\u2190[2J\u2640 !");
  EXPECT_EQ(cp437_to_utf8("\xb0\xb1\xb2 \x12\x1d"), "\u2591\u2592\u2593 \u2195\u2194");
  EXPECT_EQ(cp437_to_utf8(""), "");
}

// Every glyph of 0x80-0xFF typed in a UTF-8 terminal is read back as its
// byte; the symbols of the control range are not keys.
TEST(Cp437Typed, GlyphsComeBackAsTheirBytes) {
  for (int b = 0; b < 256; ++b) {
    const std::string_view g = cp437_glyph(static_cast<unsigned char>(b));
    Decoder d;
    std::deque<int> q;
    decode(d, g, q);
    decode_timeout(d, q);
    if (b >= 0x80) {
      ASSERT_EQ(q.size(), 1u) << b;
      EXPECT_EQ(q.front(), b);
    } else if (b >= 0x20 && b < 0x7F) {
      EXPECT_EQ(q.size(), 1u);
    } else if (b != 0) {
      EXPECT_TRUE(q.empty()) << b;
    }
  }
  EXPECT_EQ(cp437_from_unicode(U'\u20AC'), -1);  // the euro sign is not in the code page
  EXPECT_EQ(cp437_from_unicode(U'A'), -1);       // ASCII arrives as itself
}

}  // namespace
}  // namespace eq
