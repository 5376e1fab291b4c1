// Full redraws of the figure view (clear, two axes, eight figures) into the
// framebuffer as the view draws them, on 1 to all threads, against the literal walk with
// the literal evaluator on one core, measured in the same run. x_ref is how
// many times faster than the literal walk over the default window a redraw is.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>

#include "console/graphics.h"
#include "eqn/equation.h"
#include "graphics/pool.h"
#include "graphics/raster.h"
#include "platform/script/script.h"
#include "stock_figures.h"
#include "support/ref_raster.h"
#include "walks.h"

namespace eq {
namespace {

using stock::figures;
using stock::Window;
const Window windows[] = {
    {-320, 240, 319, -239},      // default: one point per pixel
    {-3200, 2400, 3199, -2399},  // ten times larger each way
    {-20, 15, 19, -14},          // 16 x 16 blocks
};
const char* window_names[] = {"default", "ten_times", "blocks16"};

void BM_reference(benchmark::State& state) {
  const Window& w = windows[state.range(0)];
  Screen s;
  for (auto _ : state) {
    stock::literal_redraw(s, w);
    benchmark::DoNotOptimize(s.px.data());
  }
  state.SetLabel(window_names[state.range(0)]);
  state.counters["x_ref"] =
      benchmark::Counter(stock::literal_seconds() * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

void BM_redraw(benchmark::State& state) {
  const Window& w = windows[state.range(0)];
  const auto threads = static_cast<unsigned>(state.range(1));
  stock::redraw_loop(state, w, figures, threads);
  state.SetLabel(window_names[state.range(0)]);
  state.counters["x_ref"] =
      benchmark::Counter(stock::literal_seconds() * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

void thread_counts(benchmark::internal::Benchmark* b) {
  const long all = std::max(1u, std::thread::hardware_concurrency());
  for (long w = 0; w < 3; ++w) {
    for (long t : {1L, 2L, 4L, 8L}) {
      if (t < all) b->Args({w, t});
    }
    b->Args({w, all});
  }
}

// What the machine itself gives: each thread runs the column test of a whole
// default redraw (ten figures, 639 columns of 479 rows) on its own, with its
// own compiled equations and nothing shared, no pool and no painting. On a
// machine whose cores scale perfectly the time stays that of one thread; the
// rise with the thread count is the ceiling no scheduling can beat.
void BM_columns_alone(benchmark::State& state) {
  std::vector<Equation> eqs(std::size(figures));
  for (std::size_t i = 0; i < eqs.size(); ++i)
    compile_equation(figures[i].eqn, figures[i].blur, eqs[i]);
  alignas(64) std::uint64_t buf[(Screen::height + 63) / 64];
  for (auto _ : state) {
    for (const Equation& e : eqs)
      for (std::int32_t x = -319; x < 320; ++x) {
        test_column_bits(e, x, 239, Screen::height - 1, buf);
        benchmark::DoNotOptimize(buf);
      }
  }
}

BENCHMARK(BM_reference)
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_redraw)->Apply(thread_counts)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_columns_alone)
    ->ThreadRange(1, 8)
    ->Threads(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
}  // namespace eq
