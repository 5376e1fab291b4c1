// Figures drawn on a sheet of any size against the literal walk on a screen
// of that size: every pixel where the window has few enough points, else
// sampled pixels, each decided from all of its own world points. The sizes
// cut the sheet into tiles every way (one pixel, one row or column, a pixel
// past a screen, many screens across or down), and the windows give points
// of one pixel, of many pixels each, and many points a pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "graphics/pool.h"
#include "graphics/raster.h"
#include "graphics/sheet.h"
#include "support/ref_raster.h"
#include "support/window_axis.h"

namespace eq {
namespace {

// The redraw's axes, then one figure of each kind the walk treats apart:
// blocks of a blurred conic, an explicit line, a mirrored explicit curve, a
// periodic pattern and a thin hyperbola, overlapping in places.
const std::vector<Figure> figs = {
    {"(y)=(0)", 0, 15},          {"(x)=(0)", 0, 15},         {"((x*x)+(y*y))=(40000)", 200, 12},
    {"(y)=((x*2)+(10))", 0, 10}, {"(x)=((y*y)/(60))", 2, 9}, {"(((x*x)+(y*y))%(97))=(0)", 0, 14},
    {"(x*y)=(5000)", 60, 11},
};

struct Cam {
  const char* name;
  std::int32_t sx, sy, ex, ey;
};
const Cam cams[] = {
    {"default", -320, 240, 319, -239},
    {"x10", -3200, 2400, 3199, -2399},
    {"strip", -100000, 50, 99999, -49},
    {"small", -20, 15, 19, -14},  // each point many pixels wide on most sheets
};

struct Size {
  int w, h;
};
const Size sizes[] = {{1, 1},      {1, 480},   {640, 1},   {641, 481},
                      {1000, 700}, {8192, 16}, {16, 8192}, {4000, 3000}};

// A window of at most this many points times figures is drawn whole by the
// reference; a larger one is checked at sampled pixels.
constexpr std::uint64_t whole_points = 4'000'000;
constexpr int samples = 1500;

std::string where(const Size& z, const Cam& c, int x, int y, int got, int want) {
  return std::to_string(z.w) + "x" + std::to_string(z.h) + " " + c.name + ": pixel (" +
         std::to_string(x) + "," + std::to_string(y) + ") is " + std::to_string(got) +
         ", the literal walk gives " + std::to_string(want);
}

// The first pixel of the sheet that is not the literal walk's, or "".
std::string check(const Sheet& got, const Size& z, const Cam& c, std::uint64_t seed) {
  const auto w = static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.ex) -
                                            static_cast<std::uint32_t>(c.sx)) +
                 1;
  const auto h = static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.sy) -
                                            static_cast<std::uint32_t>(c.ey)) +
                 1;
  std::vector<RefHolds> holds;
  for (const Figure& f : figs) holds.push_back(ref_holds(f.eqn, f.blur));
  if (w * h * figs.size() <= whole_points) {
    std::vector<std::uint8_t> want(got.px.size(), 0);
    for (std::size_t i = 0; i < figs.size(); ++i)
      ref_main1(want.data(), z.w, z.h, c.sx, c.sy, c.ex, c.ey, holds[i], figs[i].color);
    for (int y = 0; y < z.h; ++y)
      for (int x = 0; x < z.w; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(z.w) +
                              static_cast<std::size_t>(x);
        if (got.px[i] != want[i]) return where(z, c, x, y, got.px[i], want[i]);
      }
    return "";
  }
  const WindowAxis ax{w, static_cast<float>(z.w) / static_cast<float>(w)};
  const WindowAxis ay{h, static_cast<float>(z.h) / static_cast<float>(h)};
  std::vector<std::pair<int, int>> lit,
      sample = {{0, 0}, {z.w - 1, z.h - 1}, {z.w - 1, 0}, {0, z.h - 1}, {z.w / 2, z.h / 2}};
  for (int y = 0; y < z.h; ++y)
    for (int x = 0; x < z.w; ++x)
      if (got.px[static_cast<std::size_t>(y) * static_cast<std::size_t>(z.w) +
                 static_cast<std::size_t>(x)] != 0)
        lit.emplace_back(x, y);
  std::mt19937_64 g(seed);
  while (sample.size() < samples) {
    if (!lit.empty() && g() % 2 == 0)
      sample.push_back(lit[g() % lit.size()]);
    else
      sample.emplace_back(static_cast<int>(g() % static_cast<std::uint64_t>(z.w)),
                          static_cast<int>(g() % static_cast<std::uint64_t>(z.h)));
  }
  for (const auto& [x, y] : sample) {
    int want = 0;
    if (x > 0 && y > 0) {  // column 0 and row 0 are never plotted
      const auto [k0, k1] = ax.lighting(x);
      const auto [l0, l1] = ay.lighting(y);
      for (std::size_t f = figs.size(); f-- > 0 && want == 0;)
        for (std::uint64_t k = k0; k < k1 && want == 0; ++k)
          for (std::uint64_t l = l0; l < l1 && want == 0; ++l)
            if (holds[f](static_cast<std::int32_t>(static_cast<std::uint32_t>(c.sx) +
                                                   static_cast<std::uint32_t>(k)),
                         static_cast<std::int32_t>(static_cast<std::uint32_t>(c.sy) -
                                                   static_cast<std::uint32_t>(l))))
              want = figs[f].color & 15;
    }
    const int have = got.px[static_cast<std::size_t>(y) * static_cast<std::size_t>(z.w) +
                            static_cast<std::size_t>(x)];
    if (have != want) return where(z, c, x, y, have, want);
  }
  return "";
}

TEST(Sheet, EverySizeAndWindowIsTheLiteralWalk) {
  Pool one(1), three(3);
  std::uint64_t seed = 1;
  for (const Size& z : sizes)
    for (const Cam& c : cams) {
      Sheet s = make_sheet(z.w, z.h);
      Pool& pool = (seed % 2 == 0) ? three : one;
      const Drawn d = draw_sheet(s, &pool, c.sx, c.sy, c.ex, c.ey, figs);
      ASSERT_EQ(d.figures, figs.size());
      EXPECT_EQ(check(s, z, c, seed++), "");
    }
}

// At the screen's own size the sheet holds the menu's screen, over the
// same walk through every window kind.
TEST(Sheet, AtTheScreensSizeIsTheScreen) {
  Pool pool(2);
  for (const Cam& c : cams) {
    Sheet s = make_sheet(Screen::width, Screen::height);
    draw_sheet(s, &pool, c.sx, c.sy, c.ex, c.ey, figs);
    Screen screen;
    screen.px.fill(7);
    draw_figures(Canvas{screen, &pool}, c.sx, c.sy, c.ex, c.ey, figs, true);
    EXPECT_TRUE(std::equal(s.px.begin(), s.px.end(), screen.px.begin())) << c.name;
  }
}

// What stops a list stops it on a sheet too: a window that cannot be drawn
// draws nothing, and the figures before one that does not compile are drawn.
TEST(Sheet, StopsAsTheScreenDoes) {
  const std::vector<Figure> bad = {{"(y)=(x)", 0, 4}, {"y=x", 0, 5}, {"(x)=(3)", 0, 6}};
  struct Case {
    std::int32_t sx, sy, ex, ey;
    std::size_t figures;
    Fault fault;
    Unfit unfit;
  } cases[] = {
      {-50, 40, 49, -39, 1, Fault::no_brackets, Unfit::none},
      {10, 40, 9, -39, 0, Fault::none, Unfit::distorted},   // no columns
      {10, 40, 100, 41, 0, Fault::none, Unfit::distorted},  // no rows (wraps to 0)
      {10, 40, 5, -39, 0, Fault::none, Unfit::inverted},
  };
  for (const Case& c : cases) {
    Sheet s = make_sheet(900, 50);
    s.px.assign(s.px.size(), 3);
    const Drawn d = draw_sheet(s, nullptr, c.sx, c.sy, c.ex, c.ey, bad);
    EXPECT_EQ(d.figures, c.figures);
    EXPECT_EQ(d.fault, c.fault);
    EXPECT_EQ(d.unfit, c.unfit);
    std::size_t lit = 0;
    for (const std::uint8_t p : s.px) {
      EXPECT_TRUE(p == 0 || p == 4);
      lit += p == 4;
    }
    EXPECT_EQ(lit > 0, c.figures == 1);
  }
}

}  // namespace
}  // namespace eq
