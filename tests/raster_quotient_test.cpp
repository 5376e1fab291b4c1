// Quotients of a value of x by y, (u(x))/(y) against a value of x, whose
// columns' passing rows are found in closed form, against the literal walk:
// whole pictures of windows a few points a pixel, with the rows y = -1, 0
// and 1 where the divisor negates or is dropped, blurs that pass one
// difference or every one, quotients on the right, divisors kept by pairs
// that add or multiply 0; and sampled pixels of wide windows, where x * x
// wraps, across the ends of the range either way.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/picture_check.h"
#include "support/wide_check.h"

namespace eq {
namespace {

struct Named {
  const char* why;
  PictureCase c;
};

// Two world points a pixel each way, about the origin.
constexpr std::int32_t sx = -640, sy = 480, ex = 639, ey = -479;

const Named whole[] = {
    {"a square over y against constants, about the origin",
     {with_axes({{"((x*x)/(y))=(37)", 8, 10}, {"((x*x)/(y))=(-5)", 0, 11}}), sx, sy, ex, ey}},
    {"x over y against x: every column at y = 1, x = 0 at every row, y = -1 negates",
     {with_axes({{"((x)/(y))=(x)", 0, 12}}), sx, sy + 1, ex, ey + 1}},
    {"a band of quotients past 2^31 - 1, whose wrapped part negative squares reach",
     {with_axes({{"((x*x)/(y))=(2000000000)", 1.5e9f, 12}}), 46000, 961, 47279, 2}},
    {"the quotient on the right, against a value of x",
     {with_axes({{"((x*3)-(7))=(((x*x)*x)/(y))", 2, 13}}), sx, sy, ex, ey}},
    {"divisors kept by pairs that add, take or multiply 0",
     {with_axes({{"((x*x)/((y+0)))=(20)", 3, 9}, {"((x*x)/((y*0)-0))=(-20)", 3, 14}}), sx, sy, ex,
      ey}},
    {"a power of 0 is not y at y = 0, and is walked as any figure",
     {with_axes({{"((x*x)/(y^0))=(0)", 0, 9}}), sx, sy, ex, ey}},
    {"every difference passes", {with_axes({{"((x*x)/(y))=(3)", 3e9f, 5}}), sx, sy, ex, ey}},
    {"only the difference of -2^31 passes, near x = -2^31 where q = x + 2^31 is small",
     {with_axes({{"((x*x)/(y))=(x)", -1, 6}}), INT32_MIN, 480, INT32_MIN + 1279, -479}},
    {"a blur below -2^31: nothing passes",
     {with_axes({{"((x)/(y))=(x)", -3e9f, 6}}), sx, sy, ex, ey}},
    {"five points a pixel over rows where x * x / y moves fast",
     {with_axes({{"((x*x)/(y))=(3745)", 84, 10}}), -1600, 1200, 1599, -1199}},
    {"sixteen columns and two rows a pixel: pixel columns read from their ends",
     {with_axes({{"((x*x)/(y))=(50000)", 100, 10}, {"((x*x)/(y))=(3)", 0, 12}}), -5120, 480, 5119,
      -479}},
    {"sixteen columns and two rows a pixel, a negative quotient, and rows 1 and 0 that pass",
     {with_axes({{"((0-(x*x))/(y))=(40000)", 30, 11}, {"((x*x)/(y))=(4000000)", 30000, 9}}), -5120,
      480, 5119, -479}},
    {"sixteen columns and two rows a pixel, columns whose rows lie further apart than a group's",
     {with_axes({{"(((x*x)*8)/(y))=(200)", 0, 13}}), -5120, 480, 5119, -479}},
    {"sixteen columns and three rows a pixel, quotients that fall fast",
     {with_axes({{"(((x*x)*9)/(y))=(20)", 3, 13}}), -5120, 720, 5119, -719}},
    {"rows across the ends of the range, one a pixel, y = -2^31 among them",
     {with_axes({{"((x*x)/(y))=(1)", 1, 10}}), sx, INT32_MIN + 239, ex, INT32_MAX - 240}},
};

TEST(RasterQuotient, WholePicturesMatchTheLiteralWalk) {
  // One thread and three by turns: the reference walk is the cost here.
  unsigned threads = 1;
  for (const Named& n : whole) {
    PictureCase c = n.c;
    c.threads = threads;
    threads = 4 - threads;
    PictureStats st;
    EXPECT_EQ(check_picture(c, 48000000, 5, &st), "") << n.why;
    EXPECT_TRUE(st.whole) << n.why;
  }
}

WideCase wide(std::vector<PictureFigure> figs, int sw, int sh, std::int32_t x0, std::int32_t y0,
              std::uint32_t w, std::uint32_t h) {
  return wide_case(std::move(figs), sw, sh, x0, y0, w, h, 2);
}

struct Wide {
  const char* why;
  WideCase c;
};

const Wide wides[] = {
    {"a thousand points a pixel, where x * x wraps",
     wide({{"((x*x)/(y))=(2598)", 36, 10}}, 64, 48, -320000, 240000, 640000, 480000)},
    {"columns across the end of the range",
     wide({{"((x*x)/(y))=(4801)", 45, 10}}, 32, 24, INT32_MAX - 100000, 120000, 200000, 240000)},
    {"rows across the end of the range, a cube against x",
     wide({{"(((x*x)*x)/(y))=(x)", 100, 10}}, 24, 32, -50000, INT32_MIN + 150000, 100000, 300000)},
    {"a hundred points a pixel each way, where x * x does not wrap",
     wide({{"((x*x)/(y))=(3745)", 84, 10}, {"((x*x)/(y))=(4801)", 45, 11}}, 64, 48, -3200, 2400,
          6400, 4800)},
    {"a thousand points a pixel about the origin, a negative quotient",
     wide({{"((0-(x*x))/(y))=(2598)", 36, 10}}, 64, 48, -32000, 24000, 64000, 48000)},
    {"a whole window of the range", wide({{"((x*x)/(y))=(7)", 200, 10}}, 16, 16, -(1 << 30),
                                         1 << 30, (1u << 31) - 1, (1u << 31) - 1)},
};

TEST(RasterQuotient, WideWindowsMatchTheLiteralWalkAtSampledPixels) {
  for (const Wide& n : wides) {
    WideStats st;
    EXPECT_EQ(check_wide(n.c, 20000000, 3, &st), "") << n.why;
    EXPECT_GE(st.pixels, 3u) << n.why;
  }
}

}  // namespace
}  // namespace eq
