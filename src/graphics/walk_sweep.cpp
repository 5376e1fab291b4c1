// The sweep of one wide column group of a form of degree 1 in y (x * y = t,
// x * y + x * x = t): each column's polynomial is a y + b, whose rows of a
// value t are solved by one inverse, y = (t - b) / a, so a column costs a
// few products and each of its targets one sum, where the anchor's lifting
// (walk_probe.cpp) finds none of them: the anchor row of a run is nearly
// always y = 0, where such a column's polynomial is constant. A column's
// roots are spread over the whole circle, each landing in the run's rows
// about once in 2^32 / rows tries, so the group's columns are taken in turn
// until its cells are all lit or the tries since the last cell lit are many
// times what an open cell should cost (walk_tuning.h).
//
// Obligation: none, as for the probe: the algebra only chooses which points
// are tested; a cell is lit only at a point of it where test_point passes,
// and every cell the sweep leaves is walked as before.
#include "graphics/walk_parts.h"

namespace eq {

namespace {

// The inverse of odd m modulo 2^32, by Newton's steps: each doubles the bits
// that are right, from the 3 of m itself (m * m = 1 modulo 8).
std::uint32_t inverse(std::uint32_t m) {
  std::uint32_t v = m;
  for (int i = 0; i < 4; ++i) v *= 2u - m * v;
  return v;
}

}  // namespace

void sweep_linear(const Grid& grid, const Equation& e, const Box& b, std::size_t g, std::size_t j0,
                  std::size_t j1, Lit& lit, std::size_t open, std::vector<Swept>* told,
                  std::uint32_t budget) {
  const PolyForm& f = e.poly;
  const std::size_t all = j1 - j0;
  const std::uint64_t w = std::uint64_t(std::int64_t{b.x1} - b.x0) + 1;
  const std::uint64_t h = std::uint64_t(std::int64_t{b.y1} - b.y0) + 1;
  const std::uint32_t y0 = static_cast<std::uint32_t>(b.y0);
  // The arcs of differences the blur test passes (a value in both is only
  // tried twice).
  const Targets arcs = targets_of(e.limit);
  std::uint32_t since = 0;  // tries since the last cell lit
  // The tries an open cell should cost: a root lands in one cell's rows
  // about once in 2^32 / (its rows) tries, and in one of `open` cells
  // `open` times as often.
  const auto dry = [&] {
    const double per = 4294967296.0 * static_cast<double>(all) /
                       (static_cast<double>(h) * static_cast<double>(open));
    return per * sweep_line_dry < static_cast<double>(since);
  };
  for (std::uint64_t c = 0; c < w && open > 0 && budget > 0 && !dry(); ++c) {
    const std::uint32_t x = static_cast<std::uint32_t>(b.x0) + static_cast<std::uint32_t>(c);
    // The column's polynomial a y + b0.
    std::uint32_t a = 0, b0 = 0;
    for (int i = f.dx; i >= 0; --i) {
      a = a * x + f.c[i][1];
      b0 = b0 * x + f.c[i][0];
    }
    if (a == 0) continue;  // constant along the column: the walk decides it
    // a = 2^k m, m odd: a y + b0 = t has roots only where t - b0 is a
    // multiple of 2^k, and then every y = (t - b0) / 2^k / m modulo
    // 2^(32 - k) is one.
    const int k = __builtin_ctz(a);
    const std::uint32_t inv = inverse(a >> k);
    const std::uint32_t step = 1u << k;
    const std::uint32_t period_mask = k == 0 ? ~0u : (1u << (32 - k)) - 1;
    const std::uint64_t period = std::uint64_t{1} << (32 - k);
    for (int n = 0; n < arcs.n && open > 0; ++n) {
      const std::uint32_t s0 = arcs.lo[n] - b0;  // the arc of t - b0
      const std::uint32_t off = (0u - s0) & (step - 1);
      if (off >= arcs.len[n]) continue;
      std::uint64_t count = (arcs.len[n] - 1 - off) / step + 1;
      count = std::min<std::uint64_t>(count, sweep_line_targets);
      // Successive targets of the arc differ by 2^k, their roots by inv.
      std::uint32_t y = ((s0 + off) >> k) * inv;
      for (std::uint64_t i = 0; i < count && open > 0 && budget > 0; ++i, y += inv) {
        --budget;
        ++since;
        // Each root past the first costs a try too: where 2^(32 - k) is
        // short, a target has many roots in the rows.
        for (std::uint64_t o = (y - y0) & period_mask; o < h && open > 0 && budget > 0;
             o += period, --budget, ++since) {
          const std::uint32_t ry = y0 + static_cast<std::uint32_t>(o);
          const std::size_t j = group_of(grid, to_u(grid.starty) - ry) - j0;
          if (j >= all || lit.test(j)) continue;
          const std::int32_t px = static_cast<std::int32_t>(x);
          const std::int32_t py = static_cast<std::int32_t>(ry);
          if (!test_point(e, px, py)) continue;
          lit.set(j);
          --open;
          since = 0;
          if (told) told->push_back(Swept{px, py, g, j0 + j});
        }
      }
    }
  }
}

}  // namespace eq
