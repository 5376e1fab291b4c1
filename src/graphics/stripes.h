// The walk of a list of figures over one window, shared out on the pool: the
// screen is cut into stripes, threads own a stripe each in turn and claim runs
// of its column groups, and each run is walked for every figure in order
// (the words are those of raster.h). Every pixel thus sees the figures in
// their order, from one thread, and the whole redraw is one run of the pool.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/raster.h"
#include "graphics/walk.h"

namespace eq {

// Whether the walk of nfigs figures over a window of width x height points is
// shared out on the pool; a small one is done sooner on the calling thread,
// unless it clears the screen first: then every pixel is written at least
// once, and a window of few points paints large blocks.
bool on_pool(const Canvas& canvas, std::uint32_t width, std::uint32_t height, std::size_t nfigs,
             bool clear);

// Walks figs over a window of width x height points from (startx, starty)
// with the checked ratios, clearing the pixels first if asked. Both sizes are
// positive, so the window is the offsets 0 to width - 1 from its left edge
// and 0 to height - 1 down from its top edge, also when it reaches across the
// ends of the range.
void walk_window(const Canvas& canvas, const Drawable* figs, std::size_t nfigs, bool clear,
                 std::int32_t startx, std::int32_t starty, std::uint32_t width,
                 std::uint32_t height, float ratiox, float ratioy);

// The pixels a walk paints: px[y x stride + x] for the columns [x0, x1) and
// rows [y0, y1) of the screen that the groups' positions are on, at most
// Screen::width by Screen::height of them (the stripes and the bits of row
// groups a walk holds).
struct Tile {
  std::uint8_t* px;
  std::size_t stride;
  std::int32_t x0, x1, y0, y1;
};

// Walks figs over the column and row groups that reach into tile t (and no
// others), painting its pixels alone and clearing none, on the pool when there
// is one of more than one thread.
void walk_tile(Pool* pool, const Drawable* figs, std::size_t nfigs, std::int32_t startx,
               std::int32_t starty, float ratioy, const Groups& cols, const Groups& rows,
               const Tile& t);

}  // namespace eq
