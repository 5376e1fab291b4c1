// Figures whose left - right is a polynomial in x, y and atoms (remainders,
// quotients, powers by a variable) over windows whose pixels stand for many
// world points, against the literal walk at sampled pixels: a variable that
// cancels between the sides beside a remainder, one remainder on both sides,
// a quotient beside x, dropped operators that break the form on the axes;
// and random stores of such figures as the fuzzer makes them.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/picture_check.h"

namespace eq {
namespace {

struct Named {
  const char* why;
  PictureCase c;
  std::uint64_t least_pixels = 20;  // checked at most: an empty pixel of many points costs them all
};

// 8192 world columns by 1 world row a pixel, and 8192 by 64.
constexpr std::int32_t sx = -2621440, sy = 240, ex = 2621439, ey = -239;
constexpr std::int32_t tall_sy = 15360, tall_ey = -15359;

const Named cases[] = {
    {"y cancels and x*0 is x: only x = 0 passes",
     {with_axes({{"(y-(x*0))=((x%3)+y)", 0, 11}}), sx, sy, ex, ey}},
    {"the same with many rows a pixel",
     {{{"(y-(x*0))=((x%3)+y)", 0, 11}}, sx, tall_sy, ex, tall_ey},
     5},
    {"the same where only -2^31 passes, at x = 2^31 - 1",
     {{{"(y-(x*0))=((x%3)+y)", -1, 11}}, INT32_MAX - 5242879, sy, INT32_MAX, ey}},
    {"one remainder on both sides: every point passes",
     {{{"((x%7)+y)=(y+(x%7))", 0, 12}}, sx, sy, ex, ey}},
    {"x - x/2 against y", {{{"(x-(x/2))=(y)", 0, 13}}, -240, 2621440, 239, -2621439}},
    {"x*y and y*x differ on the axes alone, where an operator is dropped",
     {{{"((x*y)+(x%2))=((y*x)+(x%2))", 0, 9}}, sx, sy, ex, ey}},
    {"a power by a variable cancels: x%5 is x for x from 0 to 4",
     {with_axes({{"((2^y)+(x%5))=(x+(2^y))", 0, 10}}), sx, sy, ex, ey}},
};

TEST(RasterAtoms, FiguresWithAtomsOverWideWindowsMatchTheLiteralWalk) {
  for (const Named& n : cases) {
    for (unsigned threads : {1u, 3u}) {
      PictureCase c = n.c;
      c.threads = threads;
      PictureStats st;
      EXPECT_EQ(check_picture(c, 3000000, 11, &st), "") << n.why;
      EXPECT_GE(st.pixels, n.least_pixels) << n.why;
    }
  }
}

// Random stores of such figures with random numbers over random windows of
// one to millions of points a pixel, near the origin or anywhere.
TEST(RasterAtoms, RandomStoresWithCancellingAtomsMatchTheLiteralWalk) {
  std::mt19937_64 g(2031);
  auto num = [&](std::uint64_t lo, std::uint64_t hi) {
    return std::to_string(lo + g() % (hi - lo + 1));
  };
  auto var = [&] { return g() % 2 ? std::string("x") : std::string("y"); };
  int sampled = 0;
  for (int i = 0; i < 24; ++i) {
    std::vector<std::string> texts;
    for (std::uint64_t f = 0, nf = 1 + g() % 3; f < nf; ++f) {
      const std::string v = var(), w = v == "x" ? "y" : "x";
      const std::string m = num(2, 300), k = num(0, 9), c = num(0, 4000000000u);
      switch (g() % 5) {
        case 0:
          texts.push_back("((" + w + "*" + k + ")+(" + v + "%" + m + "))=((" + v + "%" + m + ")+(" +
                          c + "))");
          break;
        case 1:
          texts.push_back("(" + w + "-(" + v + "*" + k + "))=((" + v + "%" + m + ")+" + w + ")");
          break;
        case 2:
          texts.push_back("(" + v + "-(" + v + "/" + m + "))=(" + w + "+(" + k + "))");
          break;
        case 3:
          texts.push_back("(((" + v + "/" + m + ")*" + w + ")-" + w + ")=((" + w + "*(" + v + "/" +
                          m + "))-" + v + ")");
          break;
        default:
          texts.push_back("((" + v + "^" + w + ")+(" + v + "*" + v + "))=((" + v + "*" + v + ")+(" +
                          v + "^" + w + "))");
          break;
      }
    }
    PictureCase c;
    for (const std::string& t : texts)
      c.figs.push_back({t, static_cast<float>(g() % 3 == 0 ? g() % 40 : 0),
                        static_cast<std::int16_t>(1 + g() % 15)});
    const std::int64_t w = std::int64_t{1} << (g() % 23), h = std::int64_t{1} << (g() % 23);
    const std::int64_t x0 = g() % 2 ? -w / 2 : static_cast<std::int32_t>(g()) / 2;
    const std::int64_t y0 = g() % 2 ? h / 2 : static_cast<std::int32_t>(g()) / 2;
    c.sx = static_cast<std::int32_t>(x0);
    c.ex = static_cast<std::int32_t>(x0 + w * 640 / 64 - 1);
    c.sy = static_cast<std::int32_t>(y0);
    c.ey = static_cast<std::int32_t>(y0 - h * 480 / 64 + 1);
    c.threads = 1 + static_cast<unsigned>(g() % 4);
    PictureStats st;
    ASSERT_EQ(check_picture(c, 1000000, i, &st), "") << describe(c);
    sampled += !st.whole;
  }
  EXPECT_GT(sampled, 8);
}

}  // namespace
}  // namespace eq
