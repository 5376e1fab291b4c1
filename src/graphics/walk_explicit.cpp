// The walk of an explicit figure, one whose left - right is ysign * y plus a
// value of x alone (eqn/analysis.h): at every point of the plane, (x, y)
// passes exactly when y passes the blur test against the column's centre c
// (explicit_centre), so the passing rows of a column are those of y = c + d
// for the differences d the test passes, found with no point tested. The
// only bound used skips a run that it proves holds no passing point. A pixel
// column of many world columns is read from the centres at its two ends
// where the centre is proved to move slowly one way (light_columns).
#include "eqn/steps.h"
#include "graphics/walk_parts.h"

namespace eq {

Offsets passing_offsets(const Grid& grid, const Equation& e, std::int32_t clo, std::int32_t chi,
                        std::uint32_t a, std::uint32_t b) {
  Offsets out;
  if (e.never) return out;
  constexpr std::uint64_t circle = std::uint64_t{1} << 32;
  auto clip = [&](std::uint64_t lo, std::uint64_t hi) {
    lo = std::max<std::uint64_t>(lo, a);
    hi = std::min<std::uint64_t>(hi, b);
    if (lo >= hi) return;
    out.lo[out.n] = static_cast<std::uint32_t>(lo);
    out.hi[out.n] = static_cast<std::uint32_t>(hi);
    ++out.n;
  };
  // The offsets first, first + 1, ... (len of them), round the circle.
  auto arc = [&](std::uint32_t first, std::uint64_t len) {
    if (len >= circle) return clip(0, circle);
    const std::uint64_t end = std::uint64_t{first} + len;
    clip(first, std::min(end, circle));
    if (end > circle) clip(0, end - circle);
  };
  // Offset of y = c + d: starty - c - d; the highest row comes first.
  const std::uint32_t at_c = to_u(grid.starty) - to_u(chi);
  const std::uint64_t wide = std::uint64_t{to_u(chi) - to_u(clo)};
  if (e.limit >= 0) arc(at_c - to_u(e.limit), 2 * std::uint64_t{to_u(e.limit)} + 1 + wide);
  arc(at_c + 0x80000000u, 1 + wide);
  return out;
}

namespace {

// Lights the row groups of lit (counted from row group j0, all of them) that
// the world columns xa <= x <= xb of an explicit figure pass, rows [top,
// bottom) walked. Where centre_run proves that the centre moves one way by
// at most `height` (the fewest world rows of a group) a column, every group
// between its centres at the two ends holds a centre, and every group that
// the blur's band around those reaches holds a passing row: so the groups the
// block lights are those of passing_offsets over that range of centres,
// found from two centres. Elsewhere the block is halved, down to a few
// columns walked one centre each.
constexpr std::uint32_t block_columns = 16;
void light_columns(const Grid& grid, const Equation& e, std::int32_t xa, std::int32_t xb,
                   std::uint32_t height, std::uint32_t top, std::uint32_t bottom, std::size_t j0,
                   std::size_t all, Lit& lit) {
  if (lit.next(0, all, false) == all) return;
  auto light = [&](std::int32_t clo, std::int32_t chi) {
    const Offsets o = passing_offsets(grid, e, clo, chi, top, bottom);
    for (int i = 0; i < o.n; ++i)
      set_range(lit, group_of(grid, o.lo[i]) - j0, group_of(grid, o.hi[i] - 1) - j0 + 1);
  };
  const std::int64_t n = std::int64_t{xb} - xa + 1;
  if (n < block_columns) {
    for (std::int64_t x = xa; x <= xb && lit.next(0, all, false) < all;
         ++x) {  // xb may be 2^31 - 1
      const std::int32_t c = explicit_centre(e, static_cast<std::int32_t>(x));
      light(c, c);
    }
    return;
  }
  if (std::int32_t c0 = 0, c1 = 0; centre_run(e, xa, xb, height, c0, c1)) {
    light(std::min(c0, c1), std::max(c0, c1));
    return;
  }
  const auto xm = static_cast<std::int32_t>(xa + (n / 2 - 1));
  light_columns(grid, e, xa, xm, height, top, bottom, j0, all, lit);
  light_columns(grid, e, xm + 1, xb, height, top, bottom, j0, all, lit);
}

}  // namespace

// A figure free of x passes the same rows in every column, so its first
// column is worked out once for the run.
void walk_explicit(const Grid& grid, const Equation& e, std::size_t g0, std::size_t g1,
                   std::size_t j0, std::size_t j1, RunLit& done) {
  const Groups& cols = *grid.cols;
  const Groups& rows = *grid.rows;
  const std::size_t all = j1 - j0;
  const std::uint32_t top = rows[j0].w0, bottom = rows[j1 - 1].w1;
  std::uint64_t spread = 0;
  if (bound_points(grid, e, Block{cols[g0].w0, cols[g1 - 1].w1, top, bottom}, spread) ==
      Verdict::none)
    return;
  auto light = [&](Lit& lit, std::int32_t x) {
    const Offsets o = passing_offsets(grid, e, explicit_centre(e, x), top, bottom);
    for (int i = 0; i < o.n; ++i)
      set_range(lit, group_of(grid, o.lo[i]) - j0, group_of(grid, o.hi[i] - 1) - j0 + 1);
  };
  if (free_of_x(e.prog)) {
    Lit rows_lit;
    light(rows_lit, grid.startx);
    for (std::size_t g = g0; g < g1; ++g)
      for (std::size_t i = 0; i < rows_lit.bits.size(); ++i)
        done[g - g0].bits[i] |= rows_lit.bits[i];
    return;
  }
  // The fewest world rows of a row group: a centre that moves by at most
  // that a column meets every group between two of its values.
  std::uint32_t height = ~std::uint32_t{0};
  for (std::size_t j = j0; j < j1; ++j) height = std::min(height, rows[j].w1 - rows[j].w0);
  for (std::size_t g = g0; g < g1; ++g) {
    Lit& lit = done[g - g0];
    const std::int32_t xa = wrap_add(grid.startx, to_s(cols[g].w0));
    const std::int32_t xb = wrap_add(grid.startx, to_s(cols[g].w1 - 1));
    if (cols[g].w1 - cols[g].w0 >= block_columns && xa < xb) {
      light_columns(grid, e, xa, xb, height, top, bottom, j0, all, lit);
      continue;
    }
    for (std::uint32_t dx = cols[g].w0; dx < cols[g].w1 && lit.next(0, all, false) < all; ++dx)
      light(lit, wrap_add(grid.startx, to_s(dx)));
  }
}

}  // namespace eq
