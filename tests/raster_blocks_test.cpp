// The walk by blocks against the literal walk: lists of figures that overlap,
// hide one another and stop at a syntax error in the middle, over windows up
// to a thousand times the default one each way. Small windows are compared
// whole against the literal walk of every figure in order; huge ones at
// sampled pixels, where the reference tests every world point that reaches
// the pixel, for every figure from the last, until one passes.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "console/graphics.h"
#include "eqn/equation.h"
#include "graphics/pool.h"
#include "graphics/raster.h"
#include "menu/report.h"
#include "platform/script/script.h"
#include "support/column_bytes.h"
#include "support/raster_session.h"
#include "support/ref_raster.h"

namespace eq {
namespace {

struct Window {
  std::int32_t sx, sy, ex, ey;
};

// The default window grown k times each way around (cx, cy); the corners wrap.
Window grown(std::int32_t k, std::int32_t cx = 0, std::int32_t cy = 0) {
  auto at = [](std::int32_t c, std::int64_t d) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(c) + static_cast<std::uint32_t>(d));
  };
  return {at(cx, -320LL * k), at(cy, 240LL * k), at(cx, 320LL * k - 1), at(cy, -240LL * k + 1)};
}

// The world offsets [k0, k1) of one direction whose points the literal walk
// paints at screen position p, over n offsets at ratio r: those whose
// position is p, or with a ratio above 1 the one whose block holds p.
struct Span {
  std::uint32_t k0, k1;
};
std::int64_t at(std::uint32_t k, float r) {
  return static_cast<std::int64_t>(static_cast<long double>(k) * static_cast<long double>(r));
}
Span offsets_at(std::uint32_t n, float r, std::int32_t p) {
  // The first offset in [0, n] whose position is above p (n when none is).
  auto first_above = [&](std::int64_t q) {
    std::uint32_t lo = 0, hi = n;
    while (lo < hi) {
      const std::uint32_t mid = lo + (hi - lo) / 2;
      if (at(mid, r) > q)
        hi = mid;
      else
        lo = mid + 1;
    }
    return lo;
  };
  const std::uint32_t k1 = first_above(p);
  if (r > 1) {
    if (k1 == 0) return {0, 0};
    const std::uint32_t k = k1 - 1;
    return at(k + 1, r) > p ? Span{k, k + 1} : Span{0, 0};
  }
  return {first_above(p - 1), k1};
}

// The colour the literal walk leaves at pixel (c, r) of a window for figs,
// over a pixel that held `under`: the last figure with a passing point among
// the pixel's points.
int reference_pixel(const Window& v, const std::vector<Equation>& eqs,
                    const std::vector<std::int16_t>& colors, int c, int r, int under) {
  const std::uint32_t w = static_cast<std::uint32_t>(v.ex) - static_cast<std::uint32_t>(v.sx) + 1;
  const std::uint32_t h = static_cast<std::uint32_t>(v.sy) - static_cast<std::uint32_t>(v.ey) + 1;
  const float rx = 640.0f / static_cast<float>(static_cast<std::int32_t>(w));
  const float ry = 480.0f / static_cast<float>(static_cast<std::int32_t>(h));
  const Span sc = offsets_at(w, rx, c), sr = offsets_at(h, ry, r);
  std::vector<std::uint8_t> col(sr.k1 - sr.k0);
  for (std::size_t f = eqs.size(); f-- > 0;) {
    for (std::uint32_t kx = sc.k0; kx < sc.k1; ++kx) {
      const auto x = static_cast<std::int32_t>(static_cast<std::uint32_t>(v.sx) + kx);
      const auto top = static_cast<std::int32_t>(static_cast<std::uint32_t>(v.sy) - sr.k0);
      if (col.size() <= 64) {
        for (std::uint32_t i = 0; i < col.size(); ++i)
          if (test_point(eqs[f], x, static_cast<std::int32_t>(static_cast<std::uint32_t>(top) - i)))
            return colors[f] & 15;
      } else {
        test_column(eqs[f], x, top, static_cast<std::uint32_t>(col.size()), col.data());
        for (std::uint8_t b : col)
          if (b) return colors[f] & 15;
      }
    }
  }
  return under;
}

struct Store {
  std::vector<eq::Figure> figs;
  const char* name;
};

// Stores of the kinds the walk treats apart, each ending where it stops: a
// later figure with a wide blur hides whole areas of the earlier ones, lines
// cross curves, patterns light most pixels, one store has a figure that
// does not compile in the middle, and one has curves whose bounds over a
// pixel's points hold values no point takes.
const Store stores[] = {
    {{{"(y)=(0)", 0, 15},
      {"(x)=(0)", 0, 15},
      {"((x*x)+(y*y))=(40000)", 200, 12},
      {"(y)=((x*2)+(10))", 0, 10},
      {"((x+y)%(5))=(0)", 0, 3},
      {"(x)=(y)", 2, 9},
      {"(x-(y*3))=(100)", 5000, 4}},
     "LinesCurvesAndABandOverAPattern"},
    {{{"(x*y)=(5000)", 60, 11},
      {"(y)=(x)", 1000000, 2},  // a band that hides most of the window's middle
      {"(((x%(16))^2)+((y%(16))^2))=(0)", 0, 3},
      {"(x+(y*2))=(7)", 3e9f, 6}},  // every point: the last figure hides everything
     "AFigureThatPassesEverywhereHidesTheOthers"},
    {{{"(y)=(0)", 0, 15},
      {"(x-y)=(0)", 40, 5},
      {"(x)=y", 0, 7},  // no brackets on the right side: the list stops here
      {"(x)=(0)", 9, 8}},
     "ASyntaxErrorInTheMiddle"},
    {{{"((x*x)-(y*y))=(3600)", 80, 13},
      {"(x*y)=(5000)", 0, 11},
      {"((x*x)+(y*y))=(4000000)", 0, 12},
      {"((x*x)+((y*y)*2))=(90000000)", 3000, 6}},
     "CurvesWhoseBoundsStayLooseInsideAPixel"},  // squares and products leave gaps between values
    {{{"(((x*x)+(y*y))%(97))=(0)", 0, 14},
      {"((x%(7))*(y%(7)))=(1)", 0, 2},     // the multiples of 7 never pass
      {"((x%(-16))+(y%(12)))=(5)", 0, 5},  // nor those of 16 and 12, nor of both
      {"(((x%(16))^2)+((y%(16))^2))=(0)", 0, 3}},
     "RemaindersWhoseLatticesPassOrNot"},
};

// The figures of s up to the first that does not compile, compiled.
void compile_store(const Store& s, std::vector<Equation>& eqs, std::vector<std::int16_t>& colors) {
  for (const eq::Figure& f : s.figs) {
    Equation e;
    if (compile_equation(f.eqn, f.blur, e) != Fault::none) break;
    eqs.push_back(e);
    colors.push_back(f.color);
  }
}

struct Session : RasterSession {
  Session() : RasterSession(4) {}
};

// Draws figs as the view does, and checks that the list stopped at its
// first figure that does not compile (when there is one) and at no other.
void draw_store(Session& s, const Window& v, std::span<const eq::Figure> figs, bool clear,
                std::size_t compiled) {
  const Drawn d = draw_figures(canvas(s.c), v.sx, v.sy, v.ex, v.ey, figs, clear);
  EXPECT_EQ(d.figures, compiled);
  EXPECT_EQ(d.fault != Fault::none, compiled < figs.size());
  EXPECT_EQ(d.unfit, Unfit::none);
}

// Small windows, where the literal walk of every figure is quick: the whole
// picture, drawn over one that is there already.
TEST(RasterBlocks, SmallWindowsMatchTheLiteralWalkWhole) {
  const Window windows[] = {grown(1),
                            {-1000, 800, 1399, -999},
                            {-50, 40, 49, -39},
                            grown(2, INT32_MAX, INT32_MIN),  // across both ends of the range
                            {-7000, 30, 6999, -29}};
  for (const Store& st : stores)
    for (const Window& v : windows) {
      SCOPED_TRACE(::testing::Message()
                   << st.name << " over " << v.sx << " " << v.sy << " " << v.ex << " " << v.ey);
      Session s;
      std::mt19937 rng(7);
      for (auto& px : s.c.screen.px) px = static_cast<std::uint8_t>(rng() % 16 * (rng() % 2));
      Screen ref = s.c.screen;
      std::vector<Equation> eqs;
      std::vector<std::int16_t> colors;
      compile_store(st, eqs, colors);
      const std::uint64_t points =
          std::uint64_t{static_cast<std::uint32_t>(v.ex) - static_cast<std::uint32_t>(v.sx) + 1} *
          (static_cast<std::uint32_t>(v.sy) - static_cast<std::uint32_t>(v.ey) + 1);
      for (std::size_t i = 0; i < eqs.size(); ++i) {
        // The literal evaluator where it is quick enough; else the compiled
        // point test, which is checked against it elsewhere.
        const Equation& e = eqs[i];
        const RefHolds holds =
            points <= 400000
                ? ref_holds(st.figs[i].eqn, st.figs[i].blur)
                : RefHolds([&e](std::int32_t x, std::int32_t y) { return test_point(e, x, y); });
        ref_main1(ref, v.sx, v.sy, v.ex, v.ey, holds, colors[i]);
      }
      draw_store(s, v, st.figs, false, eqs.size());
      int wrong = 0;
      for (std::size_t i = 0; i < ref.px.size(); ++i) wrong += ref.px[i] != s.c.screen.px[i];
      EXPECT_EQ(wrong, 0);
    }
}

// Periodic figures decided from a table of one period: periods that fill
// one word of residues, a bit more, and up to the largest; pixels of 1 to 17
// points each way, of even and uneven heights, taller and shorter than the
// period, so that a pixel's residues wrap round the period or cover it; and
// a later figure that has lit many of the cells already. Whole pictures
// against the compiled point test (itself checked against the literal
// evaluator elsewhere).
TEST(RasterBlocks, PeriodicFiguresMatchTheLiteralWalkWhole) {
  struct Case {
    std::int32_t period, rest;  // x^2 + y^2 leaves rest
    Window v;
    const char* text = nullptr;  // another periodic figure instead
  };
  const Case cases[] = {
      {97, 0, grown(4)},
      {97, 0, {-1500, 1100, 1700, -1300}},  // 5 or 6 points a pixel each way
      {64, 0, {-1000, 900, 1500, -700}},
      {65, 0, {-1000, 900, 1500, -700}},
      {127, 1, grown(3, 40, -50)},  // 0 only where 127 divides x and y
      {128, 0, {-1300, 1000, 1299, -999}},
      {7, 0, {-350, 4000, 349, -4000}},     // pixels taller than the period
      {16, 0, {-300, 4100, 339, -4100}},    // 17 or 18 rows a pixel
      {12, 0, {20000, 3000, 21279, -959}},  // 2 by 8 points a pixel, away from 0
      // Windows across the end of the range, whose blocks on either side
      // see other residues at the same rows of the screen.
      {0, 0, grown(4, 1000, INT32_MIN), "((x+(y*3))%(7))=(2)"},
      {0, 0, grown(3, INT32_MIN, INT32_MAX), "((y%(12))+(x%(5)))=(3)"},
  };
  for (const Case& k : cases) {
    const Window& v = k.v;
    SCOPED_TRACE(::testing::Message()
                 << (k.text ? k.text : "") << " period " << k.period << " over " << v.sx << " "
                 << v.sy << " " << v.ex << " " << v.ey);
    const std::string periodic = k.text ? std::string(k.text)
                                        : "(((x*x)+(y*y))%(" + std::to_string(k.period) + "))=(" +
                                              std::to_string(k.rest) + ")";
    const std::vector<eq::Figure> figs = {{periodic.c_str(), 0, 14},
                                          {"((x*x)+(y*y))=(250000)", 100000, 4}};
    Session s;
    Screen ref = s.c.screen;
    std::vector<Equation> eqs;
    std::vector<std::int16_t> colors;
    compile_store(Store{figs, "periodic"}, eqs, colors);
    ASSERT_EQ(eqs.size(), figs.size());
    for (std::size_t i = 0; i < eqs.size(); ++i) {
      const Equation& e = eqs[i];
      ref_main1(ref, v.sx, v.sy, v.ex, v.ey,
                RefHolds([&e](std::int32_t x, std::int32_t y) { return test_point(e, x, y); }),
                colors[i]);
    }
    draw_store(s, v, figs, false, eqs.size());
    int wrong = 0, lit = 0;
    for (std::size_t i = 0; i < ref.px.size(); ++i) {
      wrong += ref.px[i] != s.c.screen.px[i];
      lit += ref.px[i] == 14;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(lit, 1000);  // the periodic figure shows, around the disc of the other
  }
}

// Huge windows, at sampled pixels: every pixel where the picture changes
// colour (where bounds are least likely to decide) up to a few dozen, and
// random ones.
TEST(RasterBlocks, HugeWindowsMatchTheLiteralWalkAtSampledPixels) {
  struct Case {
    Window v;
    std::size_t store;
  };
  const Case cases[] = {
      {grown(10), 0},
      {grown(100), 0},
      {grown(1000), 0},
      {grown(37, 123456, -98765), 1},
      {grown(1000, INT32_MAX - 5000, INT32_MIN + 7000), 1},  // across both ends of the range
      {grown(300), 2},
      {grown(20), 3},
      {grown(100, 1000, -2000), 3},
      {{-3000000, 1000, 2999999, -999}, 0},  // many points across, few down
      {grown(10, 50, 70), 4},                // pixels' blocks narrower than the periods
      {grown(16, 5, -3), 4},                 // a pixel's block as wide as the lattice
      {grown(100, -777, 555), 4},
      {grown(1000, 3000000, -5000000), 4},
  };
  for (const Case& k : cases) {
    const Store& st = stores[k.store];
    const Window& v = k.v;
    SCOPED_TRACE(::testing::Message()
                 << st.name << " over " << v.sx << " " << v.sy << " " << v.ex << " " << v.ey);
    Session s;
    std::vector<Equation> eqs;
    std::vector<std::int16_t> colors;
    compile_store(st, eqs, colors);
    draw_store(s, v, st.figs, true, eqs.size());
    // Both pixels of every pair of neighbours that differ, then a sample of
    // them, and random pixels.
    std::vector<std::pair<int, int>> edges, picks;
    for (int r = 1; r + 1 < Screen::height; ++r)
      for (int c = 1; c + 1 < Screen::width; ++c) {
        const std::size_t i = static_cast<std::size_t>(r) * Screen::width + c;
        if (s.c.screen.px[i] != s.c.screen.px[i + 1])
          edges.insert(edges.end(), {{c, r}, {c + 1, r}});
        if (s.c.screen.px[i] != s.c.screen.px[i + Screen::width])
          edges.insert(edges.end(), {{c, r}, {c, r + 1}});
      }
    std::mt19937 rng(11);
    for (std::size_t i = 0; i < 160 && !edges.empty(); ++i)
      picks.push_back(edges[rng() % edges.size()]);
    while (picks.size() < 220)
      picks.push_back({1 + static_cast<int>(rng() % 639), 1 + static_cast<int>(rng() % 479)});
    for (const auto& [c, r] : picks) {
      const int got = s.c.screen.px[static_cast<std::size_t>(r) * Screen::width + c];
      EXPECT_EQ(got, reference_pixel(v, eqs, colors, c, r, 0)) << "pixel " << c << ", " << r;
    }
  }
}

}  // namespace
}  // namespace eq
