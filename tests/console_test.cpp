// Typed answers read as scanf reads them, over the script back end.
#include <gtest/gtest.h>

#include "console/console.h"
#include "platform/script/script.h"

namespace eq {
namespace {

// Tests queue typed lines or single keys on a scripted platform made anew for each test, then read
// them back through the context and check values, results and echo. What one read leaves on a line
// waits for the next, so the order of reads matters.
struct ConsoleTest : ::testing::Test {
  ScriptPlatform p;
  Ctx c{p};
};

TEST_F(ConsoleTest, ItemsTypedAheadOnOneLineAnswerLaterReads) {
  p.type("(x)=(y) 0.5");
  p.type("");
  p.type("  7");
  std::string w;
  float f = 0;
  std::int32_t i = 0;
  scan_word(c, w);
  EXPECT_EQ(w, "(x)=(y)");
  EXPECT_TRUE(scan_float(c, f));
  EXPECT_EQ(f, 0.5f);
  EXPECT_TRUE(scan_int(c, i));  // skips the empty line
  EXPECT_EQ(i, 7);
  EXPECT_EQ(p.out, "(x)=(y) 0.5\n\n  7\n");
}

TEST_F(ConsoleTest, AFieldThatDoesNotMatchStaysUnread) {
  p.type("abc 5");
  std::int32_t i = 42;
  EXPECT_FALSE(scan_int(c, i));
  // Failing twice shows that the first failure consumed nothing.
  EXPECT_FALSE(scan_int(c, i));
  EXPECT_EQ(i, 42);
  std::string w;
  scan_word(c, w);
  EXPECT_EQ(w, "abc");
  EXPECT_TRUE(scan_int(c, i));
  EXPECT_EQ(i, 5);
}

TEST_F(ConsoleTest, IntegersOutsideThirtyTwoBitsDoNotMatch) {
  struct Case {
    const char* typed;
    bool ok;
    std::int32_t v;
  };
  const Case cases[] = {
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
      {"+12", true, 12},
      {"-", false, 0},
      {"12abc", true, 12},
  };
  for (const Case& k : cases) {
    // Drops whatever the case before left unread, so it cannot answer this one.
    discard_input(c);
    p.type(k.typed);
    std::int32_t v = 0;
    EXPECT_EQ(scan_int(c, v), k.ok) << k.typed;
    // A refused number leaves v at its initial 0.
    EXPECT_EQ(v, k.v) << k.typed;
  }
}

TEST_F(ConsoleTest, BackspaceRubsOutAndExtendedKeysAreIgnored) {
  p.keys("ab");
  p.keys("\x08");
  p.ext(72);
  p.keys("c\r");
  std::string w;
  scan_word(c, w);
  EXPECT_EQ(w, "ac");
  // The rubbed-out b echoes as step back, blank, step back; the extended key echoes nothing.
  EXPECT_EQ(p.out, "ab\b \bc\n");
}

TEST_F(ConsoleTest, DiscardDropsTheRestOfTheLine) {
  p.type("1 2");
  p.type("3");
  std::int32_t v = 0;
  ASSERT_TRUE(scan_int(c, v));
  // Without this the next read would give 2; the line typed after it survives.
  discard_input(c);
  ASSERT_TRUE(scan_int(c, v));
  EXPECT_EQ(v, 3);
}

TEST_F(ConsoleTest, TheEndOfInputEndsAnyRead) {
  std::string w;
  EXPECT_THROW(scan_word(c, w), EndOfInput);
  EXPECT_THROW(getch(c), EndOfInput);
}

}  // namespace
}  // namespace eq
