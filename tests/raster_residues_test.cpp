// Figures periodic down each column but not across columns, decided from a
// table of one period of rows a column, against the literal walk: remainders
// of cubes that wrap from one column to the next, of products past 2^31, of
// sums whose divisors have a common multiple beyond the tables both ways;
// rows across y = 0, where a value changes sign, and blurs that pass every
// difference or one; whole pictures of windows a few points a pixel, and
// sampled pixels of wide ones.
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

const Named whole[] = {
    {"a cube that wraps between columns, rows across y = 0",
     {with_axes({{"((((x*x)*x)-(y*y))%(7))=(1)", 0, 10}}), 100000, 480, 101279, -479}},
    {"a cube's remainder of 0 and a negative one",
     {with_axes({{"((((x*x)*x)-(y*y))%(49))=(0)", 0, 11}, {"((((x*x)*x)+(y*y))%(9))=(-4)", 0, 12}}),
      -300000, 2000, -298721, 1041}},
    {"a product past 2^31, below y = 0",
     {with_axes({{"((x*y)%(32))=(1)", 0, 13}}), 300000, -10000, 301279, -10959}},
    {"a sum of remainders whose common multiple is 880",
     {with_axes({{"((x%(22))+(y%(80)))=(1)", 0, 14}}), -1280, 960, 1279, -959}},
    {"a blur that passes every difference, and one that passes only -2^31",
     {with_axes({{"((((x*x)*x)-(y*y))%(11))=(3)", 3e9f, 9}, {"((x*y)%(5))=(2)", -1, 10}}), 70000,
      480, 71279, -479}},
    {"four points a pixel, the squares of a cube against a blur",
     {with_axes({{"((((x*x)*x)-(y*y))%(91))=(2)", 1, 12}}), 50000, 960, 52559, -959}},
};

TEST(RasterResidues, WholePicturesMatchTheLiteralWalk) {
  // One thread and three by turns: the reference walk is the cost here.
  unsigned threads = 1;
  for (const Named& n : whole) {
    PictureCase c = n.c;
    c.threads = threads;
    threads = 4 - threads;
    PictureStats st;
    EXPECT_EQ(check_picture(c, 30000000, 9, &st), "") << n.why;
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
    {"a hundred points a pixel each way",
     wide({{"((((x*x)*x)-(y*y))%(100))=(1)", 0, 10}, {"((x%(22))+(y%(80)))=(1)", 0, 11}}, 64, 48,
          -3200, 2400, 6400, 4800)},
    {"a thousand points a pixel, products and cubes that wrap",
     wide({{"((x*y)%(32))=(1)", 0, 10}, {"((((x*x)*x)-(y*y))%(49))=(0)", 0, 12}}, 64, 48, -320000,
          240000, 640000, 480000)},
};

TEST(RasterResidues, WideWindowsMatchTheLiteralWalkAtSampledPixels) {
  for (const Wide& n : wides) {
    WideStats st;
    EXPECT_EQ(check_wide(n.c, 20000000, 4, &st), "") << n.why;
    EXPECT_GE(st.pixels, 3u) << n.why;
  }
}

}  // namespace
}  // namespace eq
