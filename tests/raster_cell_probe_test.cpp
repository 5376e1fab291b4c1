// The probe of cells of many points: at wide windows, where the figures wrap
// so densely that nearly every cell holds a passing point no bound can
// prove, the probe finds such points in a good share of cells, every point
// it gives passes the literal evaluator, also where the polynomial it solves
// is not the program (a factor of 0 drops its operator), and whole pictures
// there match the literal walk at sampled pixels. The sweep of a run's wide
// columns lights cells only at points that pass and lie in them.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "eqn/equation.h"
#include "graphics/mapping.h"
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
      // The stock blurs, where the sweep of wide column groups by roots
      // lights nearly every cell: a square 2^31 - 1 each way, and about the
      // widest window the view takes.
      {{{"((x*x)-(y*y))=(3600)", 80, 13}},
       -(1 << 30),
       (1 << 30) - 1,
       (1 << 30) - 2,
       -(1 << 30) + 1},
      {{{"((x^2)+((y^2)*2))=(20000)", 150, 6}, {"((x*x)+(y*y))=(40000)", 200, 12}}, -w, h, w, -h},
      // x * y, swept column by column, at the widest window and at cells
      // of 62,500 points a side; conics of an x * y term at a thousand
      // times the default window, decided column by column from the roots
      // of quadratics of either parity.
      {{{"(x*y)=(5000)", 60, 11}}, -w, h, w, -h},
      {{{"(x*y)=(5000)", 60, 11}}, -20000000, 15000000, 20000000, -15000000},
      {{{"(((6*(x*x))-(2*(y*y)))-(3*(x*y)))=(107641)", 186, 1},
        {"(((9*(x*x))+(9*(y*y)))+(2*(x*y)))=(3133147)", 51, 3}},
       -320000,
       240000,
       319999,
       -239999},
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

// The groups of a window of the whole screen, as the rasteriser makes them,
// and a run of eight column groups from g0 over every row group.
struct Window {
  std::int32_t sx, sy;
  std::uint32_t w, h;  // world columns and rows
  Groups cols, rows;
  Window(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height)
      : sx(x), sy(y), w(width), h(height) {
    map_axis(nullptr, w, static_cast<float>(Screen::width) / static_cast<float>(w), Screen::width,
             cols);
    map_axis(nullptr, h, static_cast<float>(Screen::height) / static_cast<float>(h), Screen::height,
             rows);
  }
  Grid grid() const {
    return Grid{sx,    sy,    static_cast<float>(Screen::height) / static_cast<float>(h),
                &cols, &rows, nullptr,
                0};
  }
};

// Sweeps the run of column groups [g0, g0 + 8) of window v for f; every
// point told must pass the literal evaluator and lie in its cell, and the
// cells lit are exactly those told. Returns the share of cells lit.
double sweep_run(const Fig& f, const Window& v, std::size_t g0) {
  Equation e;
  EXPECT_EQ(compile_equation(f.eqn, f.blur, e), Fault::none) << f.eqn;
  const Grid grid = v.grid();
  RunLit done{};
  done[1].set(5);  // lit by a later figure: left as it is, not told
  std::vector<Swept> told;
  const std::size_t g1 = std::min(g0 + run_groups, v.cols.n), j1 = v.rows.n;
  sweep_columns(grid, e, g0, g1, 0, j1, done, &told);
  RunLit want{};
  want[1].set(5);
  for (const Swept& s : told) {
    const Group& c = v.cols[s.g];
    const Group& r = v.rows[s.j];
    // The world column and row offsets of the point, from the window's corner.
    const std::uint32_t dx = static_cast<std::uint32_t>(s.x) - static_cast<std::uint32_t>(v.sx);
    const std::uint32_t dy = static_cast<std::uint32_t>(v.sy) - static_cast<std::uint32_t>(s.y);
    EXPECT_TRUE(s.g >= g0 && s.g < g1 && dx >= c.w0 && dx < c.w1 && dy >= r.w0 && dy < r.w1)
        << f.eqn << " at " << s.x << "," << s.y << " told in cell " << s.g << "," << s.j;
    Fault fault = Fault::none;
    EXPECT_EQ(ref_evaluateeqn(f.eqn, s.x, s.y, f.blur, &fault), 1)
        << f.eqn << " at " << s.x << "," << s.y;
    EXPECT_FALSE(want[s.g - g0].test(s.j)) << "cell told twice";
    want[s.g - g0].set(s.j);
  }
  for (std::size_t g = 0; g < run_groups; ++g) EXPECT_EQ(done[g].bits, want[g].bits) << g;
  return static_cast<double>(told.size()) / static_cast<double>((g1 - g0) * j1);
}

TEST(Probe, TheSweepOfWideColumnsLightsCellsAtPassingPointsOfThem) {
  // The stock store's wrapped figures at the two widest windows the view
  // takes and a square of 2^31 off the origin, runs at the left edge, in
  // the middle and at the right, with the least share of cells the sweep
  // must light; also forms where the polynomial is not the program (a
  // factor of 0 drops its operator), a cubic and one of x * y alone, whose
  // points must still pass wherever it lights a cell.
  struct Case {
    Fig f;
    std::int32_t sx, sy;
    std::uint32_t w, h;
    double least;
  };
  const std::uint32_t wide = 2140000000u, high = 1600000000u;
  const Case cases[] = {
      {{"((x^2)+((y^2)*2))=(20000)", 150}, -1070000000, 800000000, wide, high, 0.9},
      {{"((x*x)-(y*y))=(3600)", 80}, -1070000000, 800000000, wide, high, 0.9},
      {{"((x*x)+(y*y))=(40000)", 200}, -1070000000, 800000000, wide, high, 0.9},
      {{"((x*x)-(y*y))=(3600)", 80}, -1073741824, 2147483647, 2147483647u, 2147483647u, 0.9},
      {{"((x^2)+((y^2)*2))=(20000)", 150}, -20000000, 15000000, 40000000, 30000000, 0.3},
      {{"((x*x)-(y*y))=(3600)", 80}, -20000000, 15000000, 40000000, 30000000, 0.3},
      // Forms of degree 1 in y, swept column by column: x * y, its column's
      // factor even (x (3 - x)), a factor of 2^16 x (many roots a target),
      // and a square of x beside it.
      {{"(x*y)=(5000)", 60}, -1070000000, 800000000, wide, high, 0.7},
      {{"(x*y)=(5000)", 60}, -20000000, 15000000, 40000000, 30000000, 0.7},
      {{"((x*y)+(x*x))=(777)", 40}, -20000000, 15000000, 40000000, 30000000, 0.7},
      {{"(((3*x)*y)-(y*(x*x)))=(12)", 20}, -20000000, 15000000, 40000000, 30000000, 0.5},
      {{"(y*(x*65536))=(0)", 0}, -1070000000, 800000000, wide, high, 0},
      {{"((y*y)*(x-5))=(0)", 0}, -1070000000, 800000000, wide, high, 0},
      {{"((x*x)*(y-(x*0)))=(1)", 3}, -1070000000, 800000000, wide, high, 0},
      {{"(((x*x)*y)+(y*y))=(7)", 40}, -1070000000, 800000000, wide, high, 0},
      {{"((y*(x*x))+((y*y)*y))=(15991870)", 125}, -1070000000, 800000000, wide, high, 0},
      {{"(((4*(x*x))-(9*(y*y)))+(1*(x*y)))=(407524)", 169},
       -20000000,
       15000000,
       40000000,
       30000000,
       0},
  };
  for (const Case& c : cases) {
    const Window v(c.sx, c.sy, c.w, c.h);
    for (const std::size_t g0 : {std::size_t{0}, std::size_t{316}, v.cols.n - run_groups}) {
      SCOPED_TRACE(std::string(c.f.eqn) + " from column group " + std::to_string(g0));
      EXPECT_GE(sweep_run(c.f, v, g0), c.least);
    }
  }
}

}  // namespace
}  // namespace eq
