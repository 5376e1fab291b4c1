// The readout of a pixel against a literal search: the pixel's points found
// by the literal mapping, every figure tested at every one of them from the
// last figure back, the nearest passing point to the pixel's centre and
// |left - right| there, or the last figure's least |left - right| over all
// of them; for the stock figures at one, ten and a thousand points a pixel.
// The figure named also has the colour the rasteriser gave the pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "../bench/stock_figures.h"
#include "eqn/equation.h"
#include "graphics/pool.h"
#include "graphics/probe.h"
#include "graphics/raster.h"
#include "support/pixel_points.h"
#include "support/ref_probe.h"
#include "support/sanitized.h"

namespace {

using eq::stock::Window;
using eqtest::literal_probe;
using eqtest::Ref;

// The stock figures, compiled, or some of them: without the lattice of
// remainders (colour 3), which at a thousand points a pixel lights every
// pixel, or without both figures of remainders (3 and 14), which far out are
// slow to draw.
struct Stock {
  std::vector<eq::Equation> eqs;
  std::vector<eq::Figure> figs;
  explicit Stock(std::initializer_list<int> left_out = {}) {
    for (const eq::Figure& f : eq::stock::figures) {
      if (std::find(left_out.begin(), left_out.end(), f.color) != left_out.end()) continue;
      figs.push_back(f);
      eqs.emplace_back();
      EXPECT_EQ(eq::compile_equation(f.eqn, f.blur, eqs.back()), eq::Fault::none);
    }
  }
};

// The readout against the literal one and, when s is given, the colour the
// rasteriser gave the pixel.
void expect_same(const eq::Probe& got, const eq::Probe& want, const eq::Screen* s,
                 const std::vector<eq::Figure>& figs, int col, int row) {
  SCOPED_TRACE("pixel " + std::to_string(col) + "," + std::to_string(row));
  ASSERT_EQ(got.points, want.points);
  if (!want.points) return;
  EXPECT_EQ(got.x0, want.x0);
  EXPECT_EQ(got.x1, want.x1);
  EXPECT_EQ(got.y0, want.y0);
  EXPECT_EQ(got.y1, want.y1);
  ASSERT_EQ(got.lit, want.lit);
  EXPECT_EQ(got.diff, want.diff);
  if (want.lit >= 0) {
    EXPECT_EQ(got.px, want.px);
    EXPECT_EQ(got.py, want.py);
  }
  if (!s) return;
  const std::uint8_t colour =
      s->px[static_cast<std::size_t>(row) * eq::Screen::width + static_cast<std::size_t>(col)];
  EXPECT_EQ(colour, want.lit < 0 ? 0 : figs[static_cast<std::size_t>(want.lit)].color & 15);
}

// The pixels to compare: a grid over the screen, its edges included, the
// first pixel of every colour the picture shows, then the pixels around the
// origin's and the last pixel.
std::vector<std::pair<int, int>> samples(const eq::Screen& s, int step_x, int step_y,
                                         std::size_t most) {
  std::vector<std::pair<int, int>> v;
  for (int c = 0; c < eq::Screen::width; c += step_x)
    for (int r = 0; r < eq::Screen::height; r += step_y) v.push_back({c, r});
  v.resize(std::min(v.size(), most));
  bool seen[16] = {};
  for (int r = 0; r < eq::Screen::height; ++r)
    for (int c = 0; c < eq::Screen::width; ++c) {
      const std::uint8_t k =
          s.px[static_cast<std::size_t>(r) * eq::Screen::width + static_cast<std::size_t>(c)];
      if (k != 0 && !seen[k]) {
        seen[k] = true;
        v.push_back({c, r});
      }
    }
  for (int c = 319; c <= 321; ++c)
    for (int r = 239; r <= 241; ++r) v.push_back({c, r});
  v.push_back({eq::Screen::width - 1, eq::Screen::height - 1});
  return v;
}

struct ProbeCase {
  const char* name;
  Window w;
  bool literal;
  int step_x, step_y;
  std::size_t grid;  // grid pixels at most
  bool lattice;      // the lattice of remainders is drawn
};
const ProbeCase probe_cases[] = {
    {"one point a pixel", eq::stock::scaled_window(1), true, 23, 19, 10000, true},
    {"ten points a pixel", eq::stock::scaled_window(10), true, 41, 37, 10000, true},
    {"a thousand points a pixel", eq::stock::scaled_window(1000), false, 213, 239, 2, true},
    {"a thousand points a pixel, no lattice", eq::stock::scaled_window(1000), false, 1, 1, 0,
     false},
    // A point spans one or two pixels, and one direction zoomed alone.
    {"zoomed in", Window{-220, 165, 219, -164}, true, 13, 11, 10000, true},
    {"wide and flat", Window{-2000, 30, 1999, -29}, true, 29, 17, 10000, true},
};

class Probes : public ::testing::TestWithParam<std::size_t> {};

// Each case is a test of its own, so they run side by side. Built with the
// sanitizers, which slow the rasteriser's walk of a thousand points a pixel
// to minutes, that picture is not drawn, and its colours are not compared.
TEST_P(Probes, TheReadoutIsTheLiteralSearchs) {
  const ProbeCase& k = probe_cases[GetParam()];
  SCOPED_TRACE(k.name);
  const Stock st = k.lattice ? Stock() : Stock({3});
  std::vector<Ref> refs;
  for (std::size_t i = 0; i < st.figs.size(); ++i)
    refs.emplace_back(st.figs[i], st.eqs[i], k.literal);
  eq::Screen screen;
  const bool drawn = k.literal || !eqtest::sanitized;
  if (drawn) {
    eq::Pool pool(4);  // a thousand points a pixel is slow to draw on one thread
    eq::draw_figures(eq::Canvas{screen, &pool}, k.w.sx, k.w.sy, k.w.ex, k.w.ey, st.figs, true);
  }
  for (const auto& [col, row] : samples(screen, k.step_x, k.step_y, k.grid)) {
    const eq::Probe got = eq::probe_pixel(k.w.sx, k.w.sy, k.w.ex, k.w.ey, st.eqs, col, row);
    expect_same(got, literal_probe(k.w.sx, k.w.sy, k.w.ex, k.w.ey, refs, col, row),
                drawn ? &screen : nullptr, st.figs, col, row);
  }
}
INSTANTIATE_TEST_SUITE_P(AtOneTenAndAThousandPointsAPixel, Probes,
                         ::testing::Range(std::size_t{0}, std::size(probe_cases)));

// The pixel spans tile each direction as the walk's groups do: in order,
// without gaps, and empty only past the last block.
TEST(Probe, PixelSpansTileTheWindow) {
  struct Case {
    std::uint32_t n;
    int limit;
  };
  const Case cases[] = {{640, 640},        {6400, 640}, {440, 640}, {1, 480},     {7, 480},
                        {2147483647, 640}, {641, 640},  {639, 640}, {100000, 480}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.n);
    const float ratio = static_cast<float>(k.limit) / static_cast<float>(k.n);
    std::uint32_t next = 0;
    for (int p = 0; p < k.limit; ++p) {
      const eq::Span s = eq::pixel_span(k.n, ratio, p);
      const eqtest::OffsetRange want = eqtest::literal_offsets(k.n, ratio, p);
      if (want.lo > want.hi) {
        EXPECT_EQ(s.w0, s.w1) << p;
        continue;
      }
      EXPECT_EQ(s.w0, want.lo) << p;
      EXPECT_EQ(s.w1, want.hi + 1) << p;
      if (ratio <= 1) {
        EXPECT_EQ(s.w0, next) << p;  // no point is left out
      }
      next = s.w1;
    }
  }
}

// Over a window that reaches across the ends of the 32-bit range, a pixel's
// points are searched and bounded in pieces on each side of the seam: (x)=(0)
// comes nearest at x = -2^31, whose |left - right| is -2^31, the least.
TEST(Probe, APixelAcrossTheSeam) {
  struct Case {
    const char* eqn;
    int col;
  };
  const Case cases[] = {{"(x)=(2147483647)", 320}, {"(x)=(2147483647)", 319},
                        {"(x)=(0)", 320},          {"(x)=(0)", 321},
                        {"(x)=(-2147483600)", 0},  {"((x*x)-(y*y))=(7)", 320}};
  // 64 000 points across, 100 a pixel: pixel 320 holds 2147483600 to the
  // seam and on past it; 20 points high, 24 pixels a point.
  const Window w{2147483647 - 32047, 10, -2147483648 + 31952, -9};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.eqn) + " at " + std::to_string(k.col));
    const eq::Figure f{k.eqn, 0, 9};
    std::vector<eq::Equation> eqs(1);
    ASSERT_EQ(eq::compile_equation(f.eqn, f.blur, eqs[0]), eq::Fault::none);
    const eq::Probe got = eq::probe_pixel(w.sx, w.sy, w.ex, w.ey, eqs, k.col, 5);
    const eq::Probe want = literal_probe(w.sx, w.sy, w.ex, w.ey, {Ref(f, eqs[0], true)}, k.col, 5);
    EXPECT_EQ(got.lit, want.lit);
    EXPECT_EQ(got.diff, want.diff);
    EXPECT_EQ(got.x0, want.x0);
    EXPECT_EQ(got.x1, want.x1);
    EXPECT_EQ(got.px, want.px);
  }
}

// Nine million points a pixel: neither a literal search nor the rasteriser
// is quick enough to follow, but every pixel is read without a search of
// every point, the point named lies in the pixel and its figure passes
// there, with the |left - right| it has there.
TEST(Probe, AtMillionsOfPointsAPixelThePointNamedPasses) {
  const Window w = eq::stock::scaled_window(3000);
  const Stock st;
  int searched = 0, lit = 0;
  for (int col = 1; col < eq::Screen::width; col += 53)
    for (int row = 1; row < eq::Screen::height; row += 47) {
      SCOPED_TRACE(std::to_string(col) + "," + std::to_string(row));
      const eq::Probe got = eq::probe_pixel(w.sx, w.sy, w.ex, w.ey, st.eqs, col, row);
      ASSERT_TRUE(got.points);
      EXPECT_EQ(std::int64_t{got.x1} - got.x0, 2999);
      EXPECT_EQ(std::int64_t{got.y0} - got.y1, 2999);
      if (got.cut_short) continue;
      ++searched;
      if (got.lit < 0) continue;
      ++lit;
      const eq::Equation& e = st.eqs[static_cast<std::size_t>(got.lit)];
      EXPECT_TRUE(got.px >= got.x0 && got.px <= got.x1 && got.py <= got.y0 && got.py >= got.y1);
      EXPECT_TRUE(eq::test_point(e, got.px, got.py));
      EXPECT_EQ(got.diff, eq::side_gap(e, got.px, got.py));
    }
  EXPECT_GT(searched, 0);
  EXPECT_GT(lit, 0);
}

}  // namespace
