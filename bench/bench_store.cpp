// Redraws of a store far larger than one batch of the view, as the view draws
// them after keys: a fresh cache of compiled figures, then the whole store
// three times (Enter, Right, Left), on a pool of one thread and of every
// thread. What it measures is how much of a redraw goes to compiling figures
// again.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>

#include "console/graphics.h"
#include "graphics/pool.h"
#include "graphics/raster.h"
#include "menu/store.h"
#include "menu/view.h"
#include "platform/script/script.h"
#include "support/store_files.h"

namespace eq {
namespace {

// n distinct figures of a few kinds: lines, circles, hyperbolas.
std::string store_of(int n) {
  std::string bytes;
  for (int i = 0; i < n; ++i) {
    const std::string k = std::to_string(i + 1);
    const std::string text = i % 3 == 0   ? "(y)=((x*" + k + ")/(97))"
                             : i % 3 == 1 ? "((x*x)+(y*y))=(" + k + "00)"
                                          : "(x*y)=(" + k + "0)";
    bytes += eqtest::record_bytes(text, static_cast<std::int16_t>(1 + i % 15), 0.0f);
  }
  return bytes;
}

void BM_redraw_many_figures(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  eqtest::TempDir dir;
  const std::string path = dir.file("eqns.dat");
  eqtest::write_bytes(path, store_of(n));
  Store st;
  if (open_store(st, path, Access::read) != OpenResult::ok) {
    state.SkipWithError("the store does not open");
    return;
  }
  ScriptPlatform p;
  Ctx c{p};
  Pool pool{static_cast<unsigned>(state.range(1))};
  c.pool = &pool;
  initgraph(c);
  eqns ss{};
  std::uint64_t compiles = 0;  // figures compiled, three redraws an iteration
  for (auto _ : state) {
    RasterCache raster;
    c.raster = &raster;
    Camera cam;
    for (const int key : {13, 77, 75}) {  // Enter, Right, Left
      camera_key(cam, key);
      redraw(c, cam, st, ss);
    }
    benchmark::DoNotOptimize(c.screen.px.data());
    c.raster = nullptr;
    compiles += raster.compiles;
  }
  close_store(st);
  state.counters["compiles"] =
      benchmark::Counter(static_cast<double>(compiles), benchmark::Counter::kAvgIterations);
}
void store_args(benchmark::internal::Benchmark* b) {
  b->Args({1000, 1});
  b->Args({1000, std::max(1L, static_cast<long>(std::thread::hardware_concurrency()))});
}
BENCHMARK(BM_redraw_many_figures)->Apply(store_args)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace eq
