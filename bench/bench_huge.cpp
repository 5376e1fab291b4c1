// Redraws of windows far larger than the screen, and of many figures, against
// the literal walk of the default window (the stock figures, the literal
// evaluator, one core), measured in the same run: BM_literal is that walk,
// and x_literal says how many times faster than it a redraw is (below 1:
// slower). Arguments: the window's growth each way around its centre (1 is
// the default window, one point a pixel) and the threads the pool runs; the
// figure counts; and eqtool render of the default window and of the one ten
// times larger each way as a whole process against eqtool --version, which
// is only the process's start (per_literal: its time over the literal walk's).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <span>
#include <string>
#include <vector>

#include "console/graphics.h"
#include "graphics/pool.h"
#include "graphics/raster.h"
#include "os/threads.h"
#include "platform/script/script.h"
#include "stock_figures.h"
#include "support/ref_raster.h"
#include "support/run_program.h"
#include "support/store_files.h"
#include "walks.h"

namespace eq {
namespace {

using stock::figures;

// The literal walk itself, timed afresh each time.
void BM_literal(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    stock::literal_redraw(s, stock::default_window);
    benchmark::DoNotOptimize(s.px.data());
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
}
BENCHMARK(BM_literal)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void set_ratio(benchmark::State& state) {
  state.counters["x_literal"] =
      benchmark::Counter(stock::literal_seconds() * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

void BM_window(benchmark::State& state) {
  stock::redraw_loop(state, stock::scaled_window(static_cast<std::int32_t>(state.range(0))),
                     figures, static_cast<unsigned>(state.range(1)));
  set_ratio(state);
}

// The threads of "all threads": the CPUs this process may use, as eqplot's
// own pool has.
long all_threads() {
  return static_cast<long>(usable_cpus());
}

void window_cases(benchmark::internal::Benchmark* b) {
  for (long k : {1L, 10L, 100L, 1000L})
    for (long t : {all_threads(), 1L}) b->Args({k, t});
}
BENCHMARK(BM_window)->Apply(window_cases)->UseRealTime()->Unit(benchmark::kMillisecond);

// n figures of the kinds of the stock ones, each with its own numbers and
// a blur that keeps it about a pixel wide, so that every one of them shows
// where the later ones leave room: circles, lines, hyperbolas, patterns of
// remainders by large divisors about centres of their own, and cubics.
struct ManyFigure {
  std::string text;
  float blur;
};
std::vector<ManyFigure> many_figures(int n) {
  std::vector<ManyFigure> out;
  for (int i = 0; i < n; ++i) {
    const int k = i / 6;  // the figure's number among those of its kind
    switch (i % 6) {
      case 0: {
        const int r = 3 * k + 5;
        out.push_back({"((x*x)+(y*y))=(" + std::to_string(r * r) + ")", static_cast<float>(r)});
        break;
      }
      case 1: {  // y + 200 = b +- s x: literals are never negative
        const std::string s = std::to_string(k % 4), b = std::to_string(k * 37 % 400);
        out.push_back({k % 7 < 4 ? "(y+(200))=((" + b + ")+(x*" + s + "))"
                                 : "(y+(200))=((" + b + ")-(x*" + s + "))",
                       0});
        break;
      }
      case 2: {
        const int c = 500 + 700 * k;
        out.push_back({"(x*y)=(" + std::to_string(c) + ")", static_cast<float>(c / 100)});
        break;
      }
      case 3:
        out.push_back({"((((x*x)+(y*y))+(x*" + std::to_string(2 * k + 9) + "))%(" +
                           std::to_string(1000 + 37 * k) + "))=(0)",
                       0});
        break;
      case 4: {
        const int c = 900 + 600 * k;
        out.push_back({"((x*x)-(y*y))=(" + std::to_string(c) + ")", static_cast<float>(c / 100)});
        break;
      }
      default:
        out.push_back({"(y)=(((x*x)*x)/(" + std::to_string(100 + 20 * k) + "))", 0});
        break;
    }
  }
  return out;
}

// How many of figs light a pixel of the default window that no figure after
// them lights: those the picture shows something of. Each is drawn alone.
std::size_t figures_shown(const std::vector<Figure>& figs) {
  std::vector<Screen> alone(figs.size());
  for (std::size_t i = 0; i < figs.size(); ++i) {
    const stock::Window& w = stock::default_window;
    draw_figures(Canvas{alone[i]}, w.sx, w.sy, w.ex, w.ey, std::span(&figs[i], 1), true);
  }
  std::vector<bool> covered(alone[0].px.size());
  std::size_t shown = 0;
  for (std::size_t i = figs.size(); i-- > 0;) {
    bool any = false;
    for (std::size_t p = 0; p < covered.size(); ++p) {
      if (alone[i].px[p] == 0) continue;
      any |= !covered[p];
      covered[p] = true;
    }
    shown += any;
  }
  return shown;
}

void BM_many(benchmark::State& state) {
  const std::vector<ManyFigure> many = many_figures(static_cast<int>(state.range(0)));
  std::vector<Figure> figs{figures[0], figures[1]};
  for (std::size_t i = 0; i < many.size(); ++i)
    figs.push_back({many[i].text.c_str(), many[i].blur, static_cast<std::int16_t>(i % 15 + 1)});
  // A figure that lights every pixel would hide the ones before it, and the
  // benchmark would draw fewer figures than it names.
  if (const std::size_t shown = figures_shown(figs); shown != figs.size()) {
    state.SkipWithError((std::to_string(figs.size() - shown) + " figures are hidden").c_str());
    return;
  }
  stock::redraw_loop(state, stock::default_window, figs, static_cast<unsigned>(state.range(1)));
  set_ratio(state);
}
void many_cases(benchmark::internal::Benchmark* b) {
  for (long n : {64L, 512L})
    for (long t : {all_threads(), 1L}) b->Args({n, t});
}
BENCHMARK(BM_many)->Apply(many_cases)->UseRealTime()->Unit(benchmark::kMillisecond);

// eqtool as a process in a folder whose store holds the stock figures
// (without the axes, which every redraw draws): 0 runs --version, 1 renders
// the default window to a PNG.
void BM_eqtool(benchmark::State& state) {
  static const eqtest::TempDir dir;
  static const bool stored = [] {
    for (std::size_t i = 2; i < std::size(figures); ++i) {
      const Figure& f = figures[i];
      char blur[32];
      std::snprintf(blur, sizeof blur, "%g", static_cast<double>(f.blur));
      if (eqtest::run_program({EQTOOL_BIN, "add", f.eqn, blur, std::to_string(f.color)},
                              dir.path.string())
              .status != 0)
        return false;
    }
    return true;
  }();
  if (!stored) {
    state.SkipWithError("cannot make the store");
    return;
  }
  const long k = state.range(0);  // 0: --version; else the window's growth each way
  std::vector<std::string> args{EQTOOL_BIN, "--version"};
  if (k > 0) {
    const stock::Window w = stock::scaled_window(static_cast<std::int32_t>(k));
    args = {EQTOOL_BIN,           "render",
            "--camera",           std::to_string(w.sx),
            std::to_string(w.sy), std::to_string(w.ex),
            std::to_string(w.ey), "-o",
            dir.file("out.png")};
  }
  stock::literal_seconds();  // timed before the loop, never inside it
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state)
    if (eqtest::run_program(args, dir.path.string()).status != 0)
      state.SkipWithError("eqtool failed");
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  state.counters["per_literal"] =
      secs / static_cast<double>(state.iterations()) / stock::literal_seconds();
  state.SetLabel(k > 0 ? "render x" + std::to_string(k) : "--version");
}
BENCHMARK(BM_eqtool)->Arg(0)->Arg(1)->Arg(10)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace eq
