// The interval bounds: what bounding one block costs for each stock figure,
// and a count (not a timing) of how many points of the default window grown
// 1, 10, 100 and 1000 times each way are left to test by two exact rules:
// blocks whose bounds prove that none (or all) of their points pass are not
// tested, and figures walked from the last to the first skip the pixels that
// a later figure has lit. The counts are shares of every point of every
// figure in the pixels counted (all of them up to x10, an even sample above).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "console/graphics.h"
#include "eqn/bounds.h"
#include "eqn/equation.h"
#include "graphics/pool.h"
#include "graphics/raster.h"
#include "platform/script/script.h"
#include "stock_figures.h"

namespace eq {
namespace {

using stock::figures;
constexpr std::size_t nfig = std::size(figures);

std::vector<Equation> compiled() {
  std::vector<Equation> out(nfig);
  for (std::size_t i = 0; i < nfig; ++i) compile_equation(figures[i].eqn, figures[i].blur, out[i]);
  return out;
}

// The world offsets [first[p], first[p + 1]) that position p of one direction
// stands for, in a window of n points mapped by ratio (a ratio of 1 or less:
// every position has at least one point).
std::vector<std::uint32_t> firsts(std::uint32_t n, float ratio, int positions) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(positions) + 1, n);
  out[0] = 0;
  int p = 0;
  for (std::uint32_t w = 0; w < n; ++w) {
    const std::int32_t at = map_offset(w, ratio);
    while (p < at && p < positions) out[static_cast<std::size_t>(++p)] = w;
  }
  return out;
}

struct Mapping {
  stock::Window w;
  std::vector<std::uint32_t> cols, rows;
};

Mapping mapping(const stock::Window& w) {
  const auto nx = static_cast<std::uint32_t>(std::int64_t{w.ex} - w.sx + 1);
  const auto ny = static_cast<std::uint32_t>(std::int64_t{w.sy} - w.ey + 1);
  const float rx = static_cast<float>(Screen::width) / static_cast<float>(nx);
  const float ry = static_cast<float>(Screen::height) / static_cast<float>(ny);
  return Mapping{w, firsts(nx, rx, Screen::width), firsts(ny, ry, Screen::height)};
}

// The world block of pixel (c, r): x grows with the column, y falls with the row.
Box pixel_box(const Mapping& m, int c, int r) {
  const auto cu = static_cast<std::size_t>(c), ru = static_cast<std::size_t>(r);
  return Box{static_cast<std::int32_t>(m.w.sx + static_cast<std::int64_t>(m.cols[cu])),
             static_cast<std::int32_t>(m.w.sx + static_cast<std::int64_t>(m.cols[cu + 1]) - 1),
             static_cast<std::int32_t>(m.w.sy - static_cast<std::int64_t>(m.rows[ru + 1]) + 1),
             static_cast<std::int32_t>(m.w.sy - static_cast<std::int64_t>(m.rows[ru]))};
}

std::uint64_t points(const Box& b) {
  return static_cast<std::uint64_t>(std::int64_t{b.x1} - b.x0 + 1) *
         static_cast<std::uint64_t>(std::int64_t{b.y1} - b.y0 + 1);
}

struct Tally {
  std::uint64_t tested = 0;
  bool lit = false;
};

// The walk of today: column by column from the left, each from the top
// down, until the first passing point.
Tally walk(const Equation& e, const Box& b) {
  Tally t;
  const auto h = static_cast<std::uint32_t>(std::int64_t{b.y1} - b.y0 + 1);
  std::vector<std::uint64_t> bits((h + 63) / 64);
  for (std::int64_t x = b.x0; x <= b.x1; ++x) {
    if (!test_column_bits(e, static_cast<std::int32_t>(x), b.y1, h, bits.data())) {
      t.tested += h;
      continue;
    }
    std::uint32_t i = 0;
    while (((bits[i / 64] >> (i % 64)) & 1) == 0) ++i;
    t.tested += i + 1;
    t.lit = true;
    return t;
  }
  return t;
}

// Bounded first; a block left undecided is cut in two across its longer
// side until it holds at most small points, then walked.
constexpr std::uint64_t small = 256;
Tally bounded(const Equation& e, const Box& b) {
  switch (bound_box(e, b)) {
    case Verdict::none:
      return Tally{};
    case Verdict::all:
      return Tally{0, true};
    case Verdict::some:
      break;
  }
  if (points(b) <= small) return walk(e, b);
  Box lo = b, hi = b;
  if (std::int64_t{b.x1} - b.x0 >= std::int64_t{b.y1} - b.y0) {
    lo.x1 = static_cast<std::int32_t>((std::int64_t{b.x0} + b.x1) >> 1);
    hi.x0 = lo.x1 + 1;
  } else {
    hi.y1 = static_cast<std::int32_t>((std::int64_t{b.y0} + b.y1) >> 1);  // the top half first
    lo.y0 = hi.y1 + 1;
  }
  Tally t = bounded(e, lo);
  if (t.lit) return t;
  const Tally u = bounded(e, hi);
  return Tally{t.tested + u.tested, u.lit};
}

struct Counts {
  std::atomic<std::uint64_t> all{0}, plain{0}, bounds{0}, hidden{0}, both{0};
  std::atomic<std::uint64_t> disagree{0};  // pixels where the two walks light differently
};

// The four counts at one pixel, and its colour as the figures leave it (-1
// when none lights it).
int count_pixel(const std::vector<Equation>& eqs, const Box& b, Counts& c) {
  std::uint64_t plain = 0, bnd = 0, hid = 0, both = 0;
  int top = -1;
  for (std::size_t f = nfig; f-- > 0;) {
    const Tally w = walk(eqs[f], b);
    const Tally bd = bounded(eqs[f], b);
    if (w.lit != bd.lit) ++c.disagree;
    plain += w.tested;
    bnd += bd.tested;
    if (top < 0) {  // no later figure has lit the pixel
      hid += w.tested;
      both += bd.tested;
    }
    if (top < 0 && w.lit) top = static_cast<int>(f);
  }
  c.all += points(b) * nfig;
  c.plain += plain;
  c.bounds += bnd;
  c.hidden += hid;
  c.both += both;
  return top < 0 ? -1 : figures[top].color;
}

double share(const std::atomic<std::uint64_t>& part, const Counts& c) {
  return 100.0 * static_cast<double>(part.load()) / static_cast<double>(c.all.load());
}

// Arguments: the window's growth each way, and the stride of the pixels
// counted (1: all of them). Counters are percentages of every point of every
// figure; picture_ok says that the colours the count found are the ones a
// redraw paints (checked when every pixel is counted).
void BM_points_left(benchmark::State& state) {
  const auto k = static_cast<std::int32_t>(state.range(0));
  const int stride = static_cast<int>(state.range(1));
  const Mapping m = mapping(stock::scaled_window(k));
  const std::vector<Equation> eqs = compiled();
  Pool pool;
  Counts c;
  std::vector<int> colour(static_cast<std::size_t>(Screen::width) * Screen::height, 0);
  for (auto _ : state) {
    const int ncols = (Screen::width - 1 + stride - 1) / stride;
    run_jobs(&pool, static_cast<std::uint32_t>(ncols), [&](std::uint32_t j) {
      const int col = 1 + static_cast<int>(j) * stride;
      for (int row = 1; row < Screen::height; row += stride) {
        const int top = count_pixel(eqs, pixel_box(m, col, row), c);
        colour[static_cast<std::size_t>(row) * Screen::width + static_cast<std::size_t>(col)] =
            top < 0 ? 0 : top;
      }
    });
  }
  state.counters["plain_pct"] = share(c.plain, c);
  state.counters["bounds_pct"] = share(c.bounds, c);
  state.counters["hidden_pct"] = share(c.hidden, c);
  state.counters["both_pct"] = share(c.both, c);
  state.counters["disagree"] = static_cast<double>(c.disagree.load());
  if (stride == 1) {
    ScriptPlatform p;
    Ctx ctx{p};
    RasterCache raster;
    ctx.raster = &raster;
    initgraph(ctx);
    draw_figures(Canvas{ctx.screen, ctx.pool, ctx.raster}, m.w.sx, m.w.sy, m.w.ex, m.w.ey, figures,
                 true);
    bool same = true;
    for (std::size_t i = 0; i < colour.size(); ++i) same = same && ctx.screen.px[i] == colour[i];
    state.counters["picture_ok"] = same ? 1 : 0;
  }
}
BENCHMARK(BM_points_left)
    ->Args({1, 1})
    ->Args({10, 1})
    ->Args({100, 4})
    ->Args({1000, 32})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The cost of bounding one block, for each figure: blocks of 16 x 16
// pixels of the x10 window (160 x 160 points) and the one-pixel blocks of
// the x100 window, spread over the screen. Arguments: the figure, the window.
void BM_bound_block(benchmark::State& state) {
  const auto f = static_cast<std::size_t>(state.range(0));
  const bool pixel = state.range(1) == 100;
  const Mapping m = mapping(stock::scaled_window(static_cast<std::int32_t>(state.range(1))));
  Equation e;
  compile_equation(figures[f].eqn, figures[f].blur, e);
  std::vector<Box> blocks;
  const int step = pixel ? 7 : 16;
  for (int c = 1; c + 16 < Screen::width; c += step)
    for (int r = 1; r + 16 < Screen::height; r += step) {
      Box b = pixel_box(m, c, r);
      if (!pixel) {
        const Box far = pixel_box(m, c + 15, r + 15);
        b.x1 = far.x1;
        b.y0 = far.y0;
      }
      blocks.push_back(b);
    }
  for (auto _ : state)
    for (const Box& b : blocks) benchmark::DoNotOptimize(bound_box(e, b));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * blocks.size()));
  state.SetLabel(figures[f].eqn);
}
void every_figure(benchmark::internal::Benchmark* b) {
  for (long f = 0; f < static_cast<long>(nfig); ++f) {
    b->Args({f, 10});
    b->Args({f, 100});
  }
}
BENCHMARK(BM_bound_block)->Apply(every_figure)->Unit(benchmark::kNanosecond);

// Figures whose intermediates wrap over a pixel's block: the points left to
// test (a count, as BM_points_left) of one figure over a window, every
// stride-th pixel each way. Arguments: the case and the stride.
struct WrapCase {
  const char* eqn;
  float blur;
  stock::Window w;
};
constexpr WrapCase wrap_cases[] = {
    {"((y-x)*(y-x))=(0)", 0, {-300000, 225000, 300000, -225000}},
    {"((y-x)*(y-x))=(0)", 0, {-1000000, 750000, 1000000, -750000}},
    {"((x*x)+(y*y))=(40000)", 200, {-20000000, 15000000, 20000000, -15000000}},
    {"((x*x)-(y*y))=(3600)", 0, {-1073741823, 1073741823, 1073741823, -1073741823}},
    {"(((x*x)*x)-((y*y)*7))=(12345)", 0, {-32000, 24000, 32000, -24000}},
    {"(((x+1)*(x+1))-(x*x))=((y*2)+1)", 0, {-3200000, 2400000, 3200000, -2400000}},
};

void BM_points_left_wrapped(benchmark::State& state) {
  const WrapCase& k = wrap_cases[state.range(0)];
  const int stride = static_cast<int>(state.range(1));
  const Mapping m = mapping(k.w);
  Equation e;
  compile_equation(k.eqn, k.blur, e);
  Pool pool;
  std::atomic<std::uint64_t> all{0}, left{0}, lit{0};
  for (auto _ : state) {
    const int ncols = (Screen::width - 1 + stride - 1) / stride;
    run_jobs(&pool, static_cast<std::uint32_t>(ncols), [&](std::uint32_t j) {
      const int col = 1 + static_cast<int>(j) * stride;
      for (int row = 1; row < Screen::height; row += stride) {
        const Box b = pixel_box(m, col, row);
        const Tally t = bounded(e, b);
        all += points(b);
        left += t.tested;
        lit += t.lit;
      }
    });
  }
  state.counters["left_per_pixel"] =
      static_cast<double>(left.load()) /
      static_cast<double>(((Screen::width - 1 + stride - 1) / stride) *
                          ((Screen::height - 1 + stride - 1) / stride));
  state.counters["lit"] = static_cast<double>(lit.load());
  state.SetLabel(k.eqn);
}
void wrapped(benchmark::internal::Benchmark* b) {
  for (long c = 0; c < static_cast<long>(std::size(wrap_cases)); ++c) b->Args({c, c >= 2 ? 32 : 8});
}
BENCHMARK(BM_points_left_wrapped)
    ->Apply(wrapped)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace eq
