// See walks.h.
#include "walks.h"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "console/graphics.h"
#include "graphics/pool.h"
#include "platform/script/script.h"
#include "support/ref_raster.h"

namespace eq::stock {

void literal_redraw(Screen& s, const Window& w) {
  clear_screen(s);
  for (const Figure& f : figures)
    ref_main1(s, w.sx, w.sy, w.ex, w.ey, ref_holds(f.eqn, f.blur), f.color);
}

double literal_seconds() {
  // The median of three walks: the machine's speed drifts, and one walk
  // taken alone may fall on a slow or a fast moment.
  static const double secs = [] {
    Screen s;
    double t[3];
    for (double& one : t) {
      const auto t0 = std::chrono::steady_clock::now();
      literal_redraw(s, default_window);
      benchmark::DoNotOptimize(s.px.data());
      one = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    std::sort(std::begin(t), std::end(t));
    return t[1];
  }();
  return secs;
}

double redraw_loop(benchmark::State& state, const Window& w, std::span<const Figure> figs,
                   unsigned threads, const Progress* progress) {
  ScriptPlatform p;
  Ctx c{p};
  Pool pool{threads};
  c.pool = &pool;
  RasterCache raster;
  c.raster = &raster;
  initgraph(c);
  literal_seconds();  // timed before the loop, never inside it
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    draw_figures(Canvas{c.screen, c.pool, c.raster, progress}, w.sx, w.sy, w.ex, w.ey, figs, true);
    benchmark::DoNotOptimize(c.screen.px.data());
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace eq::stock
