// The figure rasteriser: main1 draws one equation over a camera window
// stretched across the whole graphics screen, and beeper is the error beep of
// a window that cannot be drawn. The window is walked on the Ctx's worker
// pool; the picture is the one a point-by-point walk gives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>

#include "eqn/equation.h"
#include "graphics/screen.h"
#include "platform/console.h"

namespace eq {

// World offsets [w0, w1) of one direction reach screen positions [p0, p1).
struct Span {
  std::uint32_t w0, w1;
  std::int32_t p0, p1;
};

// The groups of one direction, at most one per screen column or row.
struct Spans {
  std::array<Span, Screen::width> v;
  std::size_t n = 0;
  const Span& operator[](std::size_t i) const { return v[i]; }
  void push_back(const Span& s) { v[n++] = s; }
};

// What one redraw leaves for the next: the mapping of the last window drawn
// (every figure of a redraw has the same window, and rewriting it for each
// would also take its cache lines away from the workers that read it), and
// the figures compiled so far (a redraw after a key draws the same store).
struct RasterCache {
  struct Axis {
    bool valid = false;
    std::uint32_t n = 0;
    float ratio = 0;
    std::int32_t limit = 0;
    Spans spans;
  };
  Axis cols, rows;
  struct Compiled {
    Fault fault = Fault::none;
    Equation e;  // usable when fault is none
  };
  // Keyed by the figure's text up to its NUL, then the four bytes of its blur.
  std::unordered_map<std::string, Compiled> figs;
};

// A figure to draw: what main1 takes besides the window.
struct Figure {
  const char* eqn;  // need not hold a NUL within its 201 bytes
  float blur;
  std::int16_t color;
};

// The error beep: half a second of silence, then half a second at 2000 Hz.
void beeper(Ctx& c);

// Draws the points of the window (startx, starty)-(endx, endy), both edges
// included, at which eqn holds within blurerror, in colour `color`. A window
// of zero size, or an inverted one, prints its message and beeps instead.
// eqn need not hold a NUL within its 201 bytes.
void main1(Ctx& c, std::int32_t startx, std::int32_t starty, std::int32_t endx, std::int32_t endy,
           const char* eqn, float blurerror, std::int16_t color);

// Draws figs over one window as cleardevice (when clear is set) and then
// main1 for each figure in turn would, with the same screen, messages, beeps
// and end, but walks the window once for all of them.
void draw_figures(Ctx& c, std::int32_t startx, std::int32_t starty, std::int32_t endx,
                  std::int32_t endy, std::span<const Figure> figs, bool clear);

// The screen position of a window offset: offset x ratio, formed exactly and
// truncated toward zero (saturating at the top of the 32-bit range, which a
// window's ratio never reaches). ratio is finite and not negative.
std::int32_t map_offset(std::uint32_t offset, float ratio);

}  // namespace eq
