// Explicit figures (y = f(x)) and their mirrors (x = f(y)) over windows whose
// pixels stand for many world columns or rows, against the literal walk at
// sampled pixels: lines gentle and
// steeper than a pixel's rows, a parabola turning inside a pixel column,
// quotients, a centre that wraps part-way across the window, the one
// difference of -2^31 that passes with a negative blur, and windows across
// the ends of the range, where a pixel column's world columns are no block;
// mirrored lines, cubes and parabolas by rows, tall strips; and random
// explicit and mirrored stores over random wide windows.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "support/picture_check.h"

namespace eq {
namespace {

struct Named {
  const char* why;
  PictureCase c;
  std::uint64_t least_pixels = 20;  // checked at most: a pixel of a strip is millions of points
};

// 4096 world columns by 4 world rows a pixel.
constexpr std::int32_t sx = -1310720, sy = 960, ex = 1310719, ey = -959;

const Named cases[] = {
    {"a diagonal, a row a column", {with_axes({{"(y)=(x)", 0, 10}}), sx, sy, ex, ey}},
    {"a line of 3 rows a column, below a group's 4",
     {with_axes({{"(y)=((x*3)+(7))", 0, 10}}), sx, sy, ex, ey}},
    {"a line of 5 rows a column, steeper than a group",
     {with_axes({{"(y)=((x*5)+(7))", 0, 10}}), sx, sy, ex, ey}},
    {"a line with a blur wider than its steps",
     {with_axes({{"(y+(x*9))=(100)", 4, 10}}), sx, sy, ex, ey}},
    {"a parabola that turns inside a pixel column",
     {with_axes({{"(y)=((x*x)/(2000000000))", 2, 12}, {"(y)=(((x*x)/(9000))-(300))", 0, 13}}), sx,
      sy, ex, ey}},
    {"quotients by constants", {with_axes({{"(y)=(x/(1365))", 0, 11}}), sx, sy, ex, ey}},
    {"a cube over a window 300 times the default",
     {with_axes({{"(y)=(((x*x)*x)/(594))", 3, 9}}), -96000, 72000, 95999, -71999}},
    {"a centre past 2^31 - 1 from the middle on",
     {with_axes({{"(y)=(x+(2147482000))", 0, 9}}), sx + 3647, 2147483647, ex + 3647,
      2147483647 - 1919}},
    {"only the difference of -2^31 passes",
     {with_axes({{"(y)=(x)", -5, 9}}), sx, INT32_MIN + 959, ex, INT32_MAX - 960}},
    {"a window across the ends of the range",
     {with_axes({{"(y)=((x*2)+(1))", 0, 9}}), INT32_MAX - 1310719, sy, INT32_MIN + 1310720, ey}},
    {"a window whose last column is 2^31 - 1, where squares wrap",
     {with_axes({{"(y)=(x*x)", 0, 9}}), INT32_MAX - 2621439, sy, INT32_MAX, ey}},
    {"a mirrored line, a column a row", {with_axes({{"(x)=(y)", 0, 10}}), sx, sy, ex, ey}},
    {"a mirrored cube over a window 300 times the default",
     {with_axes({{"(x)=(((y*y)*y)/(594))", 3, 9}}), -96000, 72000, 95999, -71999}},
    {"mirrored figures, more than a thread keeps, one program at two blurs, the wider under",
     {with_axes({{"(x)=(((y*y)*y)/(594))", 40, 10},
                 {"(x)=((y*y)/(7))", 0, 11},
                 {"(x)=(((y*y)*y)/(594))", 3, 9},
                 {"(x+(y*3))=(5)", 2, 12},
                 {"(x)=(y/(3))", 0, 13},
                 {"((y*y)*5)=(x+(300000))", 20, 14}}),
      -5120, 960, 5119, -959}},
    {"a mirrored parabola, steeper than a column group, with its turn inside a row group",
     {with_axes({{"((y*y)*5)=(x+(300000))", 20, 11}}), sx, sy, ex, ey}},
    {"a mirrored line across the ends of the range",
     {with_axes({{"(x+(y*3))=(5)", 0, 12}}), sx, INT32_MIN + 959, ex, INT32_MAX - 960}},
    {"a mirrored line near -2^31 where only the difference of -2^31 passes, near 0",
     {with_axes({{"(x)=(y-(2147483000))", -1, 12}}), sx, 15360, ex, 1},
     10},
    {"a tall strip of rows 2^31 - 1 high",
     {with_axes({{"(x)=(y/(300000000))", 0, 9}}), -5, (1 << 30) - 1, 5, -(1 << 30) + 1},
     5},
    {"a strip 2^31 - 1 wide and 11 high",
     {with_axes({{"(y)=(x/(200000000))", 0, 9}}), -(1 << 30), 5, (1 << 30) - 2, -5},
     5},
};

TEST(RasterColumns, ExplicitFiguresOverWideColumnsMatchTheLiteralWalk) {
  for (const Named& n : cases) {
    // Told, a lone walk takes runs of one column group in pieces of rows.
    for (auto [threads, told] : {std::pair{1u, false}, {1u, true}, {3u, false}}) {
      PictureCase c = n.c;
      c.threads = threads;
      c.told = told;
      PictureStats st;
      EXPECT_EQ(check_picture(c, 3000000, 7, &st), "") << n.why;
      EXPECT_GE(st.pixels, n.least_pixels) << n.why;
    }
  }
}

// Random explicit stores over wide windows as the fuzzer makes them: bytes 3
// and 4 of an input choose a window of many points a pixel both ways and
// explicit figures alone.
TEST(RasterColumns, RandomExplicitStoresOverWideWindowsMatchTheLiteralWalk) {
  std::mt19937_64 g(4096);
  int sampled = 0;
  for (int i = 0; i < 24; ++i) {
    std::vector<std::uint8_t> bytes(512);
    for (auto& v : bytes) v = static_cast<std::uint8_t>(g());
    bytes[3] = 3;
    bytes[4] = 7;
    const PictureCase c = gen_picture(bytes.data(), bytes.size(), 20000000);
    PictureStats st;
    ASSERT_EQ(check_picture(c, 1000000, i, &st), "") << "case " << i;
    sampled += !st.whole;  // too many points to walk whole
  }
  EXPECT_GT(sampled, 12);
}

}  // namespace
}  // namespace eq
