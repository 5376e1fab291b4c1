// The walk of a mirrored explicit figure, x alone on one side (moved by
// values free of x) and the other side free of x (transpose_equation makes
// of it an explicit figure with x and y swapped): walked by world rows as an
// explicit figure is by world columns. In world row y the figure passes at
// the columns x for which passes(t, x, c), c the centre of the transposed
// figure t at y: those of x = c + d for every difference d that the blur
// test passes, |d| <= limit and d = -2^31, round the 32-bit circle. A row
// group's world rows are walked as a block: where centre_run proves that the
// centre moves one way by at most `width` (the fewest world columns of a
// column group of the run) a row, every column group between its centres at
// the two ends holds a centre, and every group that the band of the blur
// around them reaches holds a passing column; so the groups the block lights
// are those that meet the arcs of columns over that range of centres.
// Elsewhere the block is halved, down to a few rows walked one centre each.
#include <algorithm>
#include <cassert>
#include <cstdint>

#include "eqn/steps.h"
#include "graphics/walk_parts.h"

namespace eq {

namespace {

constexpr std::uint32_t block_rows = 16;
constexpr std::uint64_t circle = std::uint64_t{1} << 32;

struct Mirror {
  const Grid& grid;
  const Equation& t;
  std::size_t g0, g1, j;  // the run's column groups; the row group walked, from the stripe's
  std::uint32_t width;
  RunLit& done;
  std::size_t j0;
};

bool row_done(const Mirror& m) {
  for (std::size_t g = m.g0; g < m.g1; ++g)
    if (!m.done[g - m.g0].test(m.j - m.j0)) return false;
  return true;
}

// Whether the column offsets [a, b) meet the arc of len offsets from s
// round the circle.
bool meets(std::uint32_t a, std::uint32_t b, std::uint32_t s, std::uint64_t len) {
  if (len >= circle) return true;
  return std::uint64_t{a - s} < len || std::uint64_t{s - a} < std::uint64_t{b - a};
}

// Lights the column groups of row group j whose columns pass at some world
// row of a block whose centres run over clo <= c <= chi.
void light(const Mirror& m, std::int32_t clo, std::int32_t chi) {
  const Equation& t = m.t;
  if (t.never) return;
  const std::uint64_t wide = std::uint64_t{to_u(chi) - to_u(clo)};
  // Offset of x = c + d: x - startx; the lowest column comes first.
  const std::uint32_t at = to_u(clo) - to_u(m.grid.startx);
  const Groups& cols = *m.grid.cols;
  for (std::size_t g = m.g0; g < m.g1; ++g) {
    Lit& lit = m.done[g - m.g0];
    if (lit.test(m.j - m.j0)) continue;
    const std::uint32_t a = cols[g].w0, b = cols[g].w1;
    const bool band = t.limit >= 0 &&
                      meets(a, b, at - to_u(t.limit), 2 * std::uint64_t{to_u(t.limit)} + 1 + wide);
    if (band || meets(a, b, at + 0x80000000u, 1 + wide)) lit.set(m.j - m.j0);
  }
}

// The world rows ylo <= y <= yhi of the row group.
void light_rows(const Mirror& m, std::int32_t ylo, std::int32_t yhi) {
  if (row_done(m)) return;
  const std::int64_t n = std::int64_t{yhi} - ylo + 1;
  if (n < block_rows) {
    for (std::int64_t y = ylo; y <= yhi && !row_done(m); ++y) {  // yhi may be 2^31 - 1
      const std::int32_t c = explicit_centre(m.t, static_cast<std::int32_t>(y));
      light(m, c, c);
    }
    return;
  }
  if (std::int32_t c0 = 0, c1 = 0; centre_run(m.t, ylo, yhi, m.width, c0, c1)) {
    light(m, std::min(c0, c1), std::max(c0, c1));
    return;
  }
  const auto ym = static_cast<std::int32_t>(ylo + (n / 2 - 1));
  light_rows(m, ylo, ym);
  light_rows(m, ym + 1, yhi);
}

}  // namespace

void walk_mirrored(const Grid& grid, const Equation& e, std::size_t g0, std::size_t g1,
                   std::size_t j0, std::size_t j1, RunLit& done) {
  // The transposed sides are those of e, of the same size, so their program
  // fits as e's does.
  Equation t;
  [[maybe_unused]] const bool fits = transpose_equation(e, t);
  assert(fits && t.prog.ysign != 0 && "a mirrored figure transposes to an explicit one");
  const Groups& cols = *grid.cols;
  const Groups& rows = *grid.rows;
  std::uint32_t width = ~std::uint32_t{0};
  for (std::size_t g = g0; g < g1; ++g) width = std::min(width, cols[g].w1 - cols[g].w0);
  for (std::size_t j = j0; j < j1; ++j) {
    const Mirror m{grid, t, g0, g1, j, width, done, j0};
    // Row offsets [w0, w1) are the world rows starty - w0 down to starty - w1 + 1.
    const std::int32_t yhi = wrap_sub(grid.starty, to_s(rows[j].w0));
    const std::int32_t ylo = wrap_sub(grid.starty, to_s(rows[j].w1 - 1));
    if (ylo <= yhi) {
      light_rows(m, ylo, yhi);
      continue;
    }
    // Across the ends of the range: the two pieces, each a block.
    light_rows(m, INT32_MIN, yhi);
    light_rows(m, ylo, INT32_MAX);
  }
}

}  // namespace eq
