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

// n figures of the kinds of the stock ones, each with its own numbers, after
// the two axes.
std::vector<std::string> many_texts(int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    const std::string a = std::to_string(i % 97 + 2), b = std::to_string(i * 37 % 200 + 1);
    switch (i % 6) {
      case 0:
        out.push_back("((x*x)+(y*y))=(" + std::to_string((i % 40 + 2) * (i % 40 + 2) * 50) + ")");
        break;
      case 1:
        out.push_back("(y)=((x*" + std::to_string(i % 7 - 3) + ")+(" + b + "))");
        break;
      case 2:
        out.push_back("(x*y)=(" + std::to_string(i * 300 + 500) + ")");
        break;
      case 3:
        out.push_back("(((x*x)+(y*y))%(" + a + "))=(0)");
        break;
      case 4:
        out.push_back("((x*x)-(y*y))=(" + std::to_string(i * 50) + ")");
        break;
      default:
        out.push_back("(y)=(((x*x)*x)/(" + std::to_string(i * 20 + 100) + "))");
        break;
    }
  }
  return out;
}

// The blur of figure i of many_texts: 0 to 80, but below half the divisor
// of a remainder, which would pass at every point from its divisor less one
// on and hide every figure before it.
float many_blur(std::size_t i) {
  const int blur = static_cast<int>(i % 5 * 20);
  if (i % 6 != 3) return static_cast<float>(blur);
  const int divisor = static_cast<int>(i % 97 + 2);
  return static_cast<float>(std::min(blur, (divisor - 1) / 2));
}

void BM_many(benchmark::State& state) {
  const std::vector<std::string> texts = many_texts(static_cast<int>(state.range(0)));
  std::vector<Figure> figs{figures[0], figures[1]};
  for (std::size_t i = 0; i < texts.size(); ++i)
    figs.push_back({texts[i].c_str(), many_blur(i), static_cast<std::int16_t>(i % 15 + 1)});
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
