// The pointer in the figure view. A drag step as the view takes it: the
// camera moved by one pixel, the stock store read and redrawn on the pool,
// the frame presented; the time is that from the pointer's motion to the
// frame (a display's refresh is 16 ms). And the readout of one pixel at a
// thousand points a pixel, against the literal search of the same pixel
// (x_ref: how many times faster it is). And the same drag step in the
// terminal: the mouse report decoded into its pointer event, the picture
// redrawn and its frame's bytes made, as kitty graphics at twice the size
// and as block symbols on 80 x 30 cells.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>

#include "console/graphics.h"
#include "graphics/pool.h"
#include "graphics/probe.h"
#include "menu/pointer.h"
#include "menu/store.h"
#include "menu/view.h"
#include "platform/queue.h"
#include "platform/script/script.h"
#include "platform/term/decode.h"
#include "platform/term/presentation.h"
#include "stock_figures.h"
#include "support/ref_probe.h"
#include "support/store_files.h"

namespace eq {
namespace {

using stock::figures;

// The stock store in a folder of its own, opened, and a context that draws
// it on a pool of every CPU as the view does.
struct StockView {
  eqtest::TempDir dir;
  Store st;
  ScriptPlatform p;
  Ctx c{p};
  Pool pool{std::max(1u, std::thread::hardware_concurrency())};
  RasterCache raster;
  eqns ss{};
  std::vector<eqns> kept;
  bool open = false;
  StockView() {
    std::string bytes;
    for (std::size_t i = 2; i < std::size(figures); ++i)  // the axes are drawn by every redraw
      bytes += eqtest::record_bytes(figures[i].eqn, figures[i].color, figures[i].blur);
    eqtest::write_bytes(dir.file("eqns.dat"), bytes);
    open = open_store(st, dir.file("eqns.dat")) == OpenResult::ok;
    c.pool = &pool;
    c.raster = &raster;
    initgraph(c);
  }
};

void BM_drag_to_frame(benchmark::State& state) {
  StockView v;
  if (!v.open) {
    state.SkipWithError("no store");
    return;
  }
  const Camera from{};
  int x = 100;
  for (auto _ : state) {
    x = x == 100 ? 101 : 100;
    const Camera cam = dragged(from, 100, 100, x, 100);
    redraw(v.c, cam, v.st, v.ss, &v.kept);
    show_screen(v.c);
  }
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// range(0): 0 kitty graphics in a terminal of 1600 x 1000 pixels, 1 block
// symbols in one of 80 x 30 cells that tells no pixel size.
void BM_terminal_drag_to_frame(benchmark::State& state) {
  StockView v;
  if (!v.open) {
    state.SkipWithError("no store");
    return;
  }
  const bool kitty = state.range(0) == 0;
  const Area area = kitty ? Area{160, 50, 1600, 1000} : Area{80, 30, 0, 0};
  const auto shows = kitty ? kitty_presentation() : blocks_presentation();
  Decoder dec;
  dec.mouse = true;
  dec.map = pointer_map(shows->spot(area), area, kitty);
  std::deque<int> q;
  const Camera from{};
  int u = 0;
  std::size_t sent = 0;
  for (auto _ : state) {
    u = u == 0 ? 1 : 0;  // one cell or pixel to and fro, from the picture's middle
    const int col = (kitty ? 800 : 40) + u;
    decode(dec, "\x1b[<32;" + std::to_string(col) + (kitty ? ";500M" : ";15M"), q);
    Pointer ev;
    while (!q.empty()) take_input(q, ev);
    const Camera cam = dragged(from, 320, 240, ev.x, 240);
    redraw(v.c, cam, v.st, v.ss, &v.kept);
    show_screen(v.c);
    const std::string frame = shows->frame(v.p.shown, area);
    sent += frame.size();
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetLabel(kitty ? "kitty 1600x1000" : "blocks 80x30");
  state.counters["frame_bytes"] =
      static_cast<double>(sent) /
      static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}

struct Pixel {
  const char* name;
  int col, row;
};
const Pixel pixels[] = {
    {"origin", 320, 240},        // lit by the last figure, near the axes and the curves
    {"lattice", 1, 1},           // lit by the lattice of remainders, searched column by column
    {"unlit_column_0", 0, 239},  // never plotted: the last figure's least |left - right|
    {"corner", 639, 479},
};

double literal_seconds(const Pixel& px, const std::vector<Equation>& eqs, const stock::Window& w) {
  std::vector<eqtest::Ref> refs;
  for (std::size_t i = 0; i < eqs.size(); ++i) refs.emplace_back(figures[i], eqs[i], false);
  const auto t0 = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(eqtest::literal_probe(w.sx, w.sy, w.ex, w.ey, refs, px.col, px.row));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_readout_x1000(benchmark::State& state) {
  const Pixel& px = pixels[state.range(0)];
  std::vector<Equation> eqs(std::size(figures));
  for (std::size_t i = 0; i < eqs.size(); ++i)
    compile_equation(figures[i].eqn, figures[i].blur, eqs[i]);
  const stock::Window w = stock::scaled_window(1000);
  const double literal = literal_seconds(px, eqs, w);  // before the loop, never inside it
  for (auto _ : state)
    benchmark::DoNotOptimize(probe_pixel(w.sx, w.sy, w.ex, w.ey, eqs, px.col, px.row));
  state.SetLabel(px.name);
  state.counters["x_ref"] = benchmark::Counter(literal * static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
}

BENCHMARK(BM_drag_to_frame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_terminal_drag_to_frame)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_readout_x1000)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace eq
