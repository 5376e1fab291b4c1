// Blocks decided line by line: windows of few world rows and millions of
// columns (or the other way), where each line's polynomial is solved for
// every difference the blur test passes, drawn whole and compared with the
// literal walk pixel for pixel; the same where the form breaks on a line (a
// factor of 0 drops its operator), where roots come in progressions, where
// the difference -2^31 passes and across the ends of the range; and the
// widest strips and rows, with sampled pixels walked literally.
#include <gtest/gtest.h>

#include <cstdint>

#include "support/picture_check.h"
#include "support/sanitized.h"

namespace eq {
namespace {

constexpr std::int32_t half = 1 << 30;

// The reference's tests: every point of these windows in a release build, a
// sample of pixels under the sanitizers.
std::uint64_t budget() {
  return eqtest::sanitized ? 1u << 20 : 1u << 26;
}

// On a pool, and alone with a listener: that walk takes the rows of one
// column group in pieces, and its columns are solved once for all of them.
void expect_literal(const PictureCase& base) {
  for (unsigned threads : {1u, 3u}) {
    PictureCase c = base;
    c.threads = threads;
    c.told = threads == 1;
    PictureStats st;
    EXPECT_EQ(check_picture(c, budget(), 7, &st), "") << describe(c);
    EXPECT_GE(st.pixels, 1u) << describe(c);
  }
}

// The windows are as small as lets a run of them be decided line by line
// (walk_tuning.h): millions of columns for a few rows and blurs of 0 to 2.
TEST(Lines, ThinStripsMatchTheLiteralWalk) {
  const std::int32_t w = 1 << 20;
  const PictureCase cases[] = {
      // Rows of a conic, of a hyperbola and of a product, five rows high.
      {{{"((x*x)+(y*y))=(40000)", 1, 12}, {"((x*x)-(y*y))=(3600)", 1, 13}}, -w, 2, w - 1, -2},
      {{{"(x*y)=(5000)", 2, 11}, {"((x^2)+((y^2)*2))=(20000)", 1, 6}}, -w, 2, w - 1, -2},
      // One row, off the axis and on it (where y is the factor that drops).
      {{{"((x*x)+(y*y))=(40000)", 2, 12}, {"(x*y)=(5000)", 2, 11}}, -w, 100, w - 1, 100},
      {{{"(x*y)=(0)", 0, 11}, {"((x*x)*y)=(4)", 1, 12}}, -w, 0, w - 1, 0},
      // Three columns, tall: solved along y.
      {{{"((y*y)+(x*x))=(40000)", 3, 12}, {"((y*65536)+(x*x))=(0)", 10, 9}}, 4, w, 6, -w + 1},
  };
  for (const PictureCase& c : cases) expect_literal(c);
}

TEST(Lines, ProgressionsLinearLinesAndTheSeamMatchTheLiteralWalk) {
  const std::int32_t w = 1 << 20;
  const PictureCase cases[] = {
      // Linear along the rows: an odd step (one root a row), an even one
      // (a progression of roots every 2^16 columns).
      {{{"((x*3427)+(y*y))=(7)", 2, 12}, {"((x*65536)+(y*y))=(0)", 1, 9}}, -w, 3, w - 1, -3},
      {{{"((y+917025840)*(3427*x))=((((4002668812*x)-(Y^2))*4058)*3)", 0, 9}}, -w, -2, w - 1, -6},
      // y = x modulo 2^16 along every line.
      {{{"((y-x)*(y-x))=(0)", 0, 10}}, -w, 40000, w - 1, 39996},
      {{{"((y-x)*(y-x))=(0)", 0, 10}}, 39996, w, 40000, -w + 1},
      // Where the difference is -2^31: x = y modulo 2^15.
      {{{"((x-y)*65536)=(0)", 0, 10}}, -w, 9, w - 1, 7},
      // Across the ends of the range, both ways.
      {{{"((x*x)+(y*y))=(40000)", 1, 12}, {"((x-y)*65536)=(0)", 0, 10}},
       INT32_MAX - w,
       1,
       INT32_MIN + w,
       -1},
      {{{"((y*y)+(x*x))=(40000)", 3, 12}}, 1, INT32_MIN + w, 2, INT32_MAX - w},
  };
  for (const PictureCase& c : cases) expect_literal(c);
}

TEST(Lines, ConicsWithAProductTermMatchTheLiteralWalk) {
  // Lines of a x^2 + b y^2 + c x y: a quadratic of every parity of its
  // leading and middle terms (odd c makes the middle term of a column odd at
  // odd x, even b a leading term of shared powers of 2 with even x), solved
  // for the hundreds of differences a wide blur passes, along the rows of a
  // strip and along the columns of a tall one.
  const std::int32_t w = 1 << 19;
  const PictureCase cases[] = {
      {{{"(((4*(x*x))-(9*(y*y)))+(1*(x*y)))=(407524)", 169, 4},
        {"(((6*(x*x))-(2*(y*y)))-(3*(x*y)))=(107641)", 186, 1}},
       -w,
       2,
       w - 1,
       -2},
      {{{"(((4*(x*x))-(9*(y*y)))+(1*(x*y)))=(407524)", 169, 4},
        {"(((6*(x*x))-(2*(y*y)))-(3*(x*y)))=(107641)", 186, 1}},
       4,
       w,
       6,
       -w + 1},
      {{{"(((4*(x*x))-(6*(y*y)))-(1*(x*y)))=(1306807)", 53, 8},
        {"(((9*(x*x))+(9*(y*y)))+(2*(x*y)))=(3133147)", 51, 3},
        {"(((4*(x*x))-(2*(y*y)))+(2*(x*y)))=(2330671)", 200, 6}},
       -3,
       w,
       -1,
       -w + 1},
      // Odd leading and middle terms at odd lines, near the origin where the
      // curve's two branches cross each line in cells of their own.
      {{{"(((1*(x*x))+(3*(y*y)))+(1*(x*y)))=(40000)", 200, 5}}, -3, 32768, 3, -32767},
      {{{"(((3*(x*x))+(1*(y*y)))+(1*(x*y)))=(40000)", 200, 5}}, -32768, 3, 32767, -3},
      {{{"(((8*(x*x))+(3*(y*y)))+(4*(x*y)))=(0)", 0, 8},
        {"(((2*(x*x))-(12*(y*y)))+(8*(x*y)))=(96)", 2, 6}},
       -w,
       -1,
       w - 1,
       -4},
  };
  for (const PictureCase& c : cases) expect_literal(c);
}

TEST(Lines, LinesWhereTheFormBreaksMatchTheLiteralWalk) {
  const std::int32_t w = 1 << 20;
  const PictureCase cases[] = {
      // x * x * (y - x) is x * x where y = x (the product drops), so (1, 1)
      // and (-1, -1) pass though the polynomial is 0 there.
      {{{"((x*x)*(y-x))=(1)", 0, 12}}, -w, 2, w - 1, -2},
      // y * y * (x - 5) is y * y on the column x = 5, and 0 beside it.
      {{{"((y*y)*(x-5))=(0)", 0, 12}}, 3, w, 7, -w + 1},
      // A product by 0 is its first factor; a power by 0 is its base.
      {{{"((x*0)+(y*y))=(4)", 0, 12}, {"(((x-y)^0)+(x*x))=(5)", 1, 9}}, -w, 3, w - 1, -3},
  };
  for (const PictureCase& c : cases) expect_literal(c);
}

TEST(Lines, TheWidestStripsAndRowsMatchTheLiteralWalkAtSampledPixels) {
  if (eqtest::sanitized) GTEST_SKIP() << "whole pictures at these windows: release build only";
  const PictureCase cases[] = {
      {{{"((x*x)+(y*y))=(40000)", 200, 12}, {"(y%16)=(0)", 0, 14}}, -half, 5, half - 2, -5},
      {{{"((x*x)+(y*y))=(40000)", 200, 12},
        {"(x*y)=(5000)", 60, 11},
        {"((x*x)-(y*y))=(3600)", 80, 13},
        {"((x^2)+((y^2)*2))=(20000)", 150, 6}},
       -half,
       100,
       half - 2,
       100},
      {{{"((y+917025840)*(3427*x))=((((4002668812*x)-(Y^2))*4058)*3)", 0, 9}},
       -570271,
       112288,
       -66361,
       -217229},
      {{{"((y-x)*(y-x))=(0)", 0, 10}}, -1000000, 750000, 999999, -749999},
  };
  // On a pool, and alone with a listener, where the columns of a column
  // group are solved once over the whole height for all its pieces.
  for (const PictureCase& c : cases)
    for (const unsigned threads : {4u, 1u}) {
      PictureCase t = c;
      t.threads = threads;
      t.told = threads == 1;
      PictureStats st;
      EXPECT_EQ(check_picture(t, 2000000, 5, &st), "") << describe(t);
      EXPECT_GE(st.pixels, 4u);
    }
}

}  // namespace
}  // namespace eq
