// The walk of one figure over a run of column groups within one stripe:
// whole world columns tested with the compiled equation, rows whose pixels
// are lit already skipped, and only the stripe's pixels painted (the words
// are those of raster.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "eqn/equation.h"
#include "graphics/mapping.h"
#include "graphics/screen.h"

namespace eq {

inline constexpr std::uint32_t chunk = 2048;  // rows tested per test_column call

// A figure compiled, ready to walk.
struct Drawable {
  const Equation* e;
  std::uint8_t code;  // its colour
};

// What the walk of any figure over one window reads: the window's top left
// corner, its row ratio, its groups, and the screen it paints.
struct Grid {
  std::int32_t startx, starty;
  float ratioy;
  const Groups* cols;
  const Groups* rows;
  Screen* screen;
};

// A thread's room for the results of one column test, a bit a row.
struct Scratch {
  std::uint64_t bits[chunk / 64];
};
static_assert(chunk % 64 == 0 && chunk >= Screen::height);

// Walks figure f over the column groups [g0, g1) and the row groups
// [j0, j1), painting only the pixel columns [x0, x1) of its stripe; true if
// it painted.
bool walk_figure(const Grid& w, const Drawable& f, std::int32_t x0, std::int32_t x1, std::size_t g0,
                 std::size_t g1, std::size_t j0, std::size_t j1, Scratch& t);

}  // namespace eq
