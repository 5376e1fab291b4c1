// Pictures of wide windows on small sheets, checked at sampled pixels against
// the literal walk: a sheet of a few pixels lets a window wide enough for the
// walk's shortcuts by roots (the sweep of wide column groups, the probe of a
// cell, lines solved from roots) keep few enough points a pixel, up to about
// 10^7, for each sampled pixel, lit or not, to be decided from all of its own
// world points. Shared by the fuzz target of wide windows and the table of
// cases it found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/picture_check.h"

namespace eq {

struct WideCase {
  std::vector<PictureFigure> figs;  // each must compile
  int w = 1, h = 1;                 // the sheet's size, 1 to max_sheet each
  std::int32_t sx = 0, sy = 0, ex = 0, ey = 0;
  unsigned threads = 1;  // the pool's size
};

// Figures figs over the window of w x h world points from its left edge sx
// and top edge sy (wrapping), on a sheet of sw x sh pixels.
inline WideCase wide_case(std::vector<PictureFigure> figs, int sw, int sh, std::int32_t sx,
                          std::int32_t sy, std::uint32_t w, std::uint32_t h, unsigned threads = 1) {
  WideCase c;
  c.figs = std::move(figs);
  c.w = sw;
  c.h = sh;
  c.sx = sx;
  c.sy = sy;
  c.ex = static_cast<std::int32_t>(static_cast<std::uint32_t>(sx) + (w - 1));
  c.ey = static_cast<std::int32_t>(static_cast<std::uint32_t>(sy) - (h - 1));
  c.threads = threads;
  return c;
}

// What one check looked at.
struct WideStats {
  std::uint64_t pixels = 0;  // pixels compared
  std::uint64_t points = 0;  // equation tests made by the reference
  std::uint64_t per_px = 0;  // world points a pixel stands for, at most (0: not drawn)
  std::uint64_t lit = 0;     // sampled pixels the literal walk lights
  bool sweep = false;        // column groups and runs wide and high enough for the sweep
  bool probe = false;        // cells with a side long enough for the probe
};

// The points a pixel of c stands for and whether the sweep and the probe
// may fire there (the rest of WideStats left 0), without drawing it.
WideStats wide_reach(const WideCase& c);

// Empty when every sampled pixel of the sheet is the literal walk's; else
// the first that differs, with the case. The corners and pixels of the
// rasteriser's lit ones, of their unlit neighbours and of anywhere are
// sampled until the reference has made budget tests (at least a few pixels
// are always checked); seed picks them.
std::string check_wide(const WideCase& c, std::uint64_t budget, std::uint64_t seed,
                       WideStats* stats = nullptr);

// The case as one line, for a failure message or a table of cases.
std::string describe(const WideCase& c);

// A case made from bytes (column 0 and row 0 of a sheet are never plotted,
// so but for the windows of any shape a sheet is at least 2 x 2): 1 to 3
// figures drawn from polynomials that wrap (conics with and without x*y,
// cubics, squares of differences, separable sums, products x*y = c and
// forms a(x) y + b(x), factors that are 0 on an axis or a line, where the
// operator the evaluator drops breaks the form, remainders of them,
// explicit figures, quotients by y, now and then a random tree), blurs from
// 0 to wrapping ones, a sheet of a few pixels, and a window of at most per_px points a
// pixel shaped for a shortcut (column groups of thousands of world columns
// over runs of millions of rows, cells with a side of 2^16 and more, strips
// a few rows thin, or anything) across the axes, near the ends of the
// 32-bit range or across them. Bytes past the input read as 0. only, from 0
// to 11, makes every figure of that one kind (in the order above), to aim at
// one shortcut.
WideCase gen_wide(const std::uint8_t* data, std::size_t size, std::uint64_t per_px, int only = -1);

}  // namespace eq
