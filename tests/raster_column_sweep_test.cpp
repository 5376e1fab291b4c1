// Figures decided by the sweep of world columns (of degree 1 or 2 in y, their
// atoms reading x alone, or polynomials of a higher degree in x), against
// the literal walk: whole pictures of a few million points where a quotient
// or a remainder of x is a number along each column, where a factor of 0
// drops its operator along a row, where only the difference -2^31 passes,
// across the ends of the range, and over windows of many points a pixel at
// sampled pixels; on one thread and on three.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "eqn/equation.h"
#include "graphics/walk_parts.h"
#include "support/picture_check.h"
#include "support/sanitized.h"

namespace eq {
namespace {

std::uint64_t budget() {
  return eqtest::sanitized ? 1u << 20 : 1u << 23;
}

struct Named {
  const char* why;
  PictureCase c;
};

const Named cases[] = {
    // Rows about y = 65536 * 30, whose square is 0 modulo 2^32 (and those
    // near it small): there x^3 / 481 = 2079002 at x = 1000, and x^3 =
    // 1000000 at x = 100, pass.
    {"a quotient of a cube of x less a square of y",
     window_case({{"((((x*x)*x)/(481))-(y*y))=(2079002)", 3, 12}}, 1000, 1967047, 640, 2048)},
    {"a remainder of x times a square of y, and a cube of x",
     window_case({{"(((x%(7))*(y*y))+((x*x)*x))=(1000000)", 2, 11}}, -320, 1967047, 640, 2048)},
    {"a polynomial of degree 3 in x and 2 in y, odd and even squares down the columns",
     window_case(
         {{"((x*(y*y))+(3*((x*x)*x)))=(99)", 1, 13}, {"(((x*x)*(y*y))-((x*x)*x))=(0)", 2, 9}}, 4000,
         1024, 640, 2048)},
    {"the factor y + 5 is 0 at y = -5: there y * 0 is y, and 4099 x^3 + 5 = 4099000005 at x = 100",
     window_case({{"((((x*x)*x)*4099)-(y*(y+5)))=(4099000005)", 0, 12}}, 0, 507, 1280, 1024)},
    {"only the difference -2^31 passes",
     window_case({{"((((x*x)*x)/(3))-(y*y))=(0)", -1, 12}}, 70000, 2001023, 640, 2048)},
    {"a window across the ends of the range",
     window_case({{"((((x*x)*x)/(481))-(y*y))=(6280)", 2, 12}}, 1000, INT32_MIN + 1023, 640, 2048)},
    {"many points a pixel, sampled", window_case({{"((((x*x)*x)/(481))-(y*y))=(6280)", 20, 12},
                                                  {"((x*(y*y))+(3*((x*x)*x)))=(99)", 9, 9}},
                                                 -64000, 48000, 128000, 96000)},
};

TEST(ColumnSweep, SweptFiguresMatchTheLiteralWalk) {
  for (const Named& n : cases) {
    ASSERT_TRUE(some_figure_pays(n.c, columns_pay)) << n.why;
    for (unsigned threads : {1u, 3u}) {
      PictureCase c = n.c;
      c.threads = threads;
      PictureStats st;
      EXPECT_EQ(check_picture(c, budget(), 13, &st), "") << n.why;
      EXPECT_GE(st.pixels, 10u) << n.why;
    }
  }
}

TEST(ColumnSweep, OnlyFiguresWhoseColumnsPayAreSwept) {
  struct Case {
    const char* eqn;
    float blur;
    std::int32_t sx, sy;
    std::uint32_t w, h;
    bool swept;
  };
  const Case table[] = {
      {"((((x*x)*x)/(481))-(y*y))=(6280)", 3, 1000, 2001023, 640, 2048, true},
      {"((((x*x)*x)/(481))-(y*y))=(6280)", 3, 0, 10, 64, 20, false},                 // no wrap
      {"((((x*x)*x)/(481))-(y*y))=(6280)", 100, 1000, 2001023, 640, 2048, false},    // 202 targets
      {"((((x*x)*x)/(481))-(y*y))=(6280)", 3e9f, 1000, 2001023, 640, 2048, false},   // every one
      {"((((x*x)*x)/(481))-((y*y)*y))=(6280)", 3, 1000, 2001023, 640, 2048, false},  // cubic in y
      {"(((x*x)+(y*y))%(97))=(0)", 3, 1000, 2001023, 640, 2048, false},  // an atom that reads y
      {"((x*x)+(y*y))=(40000)", 3, 1000, 2001023, 640, 2048, false},     // a conic: the blocks'
      {"((x*(y*y))+(3*((x*x)*x)))=(99)", 1, 4000, 1024, 1 << 21, 2048, false},  // rows cheaper
  };
  for (const Case& k : table) {
    Equation e;
    ASSERT_EQ(compile_equation(k.eqn, k.blur, e), Fault::none) << k.eqn;
    EXPECT_EQ(columns_pay(e, k.sx, k.sy, k.w, k.h), k.swept) << k.eqn << " blur " << k.blur;
  }
}

}  // namespace
}  // namespace eq
