// Separable figures (left - right = g(x) + h(y)) over windows whose cells
// hold enough points to be decided by tables of g over their column groups,
// drawn whole and compared with the literal walk pixel for pixel: conics and
// cubes near the origin and where their squares wrap, checks that are 0 on a
// line (a product that drops its operator) and on too many lines for a
// table, blurs that pass nearly every difference or only -2^31, and windows
// across the ends of the range; and the wide windows where tables pay most,
// at sampled pixels walked literally.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "eqn/equation.h"
#include "eqn/separable.h"
#include "support/picture_check.h"
#include "support/sanitized.h"

namespace eq {
namespace {

// The window of cw x ch world points a pixel whose middle is about (cx, cy).
// Without the axes: the literal walk of every point is the test's cost.
PictureCase around(std::vector<PictureFigure> figs, std::int64_t cx, std::int64_t cy,
                   std::int64_t cw, std::int64_t ch) {
  const auto s32 = [](std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
  };
  const std::int64_t sx = cx - 320 * cw, sy = cy + 240 * ch;
  return PictureCase{std::move(figs), s32(sx), s32(sy), s32(sx + 640 * cw - 1),
                     s32(sy - 480 * ch + 1)};
}

std::uint64_t budget() {
  return eqtest::sanitized ? 1u << 20 : 1u << 26;
}

// On a pool, and alone with a listener: that walk takes the rows of a column
// group in pieces, each of which finds its column group's table again.
void expect_literal(const PictureCase& base) {
  for (unsigned threads : {1u, 3u}) {
    PictureCase c = base;
    c.threads = threads;
    c.told = threads == 1;
    PictureStats st;
    EXPECT_EQ(check_picture(c, budget(), 11, &st), "") << describe(c);
    EXPECT_GE(st.pixels, 1u) << describe(c);
  }
}

// 16 x 2 points a pixel: about the fewest a cell is decided by tables at.
TEST(Tables, ConicsAndCubesMatchTheLiteralWalk) {
  const PictureCase cases[] = {
      around({{"((x*x)+(y*y))=(40000)", 200, 12}}, 0, 0, 16, 2),
      // Squares that wrap many times across a column group.
      around({{"((x*x)+(y*y))=(40000)", 200, 12}}, 3000000, 0, 16, 2),
      around({{"((x^2)+((y^2)*2))=(20000)", 150, 6}}, 1000000, 300000, 16, 2),
      around({{"((x*x)-(y*y))=(3600)", 80, 13}}, -3000000, 5000, 16, 2),
      around({{"(((x*x)*x)-((594*(y*y))*y))=(1)", 30000, 9}}, 0, 0, 16, 2),
      around({{"(((x*x)*x)-((594*(y*y))*y))=(1)", 30000, 9}}, 40000000, -7000000, 16, 2),
  };
  for (const PictureCase& c : cases) expect_literal(c);
}

TEST(Tables, LinesWhereTheFormBreaksMatchTheLiteralWalk) {
  const PictureCase cases[] = {
      // 7 * (y*y) is 7 where y*y wraps to 0: on the rows of y = 65536 k.
      around({{"(((x*x)*x)-((7*(y*y))*y))=(11)", 100000, 9}}, 0, 65536, 16, 2),
      // x * (x - 5) is x on the column x = 5.
      around({{"((x*(x-5))+(y*y))=(3)", 2, 12}}, 0, 0, 16, 2),
      // x * (x * 2^31) is x on every even column, y * (y * 2^31) on every
      // even row: too many broken lines for a table, walked as before.
      around({{"((y*y)+(x*(x*2147483648)))=(7)", 3, 12}}, 0, 0, 16, 2),
      around({{"((x*x)+(y*(y*2147483648)))=(5)", 3, 12}}, 100000, 0, 16, 2),
      // A product by 0 is its first factor, whatever the other.
      around({{"((x*0)+(y*y))=(4)", 0, 12}}, 0, 0, 16, 2),
  };
  for (const PictureCase& c : cases) expect_literal(c);
}

TEST(Tables, WideBlursAndTheSeamMatchTheLiteralWalk) {
  const PictureCase cases[] = {
      // Nearly every difference passes: the arc of targets wraps round.
      around({{"((x*x)+(y*y))=(40000)", 2147000000.0f, 12}}, 3000000, 0, 16, 2),
      // Only -2^31 passes: 65536 (x + y) is -2^31 where x + y = 2^15 modulo 2^16.
      around({{"((x*65536)+(y*65536))=(0)", -1, 10}}, 0, 0, 16, 2),
      // Across the ends of the range, both ways.
      around({{"((x*x)+(y*y))=(40000)", 1000, 12}}, std::int64_t{INT32_MAX}, 0, 16, 2),
      around({{"((x*x)-(y*y))=(3600)", 1000, 13}}, 7, std::int64_t{INT32_MIN}, 16, 2),
  };
  for (const PictureCase& c : cases) expect_literal(c);
}

// The windows tables were made for: cells of thousands of points a side.
TEST(Tables, WideWindowsMatchTheLiteralWalkAtSampledPixels) {
  if (eqtest::sanitized) GTEST_SKIP() << "whole runs of these windows: release build only";
  const PictureCase cases[] = {
      {with_axes({{"(Y+x)=(1234567890123-65537)", 287, 11}, {"((x^2)+((y^2)*2))=(20000)", 150, 6}}),
       267786, 121320, 1455132, -688022},
      {with_axes({{"((x*x)+(y*y))=(40000)", 200, 12},
                  {"((x*x)-(y*y))=(3600)", 80, 13},
                  {"((x^2)+((y^2)*2))=(20000)", 150, 6}}),
       -20000000, 15000000, 19999999, -14999999},
      {with_axes({{"(((x*x)*x)-((594*(y*y))*y))=(1)", 3000, 9}}), -320000, 240000, 319999, -239999},
  };
  for (const PictureCase& c : cases) {
    PictureCase t = c;
    t.threads = 4;
    PictureStats st;
    EXPECT_EQ(check_picture(t, 2000000, 5, &st), "") << describe(t);
    EXPECT_GE(st.pixels, 4u);
  }
}

// Random separable stores as the fuzzer makes them: bytes 3, 4, 6 and 7 of
// an input choose a window of many points a pixel both ways that can be
// drawn, with separable figures alone; those whose pixels are wide enough
// for tables are checked.
TEST(Tables, RandomSeparableStoresMatchTheLiteralWalk) {
  std::mt19937_64 g(2026);
  int checked = 0;
  for (int i = 0; i < 1000 && checked < 12; ++i) {
    std::vector<std::uint8_t> bytes(2048);
    for (auto& v : bytes) v = static_cast<std::uint8_t>(g());
    bytes[3] = 3;  // many points a pixel both ways
    bytes[4] = 0;  // not explicit figures alone
    bytes[6] = 0;  // a window that can be drawn
    bytes[7] = 7;  // separable figures alone
    const PictureCase c = gen_picture(bytes.data(), bytes.size(), 20000000, 0, true);
    // Pixels of at least 16 world columns and 32 points, where tables begin.
    const std::uint64_t w =
        static_cast<std::uint32_t>(c.ex) - static_cast<std::uint32_t>(c.sx) + 1u;
    const std::uint64_t h =
        static_cast<std::uint32_t>(c.sy) - static_cast<std::uint32_t>(c.ey) + 1u;
    bool separable = !c.figs.empty() && w >= 640 * 16 && w * h >= 640 * 480 * 32;
    for (const PictureFigure& f : c.figs) {
      Equation e;
      separable =
          separable && compile_equation(f.eqn, f.blur, e) == Fault::none && separable_of(e.poly).ok;
    }
    if (!separable) continue;
    PictureStats st;
    ASSERT_EQ(check_picture(c, eqtest::sanitized ? 20000 : 400000, i, &st), "") << "case " << i;
    ++checked;
  }
  EXPECT_EQ(checked, 12);
}

}  // namespace
}  // namespace eq
