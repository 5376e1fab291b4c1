// Encode time and frame size of the three terminal encoders, for a typical
// plot (axes, a circle, a line of text), the test picture and the worst case
// of a screen of noise; and whole frames as the presentations make them for a
// terminal of a given size, which is what a key costs before it is written.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "graphics/screen.h"
#include "platform/term/blocks.h"
#include "platform/term/kitty.h"
#include "platform/term/presentation.h"
#include "platform/term/sixel.h"
#include "stock_figures.h"
#include "support/screens.h"

namespace eq {
namespace {

Screen plot_picture() {
  Screen s;
  for (int x = 0; x < Screen::width; ++x) put_pixel(s, x, 240, 15);
  for (int y = 0; y < Screen::height; ++y) put_pixel(s, 320, y, 15);
  for (int a = 0; a < 3600; ++a) {
    const double t = a * 3.14159265358979 / 1800;
    put_pixel(s, 320 + static_cast<int>(150 * std::cos(t)),
              240 + static_cast<int>(150 * std::sin(t)), 12);
  }
  draw_text(s, "Press any key");
  return s;
}

const Screen& picture(int which) {
  static const Screen pics[] = {plot_picture(), test::known_picture(), stock::noise_picture()};
  return pics[which];
}

const char* picture_name(int which) {
  static const char* names[] = {"plot", "test", "noise"};
  return names[which];
}

template <class F>
void run(benchmark::State& st, F encode) {
  const Screen& s = picture(static_cast<int>(st.range(0)));
  std::size_t bytes = 0;
  for (auto _ : st) {
    const std::string out = encode(s);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  st.SetLabel(picture_name(static_cast<int>(st.range(0))));
  st.counters["frame_bytes"] = static_cast<double>(bytes);
}

void BM_sixel(benchmark::State& st) {
  const int w = static_cast<int>(st.range(1)), h = static_cast<int>(st.range(2));
  run(st, [&](const Screen& s) { return encode_sixel(s, w, h); });
}
void BM_kitty(benchmark::State& st) {
  const int w = static_cast<int>(st.range(1)), h = static_cast<int>(st.range(2));
  run(st, [&](const Screen& s) { return encode_kitty(s, w, h); });
}
void BM_blocks(benchmark::State& st) {
  const int c = static_cast<int>(st.range(1)), r = static_cast<int>(st.range(2));
  run(st, [&](const Screen& s) { return encode_blocks(s, c, r); });
}

// Pictures 0..2 at the screen's own size and at a full-HD terminal's.
void pixel_sizes(benchmark::internal::Benchmark* b) {
  for (int p = 0; p < 3; ++p) {
    b->Args({p, 640, 480});
    b->Args({p, 1440, 1080});
  }
  b->Unit(benchmark::kMicrosecond);
}
void cell_sizes(benchmark::internal::Benchmark* b) {
  for (int p = 0; p < 3; ++p) {
    b->Args({p, 80, 24});
    b->Args({p, 240, 67});
  }
  b->Unit(benchmark::kMicrosecond);
}

// One frame of presentation p (0 kitty, 1 sixel) of the plot for a terminal
// of cols x rows cells and w x h pixels.
void BM_frame(benchmark::State& st) {
  const auto p = st.range(0) == 0 ? kitty_presentation() : sixel_presentation();
  const Area a{static_cast<int>(st.range(1)), static_cast<int>(st.range(2)),
               static_cast<int>(st.range(3)), static_cast<int>(st.range(4))};
  const Screen& s = picture(0);
  std::size_t bytes = 0;
  for (auto _ : st) {
    const std::string out = p->frame(s, a);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  st.SetLabel(st.range(0) == 0 ? "kitty" : "sixel");
  st.counters["frame_bytes"] = static_cast<double>(bytes);
}
// An 82 x 30 xterm of 6 x 13 cells (the picture shrinks), a 1408 x 1072
// kitty of 8 x 16 cells (it grows) and a 1000-pixel-wide xterm.
void terminal_sizes(benchmark::internal::Benchmark* b) {
  b->Args({0, 82, 30, 492, 390});
  b->Args({0, 176, 67, 1408, 1072});
  b->Args({1, 82, 30, 492, 390});
  b->Args({1, 125, 64, 1000, 1024});
  b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_frame)->Apply(terminal_sizes);
BENCHMARK(BM_sixel)->Apply(pixel_sizes);
BENCHMARK(BM_kitty)->Apply(pixel_sizes);
BENCHMARK(BM_blocks)->Apply(cell_sizes);

}  // namespace
}  // namespace eq
