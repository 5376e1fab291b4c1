// Writing the picture as a PNG file: the stock redraw of the default window
// and a screen of noise (the worst case for the compressor), with the file's
// size.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "console/graphics.h"
#include "graphics/png.h"
#include "graphics/raster.h"
#include "platform/script/script.h"
#include "stock_figures.h"

namespace eq {
namespace {

Screen stock_picture() {
  ScriptPlatform p;
  Ctx c{p};
  RasterCache raster;
  c.raster = &raster;
  initgraph(c);
  const stock::Window w = stock::default_window;
  draw_figures(Canvas{c.screen, c.pool, c.raster}, w.sx, w.sy, w.ex, w.ey, stock::figures, true);
  return c.screen;
}

void BM_write_png(benchmark::State& state) {
  const Screen s = state.range(0) == 0 ? stock_picture() : stock::noise_picture();
  const std::string path = "/tmp/eqbench_" + std::to_string(getpid()) + ".png";
  for (auto _ : state)
    if (!write_png(s, path)) state.SkipWithError("cannot write the PNG");
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  state.counters["file_bytes"] = static_cast<double>(in.tellg());
  state.SetLabel(state.range(0) == 0 ? "stock redraw" : "noise");
  std::remove(path.c_str());
}
BENCHMARK(BM_write_png)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace eq
