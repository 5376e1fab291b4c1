// Figures decided by the sweep of world rows (a polynomial of degree 1 or 2
// in x and higher in y, over a window where it wraps), against the literal
// walk: whole pictures of a few million points, where the rows' quadratics
// have leading coefficients of every parity, where a factor of 0 drops its
// operator along a column or a whole row, where only the difference -2^31
// passes, across the ends of the range, under later figures that cover
// some of its cells, and over windows of many points a pixel at sampled
// pixels; each on one thread and on three that share the rows they sweep.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "eqn/equation.h"
#include "graphics/walk_rows.h"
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

const char* const cubic = "((y*(x*x))+((y*y)*y))";

const std::string c0 = std::string(cubic) + "=(0)";
const std::string c1 = std::string(cubic) + "=(1000100)";
const std::string c2 = std::string(cubic) + "=(15991870)";

const Named cases[] = {
    {"rows of every power of two about y = 0, where x^2 + y^2 = 0 has classes of roots",
     window_case({{c0, 2, 12}}, 64512, 240, 2048, 480)},
    {"the factor x * x is 0 at x = 65536: there y * 0 is y, and y + y^3 = 1000100 at y = 100",
     window_case({{c1, 0, 12}}, 64512, 240, 2048, 480)},
    {"rows far out, two world rows a row group, where every row wraps",
     window_case({{c2, 3, 9}}, -1024, 1000959, 2048, 960)},
    {"rows linear in x: an odd factor has one root a target, an even one a progression",
     window_case({{"(x*((y*y)*y))=(12345)", 2, 11}, {"((x*(y*y))-((y*y)*y))=(77)", 3, 13}}, -1024,
                 240, 2048, 480)},
    {"only the difference -2^31 passes", window_case({{c0, -1, 12}}, -1024, 65776, 2048, 480)},
    {"a window across the ends of the range",
     window_case({{c0, 1, 12}, {c1, 0, 9}}, INT32_MAX - 1023, 240, 2048, 480)},
    {"a later figure covers some of the swept cells",
     window_case({{c0, 3, 12}, {"((x*x)+(y*y))=(40000)", 200, 10}}, 64512, 240, 2048, 480)},
    {"many points a pixel, sampled",
     window_case({{c0, 4, 12}, {c2, 7, 9}}, -20480, 3840, 40960, 7680)},
};

TEST(Rows, SweptFiguresMatchTheLiteralWalk) {
  for (const Named& n : cases) {
    ASSERT_TRUE(some_figure_pays(n.c, rows_pay)) << n.why;
    for (unsigned threads : {1u, 3u}) {
      PictureCase c = n.c;
      c.threads = threads;
      PictureStats st;
      EXPECT_EQ(check_picture(c, budget(), 11, &st), "") << n.why;
      EXPECT_GE(st.pixels, 10u) << n.why;
    }
  }
}

// The shapes the sweep leaves to the other walks: rows of the same degree as
// columns, a blur that passes every difference, a window too narrow for its
// targets, and one where the figure does not wrap.
TEST(Rows, OnlyFiguresWhoseRowsPayAreSwept) {
  struct Case {
    const char* eqn;
    float blur;
    std::int32_t sx, sy;
    std::uint32_t w, h;
    bool swept;
  };
  const Case table[] = {
      {"((y*(x*x))+((y*y)*y))=(0)", 3, 64512, 240, 2048, 480, true},
      {"((x*x)+(y*y))=(40000)", 3, 64512, 240, 2048, 480, false},              // degree 2 both ways
      {"(((x*x)*x)+(y*y))=(40000)", 3, 64512, 240, 2048, 480, false},          // columns are lower
      {"((y*(x*x))+((y*y)*y))=(0)", 3e9f, 64512, 240, 2048, 480, false},       // every difference
      {"((y*(x*x))+((y*y)*y))=(0)", 100, 64512, 240, 2048, 480, false},        // 202 targets a row
      {"((y*(x*x))+((y*y)*y))=(0)", 3, -2048, 240, 4096, 480, false},          // no wrap
      {"((y*(x*x))+((y*y)*y))=((x%3))", 0, 64512, 240, 2048, 480, false},      // an atom
      {"((y*(x*x))+((y*y)*y))=(0)", 3, 64512, 1 << 20, 2048, 1 << 21, false},  // columns cheaper
  };
  for (const Case& k : table) {
    Equation e;
    ASSERT_EQ(compile_equation(k.eqn, k.blur, e), Fault::none) << k.eqn;
    EXPECT_EQ(rows_pay(e, k.sx, k.sy, k.w, k.h), k.swept) << k.eqn << " blur " << k.blur;
  }
}

}  // namespace
}  // namespace eq
