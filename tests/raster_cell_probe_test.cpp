// The probe of cells of many points: at wide windows, where the figures wrap
// so densely that nearly every cell holds a passing point no bound can
// prove, the probe finds such points in a good share of cells, every point
// it gives passes the literal evaluator, also where the polynomial it solves
// is not the program (a factor of 0 drops its operator), and whole pictures
// there match the literal walk at sampled pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "eqn/equation.h"
#include "graphics/walk_parts.h"
#include "support/picture_check.h"
#include "support/ref_eval.h"
#include "support/sanitized.h"

namespace eq {
namespace {

struct Fig {
  const char* eqn;
  float blur;
};

// A box of side s (or w by h) at a random place of the plane.
Box random_box(std::mt19937_64& g, std::int64_t w, std::int64_t h) {
  Box b;
  b.x0 = static_cast<std::int32_t>(static_cast<std::int64_t>(g() % 4000000000u) - 2000000000);
  b.y0 = static_cast<std::int32_t>(static_cast<std::int64_t>(g() % 4000000000u) - 2000000000);
  b.x1 = static_cast<std::int32_t>(std::min<std::int64_t>(INT32_MAX, b.x0 + w - 1));
  b.y1 = static_cast<std::int32_t>(std::min<std::int64_t>(INT32_MAX, b.y0 + h - 1));
  return b;
}

// Probes n random boxes; every point found must lie in its box and pass the
// literal evaluator. Returns how many boxes the probe lit.
int probe_boxes(const Fig& f, std::int64_t w, std::int64_t h, int n, std::uint64_t seed) {
  Equation e;
  EXPECT_EQ(compile_equation(f.eqn, f.blur, e), Fault::none) << f.eqn;
  std::mt19937_64 g(seed);
  int hits = 0;
  for (int i = 0; i < n; ++i) {
    const Box b = random_box(g, w, h);
    std::int32_t x = 0, y = 0;
    if (!probe_point(e, b, x, y)) continue;
    ++hits;
    EXPECT_TRUE(x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1) << f.eqn;
    Fault fault = Fault::none;
    EXPECT_EQ(ref_evaluateeqn(f.eqn, x, y, f.blur, &fault), 1) << f.eqn << " at " << x << "," << y;
  }
  return hits;
}

TEST(Probe, WrappedConicsOfWideCellsAreLitByPassingPoints) {
  // The stock store's wrapped conics at cells of the two widest windows the
  // view takes, and the least share of 200 cells the probe must light
  // (nearly all of them hold a passing point).
  struct Case {
    Fig f;
    std::int64_t side;
    int least;
  };
  const Case cases[] = {
      {{"((x*x)+(y*y))=(40000)", 200}, 3340000, 60},
      {{"(x*y)=(5000)", 60}, 3340000, 50},
      {{"((x*x)-(y*y))=(3600)", 80}, 3340000, 50},
      {{"((x^2)+((y^2)*2))=(20000)", 150}, 3340000, 40},
      {{"((x*x)+(y*y))=(40000)", 200}, 1 << 20, 10},
      {{"(x*y)=(5000)", 60}, 1 << 20, 10},
  };
  for (const Case& c : cases)
    EXPECT_GE(probe_boxes(c.f, c.side, c.side, 200, 5), c.least) << c.f.eqn;
}

TEST(Probe, GivesOnlyPointsTheLiteralTestPasses) {
  // Where the polynomial of the sides is not the program: a factor of 0
  // drops its operator (y*y*(x-5) is y*y at x = 5, not 0), a quotient or
  // remainder (no polynomial: never probed), and odd forms of many roots;
  // each point the probe gives must still pass.
  const Fig figs[] = {{"((y*y)*(x-5))=(0)", 0},        {"((x*x)*(y-(x*0)))=(1)", 3},
                      {"((y*y)*(x*x))=(0)", 0},        {"(((x*x)*y)+(y*y))=(7)", 40},
                      {"((x%(7))+(y*y))=(3)", 9},      {"((y*y)+(x/(3)))=(1)", 20},
                      {"((y^3)-(x*y))=(12345)", 100},  {"((x-y)*(x-y))=(0)", 0},
                      {"(((y*y)*(y*y))+x)=(65536)", 5}};
  for (const Fig& f : figs) {
    probe_boxes(f, 1, 1 << 20, 100, 9);  // one column: solved along y
    probe_boxes(f, 1 << 20, 1, 100, 9);  // one row: solved along x
    probe_boxes(f, 3340000, 3340000, 100, 9);
  }
  // The column x = 5, where the product drops: the polynomial is 0 at
  // every row, the program y * y, so only the rows of y * y = 0 pass.
  Equation e;
  ASSERT_EQ(compile_equation("((y*y)*(x-5))=(0)", 0, e), Fault::none);
  std::int32_t x = 0, y = 0;
  const Box rows{5, 70000, 5, 130000};
  EXPECT_TRUE(!probe_point(e, rows, x, y) || y == 65536) << y;
}

TEST(Probe, WideWindowsOfDenseWrappedConicsMatchTheLiteralWalk) {
  // Blurs wide enough that every cell holds many passing points yet the
  // bounds prove none: the probe lights most cells, and sampled pixels walked
  // point by point agree. Under the sanitizers the pictures take minutes;
  // the probe's own points are checked there by the tests above.
  if (eqtest::sanitized) GTEST_SKIP() << "whole pictures at these windows: release build only";
  const std::int32_t w = 1070000000, h = 800000000;
  const PictureCase cases[] = {
      {{{"((x*x)+(y*y))=(40000)", 1e8f, 12}, {"(x*y)=(5000)", 1e8f, 11}}, -w, h, w, -h},
      {{{"((x*x)-(y*y))=(3600)", 1e8f, 13}}, -w / 4, h / 4, w / 4, -h / 4},
  };
  for (const PictureCase& base : cases)
    for (unsigned threads : {3u}) {
      PictureCase c = base;
      c.threads = threads;
      PictureStats st;
      EXPECT_EQ(check_picture(c, 1000000, 3, &st), "") << describe(c);
      EXPECT_GE(st.pixels, 4u);
    }
}

}  // namespace
}  // namespace eq
