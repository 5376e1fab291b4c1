// The figure rasteriser: main1 draws one equation over a camera window
// stretched across the whole graphics screen, and draw_figures draws a list
// of them over one window in one walk. Both only draw and return what
// happened; telling the user of a fault or of a window that cannot be drawn
// is the menu's part.
//
// The words of the rasteriser, used the same way in every file of it:
// - world offset: a world column's distance right of the window's left edge
//   (or a world row's distance down from its top edge), 0 to width - 1; it
//   is what the mapping takes, since a window may reach across the ends of
//   the 32-bit range (mapping.h).
// - group: the world columns (or rows) next to each other that reach the same
//   screen columns (or rows); a pixel is lit when any point of its groups
//   passes (mapping.h).
// - stripe: 64 screen columns the screen high, one cache line of pixels
//   across; one thread owns a stripe at a time (stripes.h).
// - run: a few column groups of one stripe, claimed by one thread and walked
//   for every figure in order (stripes.h, walk.h).
// - figure: an equation with its blur and colour; Figure is its stored text,
//   Drawable the compiled one the walk tests (walk.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>

#include "eqn/equation.h"
#include "graphics/mapping.h"
#include "graphics/screen.h"

namespace eq {

class Pool;

// What one redraw leaves for the next: the mapping of the last window drawn
// (every figure of a redraw has the same window, and rewriting it for each
// would also take its cache lines away from the workers that read it), and
// the figures compiled so far (a redraw after a key draws the same store).
// A redraw may draw its figures over many calls of draw_figures, so what is
// kept is told by redraws, not calls: each redraw starts a generation
// (next_generation), and a figure used in the current or the previous one
// stays; the others are given up once there are more of them than a few
// hundred. A cache whose user starts no generation keeps every figure.
struct RasterCache {
  MappedAxis cols, rows;
  struct Compiled {
    Fault fault = Fault::none;
    Equation e;              // usable when fault is none
    std::uint32_t used = 0;  // the last generation that drew it
  };
  // Keyed by the figure's text up to its NUL, then the four bytes of its blur.
  std::unordered_map<std::string, Compiled> figs;
  std::uint32_t generation = 0;
  std::size_t used_now = 0;    // entries of figs used in the current generation
  std::uint64_t compiles = 0;  // figures compiled into the cache so far, for tests
};

// Starts a redraw's generation: figures last used two generations ago or
// earlier are given up when there are more of them than the cache keeps.
void next_generation(RasterCache& cache);

// Told how far a walk has come: called now and then on the thread that
// started it, between pieces of the walk, with the column groups claimed so
// far and in all (the walk goes on when it returns).
struct Progress {
  void (*tell)(void* ctx, std::uint64_t done, std::uint64_t total);
  void* ctx;
};

// Where figures are drawn and what the walk may use: the worker pool (null:
// the calling thread walks alone), the cache kept across redraws (null:
// every figure maps its window and compiles afresh), and who hears of the
// walk's progress (null: no one).
struct Canvas {
  Screen& screen;
  Pool* pool = nullptr;
  RasterCache* cache = nullptr;
  const Progress* progress = nullptr;
};

// A figure to draw: what main1 takes besides the window.
struct Figure {
  const char* eqn;  // need not hold a NUL within its 201 bytes
  float blur;
  std::int16_t color;
};

// Why a window cannot be drawn: a width or height of zero, or a negative one.
enum class Unfit : std::uint8_t { none, distorted, inverted };

// The sizes of a window in world points (wrapping) and its ratios onto a
// screen of scrw x scrh pixels.
struct Sized {
  std::uint32_t width, height;
  float ratiox, ratioy;
};
// Sizes the window for such a screen, unless it cannot be drawn: the
// screen's sides over the window's, in float, as main1 takes them.
Unfit size_window(int scrw, int scrh, std::int32_t startx, std::int32_t starty, std::int32_t endx,
                  std::int32_t endy, Sized& out);
// The same for the graphics screen, as every figure drawn over the window
// has them.
inline Unfit size_window(std::int32_t startx, std::int32_t starty, std::int32_t endx,
                         std::int32_t endy, Sized& out) {
  return size_window(Screen::width, Screen::height, startx, starty, endx, endy, out);
}

// What main1 or draw_figures did: the figures drawn, in order, then either
// the syntax error of the next one, which stopped the list, or (drawing
// nothing) why the window cannot be drawn and for how many figures.
struct Drawn {
  std::size_t figures = 0;
  Fault fault = Fault::none;
  Unfit unfit = Unfit::none;
  std::size_t unfit_figures = 0;
};

// Draws the points of the window (startx, starty)-(endx, endy), both edges
// included, at which eqn holds within blurerror, in colour `color`. A window
// of zero size, an inverted one, or a text that does not compile draws
// nothing. eqn need not hold a NUL within its 201 bytes.
Drawn main1(const Canvas& canvas, std::int32_t startx, std::int32_t starty, std::int32_t endx,
            std::int32_t endy, const char* eqn, float blurerror, std::int16_t color);

// Draws figs over one window as cleardevice (when clear is set) and then
// main1 for each figure in turn up to the first that stops would, with the
// same screen, but walks the window once for all of them.
Drawn draw_figures(const Canvas& canvas, std::int32_t startx, std::int32_t starty,
                   std::int32_t endx, std::int32_t endy, std::span<const Figure> figs, bool clear);

}  // namespace eq
