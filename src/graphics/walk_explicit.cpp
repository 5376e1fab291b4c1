// The walk of an explicit figure, one whose left - right is ysign * y plus a
// value of x alone (eqn/analysis.h): at every point of the plane, (x, y)
// passes exactly when y passes the blur test against the column's centre c
// (explicit_centre), so the passing rows of a column are those of y = c + d
// for the differences d the test passes, found with no point tested. The
// only bound used skips a run that it proves holds no passing point.
#include "graphics/walk_parts.h"

namespace eq {

Offsets passing_offsets(const Grid& grid, const Equation& e, std::int32_t c, std::uint32_t a,
                        std::uint32_t b) {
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
  // Offset of y = c + d: starty - c - d.
  const std::uint32_t at_c = to_u(grid.starty) - to_u(c);
  if (e.limit >= 0) arc(at_c - to_u(e.limit), 2 * std::uint64_t{to_u(e.limit)} + 1);
  arc(at_c + 0x80000000u, 1);
  return out;
}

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
  for (std::size_t g = g0; g < g1; ++g) {
    Lit& lit = done[g - g0];
    for (std::uint32_t dx = cols[g].w0; dx < cols[g].w1 && lit.next(0, all, false) < all; ++dx)
      light(lit, wrap_add(grid.startx, to_s(dx)));
  }
}

}  // namespace eq
