// What lies under one pixel of the picture: the world points the pixel
// stands for, the figure that lit it (the last one drawn with a passing point
// there, as the walk paints them) and how close its two sides come. Asked
// for one pixel at a time, when the pointer rests on it; nothing here runs
// during a redraw.
#pragma once

#include <cstdint>
#include <span>

#include "eqn/equation.h"

namespace eq {

// The world offsets [w0, w1) of one direction that light screen position p
// of a window n points across with that ratio, as the walk lights them: the
// block that covers p when a point spans more than a pixel, else the points
// that map to p. Empty past the last block. Position 0 has its points,
// though the walk never plots it.
struct Span {
  std::uint32_t w0 = 0, w1 = 0;
};
Span pixel_span(std::uint32_t n, float ratio, std::int32_t p);

// The readout of one pixel.
struct Probe {
  // The pixel's world points: x from x0 to x1 (left to right), y from y0
  // down to y1 (top to bottom), the wrapped values of its offsets; points
  // is false for a pixel past the last block, which stands for none.
  std::int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  bool points = false;
  // The index of the figure that lit the pixel, -1 when none did; then the
  // point of the pixel nearest its centre where that figure passes (ties:
  // the leftmost, then the topmost) and |left - right| there.
  int lit = -1;
  std::int32_t px = 0, py = 0;
  // Unlit: the least |left - right| of the last figure over the pixel's
  // points. |v| is the wrapped one the blur test compares (|-2^31| is
  // -2^31, the least of all).
  std::int32_t diff = 0;
  // The search would have tested more points one by one than it may (a
  // pixel of millions of points whose figures the bounds cannot decide);
  // then lit and diff tell nothing, only the points do.
  bool cut_short = false;
};

// The readout of pixel (col, row) of the window (startx, starty)-(endx, endy)
// with figs drawn over it in order, the first one first. The window can be
// drawn (size_window) and figs is not empty.
Probe probe_pixel(std::int32_t startx, std::int32_t starty, std::int32_t endx, std::int32_t endy,
                  std::span<const Equation> figs, std::int32_t col, std::int32_t row);

// |left - right| of e at (x, y), as the blur test compares it.
std::int32_t side_gap(const Equation& e, std::int32_t x, std::int32_t y);

}  // namespace eq
