// main1 against the literal walk over random windows: ratios below, at and
// above 1, in one direction only, anywhere in the 32-bit plane, up to its
// ends and across them, on a screen that already holds a picture. Windows too
// big for the literal walk are checked where the exact mapping decides.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "console/graphics.h"
#include "eqn/equation.h"
#include "graphics/pool.h"
#include "graphics/raster.h"
#include "menu/report.h"
#include "platform/script/script.h"
#include "support/raster_session.h"
#include "support/ref_raster.h"

namespace eq {
namespace {

struct Figure {
  const char* eqn;
  float blur;
};

const Figure figures[] = {
    {"((x+y)%(5))=(0)", 0},
    {"(((x*x)+(y*y))%(97))=(0)", 0},
    {"((x*y)%(7))=(1)", 1},
    {"(x)=(y)", 2},
    {"((x%(4))+(y%(3)))=(0)", 0},
    {"((x+(y*(3)))%(2))=(0)", 0},
    {"(y)=(0)", 0},
    {"(x)=(0)", 0},
    {"((x^(3))%(11))=((y%(11)))", 0.5f},
};

struct Window {
  std::int32_t sx, sy, ex, ey;
};

// Random numbers from the raw engine, so the cases are the same everywhere.
struct Rng {
  std::mt19937_64 g{20261222};
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(g() % n); }
  std::uint32_t between(std::uint32_t lo, std::uint32_t hi) { return lo + below(hi - lo + 1); }
  std::int32_t any() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(g())); }
  // A left (or top) edge: near the origin, anywhere, or near the ends.
  std::int32_t edge() {
    switch (below(3)) {
      case 0:
        return static_cast<std::int32_t>(between(0, 4000)) - 2000;
      case 1:
        return any();
      default:
        return static_cast<std::int32_t>(INT32_MAX - below(5000) + (below(2) ? 1u : 0u));
    }
  }
};

std::int32_t plus(std::int32_t a, std::uint32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + b);
}
std::int32_t minus(std::int32_t a, std::uint32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - b);
}

// A window of w x h points from its top left corner.
Window sized(std::int32_t sx, std::int32_t sy, std::uint32_t w, std::uint32_t h) {
  return {sx, sy, plus(sx, w - 1), minus(sy, h - 1)};
}

enum class Kind { blocks, exact, shrink, tall, wide, ends, across, bad };

Window make_window(Rng& r, Kind k, std::uint32_t& w, std::uint32_t& h) {
  switch (k) {
    case Kind::blocks:
      w = r.between(1, 639);
      h = r.between(1, 479);
      break;
    case Kind::exact: {
      const std::uint32_t ws[] = {640, 320, 160, 3, 7, 11, 13, 440, 1};
      const std::uint32_t hs[] = {480, 240, 120, 7, 9, 330, 1, 31};
      w = ws[r.below(9)];
      h = hs[r.below(8)];
      break;
    }
    case Kind::shrink:
      w = r.between(641, 2600);
      h = r.between(481, 1400);
      break;
    case Kind::tall:  // blocks across, several points per pixel down
      w = r.between(1, 60);
      h = r.between(481, 20000);
      break;
    case Kind::wide:
      w = r.between(641, 20000);
      h = r.between(1, 40);
      break;
    case Kind::ends: {
      w = r.between(1, 1500);
      h = r.between(1, 1000);
      const std::uint32_t which = r.below(3);
      const std::int32_t sx =
          which != 1 ? static_cast<std::int32_t>(INT32_MAX - (w - 1)) : r.edge();
      const std::int32_t sy =
          which != 0 ? static_cast<std::int32_t>(INT32_MIN + (h - 1)) : r.edge();
      return sized(sx, sy, w, h);
    }
    case Kind::across:  // the left edge right of the right edge, or the top below the bottom
      w = r.between(2, 1500);
      h = r.between(2, 1000);
      return sized(minus(INT32_MIN, r.between(1, w - 1)), plus(INT32_MAX, r.between(1, h - 1)), w,
                   h);
    case Kind::bad: {  // one direction of zero or negative size, the other anything
      w = h = 0;
      Window v{r.edge(), r.edge(), r.any(), r.any()};
      // 2^32 - 1 down to 2^31 points, wrapping to 0 or below, or 0 to 2 points less than none.
      const std::uint32_t bad = r.below(2) ? 0u - r.between(0, 2) : (1u << 31) + r.below(1u << 31);
      if (r.below(2))
        v.ex = plus(v.sx, bad - 1);
      else
        v.ey = minus(v.sy, bad - 1);
      return v;
    }
  }
  return sized(r.edge(), r.edge(), w, h);
}

struct RasterDiff : ::testing::Test {
  ScriptPlatform p;
  Ctx c{p};
  Pool pool{5};
  RasterCache raster;  // shared by every window, as a session shares it
  Rng rng;
  void SetUp() override {
    c.pool = &pool;
    c.raster = &raster;
  }

  void check(Kind kind, int windows) {
    for (int i = 0; i < windows; ++i) {
      std::uint32_t w = 0, h = 0;
      const Window v = make_window(rng, kind, w, h);
      for (auto& px : c.screen.px) px = static_cast<std::uint8_t>(rng.below(16) * rng.below(2));
      Screen ref = c.screen;
      const std::uint64_t points = std::uint64_t{w} * h;
      for (int f = 0; f < 2; ++f) {
        const Figure& fig = figures[rng.below(std::size(figures))];
        const auto color = static_cast<std::int16_t>(rng.between(1, 15));
        // Small windows go through the literal evaluator too; big ones use
        // the compiled point test, which is checked against it elsewhere.
        RefHolds holds = ref_holds(fig.eqn, fig.blur);
        Equation e;
        if (points > 40000) {
          ASSERT_EQ(compile_equation(fig.eqn, fig.blur, e), Fault::none);
          holds = [&e](std::int32_t x, std::int32_t y) { return test_point(e, x, y); };
        }
        const RefWindow res = ref_main1(ref, v.sx, v.sy, v.ex, v.ey, holds, color);
        EXPECT_EQ(res == RefWindow::drawn, kind != Kind::bad);
        plot_figure(c, v.sx, v.sy, v.ex, v.ey, fig.eqn, fig.blur, color);
        ASSERT_TRUE(ref.px == c.screen.px)
            << "window " << v.sx << " " << v.sy << " " << v.ex << " " << v.ey << " (" << w << " x "
            << h << "), " << fig.eqn << ", figure " << f;
      }
    }
  }
};

// Each kind of window with how many windows of it are drawn (fewer where a
// window has many points per pixel).
struct KindCase {
  const char* name;
  Kind kind;
  int windows;
};
constexpr KindCase kind_cases[] = {
    {"BlocksInBothDirections", Kind::blocks, 40},
    {"RatiosOfExactlyOneTwoAndRoundedOnes", Kind::exact, 40},
    {"SeveralPointsPerPixel", Kind::shrink, 12},
    {"BlocksAcrossManyPointsDown", Kind::tall, 12},
    {"ManyPointsAcrossBlocksDown", Kind::wide, 12},
    {"WindowsEndingAtTheEndsOfTheRange", Kind::ends, 24},
    {"WindowsAcrossTheEndsOfTheRange", Kind::across, 24},
    {"BadWindowsDrawNothing", Kind::bad, 40},
};

struct RasterDiffKinds : RasterDiff, ::testing::WithParamInterface<KindCase> {};

TEST_P(RasterDiffKinds, MatchesTheReference) {
  check(GetParam().kind, GetParam().windows);
}
INSTANTIATE_TEST_SUITE_P(Windows, RasterDiffKinds, ::testing::ValuesIn(kind_cases),
                         [](const ::testing::TestParamInfo<KindCase>& i) {
                           return std::string(i.param.name);
                         });

// Whether f ends the program (a syntax error does).
template <typename F>
bool ends_program(F&& f) {
  try {
    f();
  } catch (const ProgramEnd&) {
    return true;
  }
  return false;
}

// A session's graphics screen and what its platform recorded.
struct Session : RasterSession {
  Session() : RasterSession(5) {}
};

void expect_same(const Session& a, const Session& b, const std::string& what) {
  EXPECT_TRUE(a.c.screen.px == b.c.screen.px) << what;
  EXPECT_TRUE(a.c.screen.text == b.c.screen.text) << what;
  EXPECT_EQ(a.c.screen.cx, b.c.screen.cx) << what;
  EXPECT_EQ(a.c.screen.cy, b.c.screen.cy) << what;
  EXPECT_EQ(a.c.screen.on, b.c.screen.on) << what;
  EXPECT_EQ(a.p.out, b.p.out) << what;
  EXPECT_EQ(a.p.key_reads, b.p.key_reads) << what;
  EXPECT_EQ(a.p.clock_ms, b.p.clock_ms) << what;
  ASSERT_EQ(a.p.tones.size(), b.p.tones.size()) << what;
  for (std::size_t i = 0; i < a.p.tones.size(); ++i) {
    EXPECT_EQ(a.p.tones[i].start_ms, b.p.tones[i].start_ms) << what;
    EXPECT_EQ(a.p.tones[i].end_ms, b.p.tones[i].end_ms) << what;
    EXPECT_EQ(a.p.tones[i].hz, b.p.tones[i].hz) << what;
  }
}

// Drawing a list of figures in one go against cleardevice and main1 for one
// figure at a time, on a screen that already holds pixels and text: the same
// screen, text, beeps and key reads for every kind of window, bad ones
// included, and the same end where a figure does not compile.
TEST(RasterBatch, DrawingFiguresTogetherEqualsDrawingThemOneByOne) {
  const char* broken[] = {"(x)=y", "(((((((((((x)))))))))))=(0)"};
  const Kind kinds[] = {Kind::blocks, Kind::exact, Kind::shrink, Kind::tall,
                        Kind::wide,   Kind::ends,  Kind::across, Kind::bad};
  Rng rng;
  for (int i = 0; i < 64; ++i) {
    std::uint32_t w = 0, h = 0;
    const Window v = make_window(rng, kinds[i % 8], w, h);
    std::vector<eq::Figure> figs;
    const std::uint32_t n = rng.below(7);
    for (std::uint32_t k = 0; k < n; ++k) {
      const Figure& f = figures[rng.below(std::size(figures))];
      figs.push_back({f.eqn, f.blur, static_cast<std::int16_t>(rng.between(0, 40))});
    }
    if (rng.below(4) == 0)
      figs.insert(figs.begin() + rng.below(n + 1), {broken[rng.below(2)], 0, 15});
    const bool clear = rng.below(2) == 1;

    Session together, alone;
    for (Session* s : {&together, &alone}) {
      Rng same{};  // the same picture and text on both screens
      for (auto& px : s->c.screen.px) px = static_cast<std::uint8_t>(same.below(16));
      print(s->c, "figures\tbelow\n");
      s->p.keys(" ");  // for a syntax error's key wait
    }
    const bool ended_together =
        ends_program([&] { plot_figures(together.c, v.sx, v.sy, v.ex, v.ey, figs, clear); });
    const bool ended_alone = ends_program([&] {
      if (clear) cleardevice(alone.c);
      for (const eq::Figure& f : figs)
        plot_figure(alone.c, v.sx, v.sy, v.ex, v.ey, f.eqn, f.blur, f.color);
    });
    const std::string what = "window " + std::to_string(v.sx) + " " + std::to_string(v.sy) + " " +
                             std::to_string(v.ex) + " " + std::to_string(v.ey) + ", " +
                             std::to_string(figs.size()) + " figures, clear " +
                             std::to_string(clear);
    EXPECT_EQ(ended_together, ended_alone) << what;
    expect_same(together, alone, what);
  }
}

// With one thread, or a pool of any size, the jobs cut the screen
// differently; the picture stays the same.
TEST(RasterBatch, ThePictureDoesNotDependOnTheNumberOfThreads) {
  const Window v{-320, 240, 319, -239};
  std::vector<eq::Figure> figs;
  for (const Figure& f : figures) figs.push_back({f.eqn, f.blur, 9});
  ScriptPlatform p0;
  Ctx c0{p0};
  initgraph(c0);
  plot_figures(c0, v.sx, v.sy, v.ex, v.ey, figs, true);
  for (unsigned threads : {2u, 3u, 6u, 11u, 16u}) {
    ScriptPlatform p;
    Ctx c{p};
    Pool pool{threads};
    c.pool = &pool;
    initgraph(c);
    plot_figures(c, v.sx, v.sy, v.ex, v.ey, figs, true);
    EXPECT_TRUE(c.screen.px == c0.screen.px) << threads << " threads";
  }
}

// Redraws through one cache of compiled figures give what compiling every
// figure afresh gives: the same text with another blur, a text that only a
// byte past its NUL tells apart, a figure that stops compiling, and more
// figures than the cache keeps.
TEST(RasterBatch, CompiledFiguresAreReusedOnlyForTheSameTextAndBlur) {
  static char field_a[201] = "(x*y)=(5000)";
  static char field_b[201] = "(x*y)=(5000)";
  field_b[30] = '7';  // past the NUL: the same figure
  std::vector<std::string> many;
  for (int i = 0; i < 300; ++i) many.push_back("((x+y)%(" + std::to_string(i + 2) + "))=(0)");
  std::vector<std::vector<eq::Figure>> redraws = {
      {{field_a, 0, 11}, {"(y)=((x*2)+(10))", 0, 10}},
      {{field_b, 0, 11}, {"(y)=((x*2)+(10))", 0, 10}},
      {{field_a, 60, 11}, {"(y)=((x*2)+(10))", 3, 10}},
      {{"(y)=((x*2)+(10))", 3, 12}, {field_a, 60, 9}},
      {{"(y)=((x*2)+(10))", 3, 12}, {"(x*y)=y", 0, 9}, {field_a, 0, 4}},
  };
  for (std::size_t i = 0; i < many.size(); i += 50) {
    std::vector<eq::Figure> batch;
    for (std::size_t k = i; k < i + 50; ++k)
      batch.push_back({many[k].c_str(), static_cast<float>(k % 3), static_cast<std::int16_t>(k)});
    redraws.push_back(batch);
  }
  redraws.push_back(redraws[0]);
  // A list longer than the cache keeps beyond it, drawn twice: compiled once,
  // the second redraw from the cache.
  std::vector<eq::Figure> all;
  for (std::size_t k = 0; k < many.size(); ++k)
    all.push_back({many[k].c_str(), static_cast<float>(k % 3), static_cast<std::int16_t>(k)});
  redraws.push_back(all);
  redraws.push_back(all);

  Session cached;
  for (std::size_t r = 0; r < redraws.size(); ++r) {
    ScriptPlatform p;
    Ctx fresh{p};  // no cache: every figure is compiled
    initgraph(fresh);
    cached.p.keys(" ");
    p.keys(" ");
    const bool ended_cached =
        ends_program([&] { plot_figures(cached.c, -320, 240, 319, -239, redraws[r], true); });
    const bool ended_fresh =
        ends_program([&] { plot_figures(fresh, -320, 240, 319, -239, redraws[r], true); });
    EXPECT_EQ(ended_cached, ended_fresh) << "redraw " << r;
    EXPECT_TRUE(cached.c.screen.px == fresh.screen.px) << "redraw " << r;
    if (ended_cached) initgraph(cached.c);  // the syntax error closed graphics
  }
}

// The truncated product of offset and ratio, exact where double precision is
// not: for offsets of 2^29 and more a product can need 55 bits.
std::int32_t exact(std::uint32_t offset, float ratio) {
  return static_cast<std::int32_t>(static_cast<long double>(offset) *
                                   static_cast<long double>(ratio));
}

TEST(RasterMap, OffsetTimesRatioIsExactBeforeTruncation) {
  Rng r;
  for (int i = 0; i < 200000; ++i) {
    const std::uint32_t width = i % 4 == 0 ? r.between(1, 4000) : r.between(1u << 20, INT32_MAX);
    const float ratio =
        (i % 2 ? 640.0f : 480.0f) / static_cast<float>(static_cast<std::int32_t>(width));
    const std::uint32_t offset = i % 3 == 0 ? width : r.below(width);  // tx1 reaches the width
    ASSERT_EQ(map_offset(offset, ratio), exact(offset, ratio)) << offset << " x " << ratio;
  }
  EXPECT_EQ(map_offset(0, 640.0f), 0);
  EXPECT_EQ(map_offset(1, 640.0f), 640);
  EXPECT_EQ(map_offset(INT32_MAX, 1.0f), INT32_MAX);
  EXPECT_EQ(map_offset(UINT32_MAX, 2.0f), INT32_MAX);  // saturates
  EXPECT_EQ(map_offset(3, 1e-45f), 0);                 // subnormal
}

// Products just below a whole number, which double precision rounds up to it:
// offset x m = -1 modulo 2^s, for a ratio of m x 2^-s.
TEST(RasterMap, ProductsThatDoublePrecisionRoundsUpAreTruncatedBelow) {
  Rng r;
  int found = 0;
  for (int i = 0; i < (1 << 20) && found < 20; ++i) {
    const std::uint32_t width = r.between(1u << 30, INT32_MAX);
    const float ratio = 640.0f / static_cast<float>(static_cast<std::int32_t>(width));
    int e = 0;
    const double frac = std::frexp(ratio, &e);  // ratio = frac x 2^e, frac in [0.5, 1)
    const auto m = static_cast<std::uint64_t>(std::ldexp(frac, 24));
    const int s = 24 - e;
    if (m % 2 == 0 || s >= 64) continue;
    std::uint64_t inv = m;  // m^-1 modulo 2^64 by Newton's iteration
    for (int k = 0; k < 5; ++k) inv *= 2 - m * inv;
    const std::uint64_t t = (0 - inv) & ((std::uint64_t{1} << s) - 1);
    if (t >= width) continue;
    const auto offset = static_cast<std::uint32_t>(t);
    if (static_cast<std::int32_t>(double(offset) * double(ratio)) == exact(offset, ratio)) continue;
    ++found;
    EXPECT_EQ(map_offset(offset, ratio), exact(offset, ratio)) << offset << " x " << ratio;
  }
  EXPECT_GT(found, 0) << "no product that double precision rounds up was found";
}

// Windows of up to 2^31 - 1 points across, where every point holds: the last
// column and row lit are those of the last offset, taken exactly.
TEST(RasterHuge, EveryPointHoldingLightsUpToTheLastOffsetsPixel) {
  ScriptPlatform p;
  Ctx c{p};
  Pool pool{5};
  c.pool = &pool;
  RasterCache raster;
  c.raster = &raster;
  Rng r;
  for (int i = 0; i < 24; ++i) {
    const std::uint32_t w = i % 2 ? r.between(1u << 29, INT32_MAX) : r.between(641, 1u << 29);
    const std::uint32_t h = i % 6 == 0 ? r.between(1u << 29, INT32_MAX) : r.between(481, 4000);
    const std::uint32_t hh = i % 4 == 1 ? 1 : h;  // and one row of blocks
    const Window v = sized(r.any(), r.any(), w, hh);
    clear_screen(c.screen);
    plot_figure(c, v.sx, v.sy, v.ex, v.ey, "(0)=(0)", 0, 7);
    auto last = [](std::uint32_t n, float scr) {
      const float ratio = scr / static_cast<float>(static_cast<std::int32_t>(n));
      if (ratio > 1) return static_cast<int>(scr) - 1;
      const auto at = static_cast<std::int64_t>(static_cast<long double>(n - 1) *
                                                static_cast<long double>(ratio));
      return static_cast<int>(std::min<std::int64_t>(at, static_cast<std::int64_t>(scr) - 1));
    };
    const int cx = last(w, 640), cy = last(hh, 480);
    int wrong = 0;
    for (int y = 0; y < Screen::height; ++y)
      for (int x = 0; x < Screen::width; ++x) {
        const bool want = x >= 1 && x <= cx && y >= 1 && y <= cy;
        wrong += want != (c.screen.px[static_cast<std::size_t>(y) * Screen::width + x] != 0);
      }
    EXPECT_EQ(wrong, 0) << w << " x " << hh << ": last column " << cx << ", row " << cy;
  }
}

}  // namespace
}  // namespace eq
