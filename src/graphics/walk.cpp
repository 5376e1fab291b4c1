// The walk of one figure over a run; see walk.h. This file only chooses the
// walk (walk_parts.h): one point a cell where every group is one world
// point, else by the figure's shape (eqn/analysis.h), explicit, free of x or
// y, a quotient by y, mirrored explicit, or the subdivision of blocks, which
// also takes the periodic figures and the lattices. One figure paints every
// pixel it lights in the same colour, so only which cells some passing point
// reaches matters: a cell that a later figure lit is not tested at all,
// since that figure paints over this one.
#include "graphics/walk.h"

#include "graphics/walk_parts.h"

namespace eq {

namespace {

// The walk of a run whose groups may stand for several world points: the
// cells a figure lights, then their pixels. Kept out of walk_figure, whose
// walk of one point a pixel is the hot path of the default window.
[[gnu::noinline]] bool walk_blocks(const Grid& grid, const Drawable& f, std::int32_t x0,
                                   std::int32_t x1, std::size_t g0, std::size_t g1, std::size_t j0,
                                   std::size_t j1, RunLit& done, Scratch& scratch) {
  const Groups& cols = *grid.cols;
  const Groups& rows = *grid.rows;
  const std::size_t all = j1 - j0;
  const RunLit before = done;
  const Program& p = f.e->prog;
  if (p.ysign != 0) {
    walk_explicit(grid, *f.e, g0, g1, j0, j1, done);
  } else if (free_of_x(p) || free_of_y(p)) {
    walk_free(grid, *f.e, g0, g1, j0, j1, done, scratch);
  } else if (const Quotient q = quotient_of(p); q.ok) {
    walk_quotient(grid, *f.e, q, g0, g1, j0, j1, done);
  } else if (p.xsign != 0) {
    walk_mirrored(grid, *f.e, g0, g1, j0, j1, done, scratch);
  } else {
    const Moduli moduli = moduli_of(p);
    const Periodic periodic = periodic_of(p);
    Known known;
    const Separable& sep = f.e->sep;
    const std::uint32_t w = cols[g0].w1 - cols[g0].w0;
    const bool tables = sep.ok && w >= table_least && w <= table_most;
    const Walk walk{grid, *f.e, moduli,  periodic, g0,
                    j0,   done, scratch, known,    tables ? &sep : nullptr};
    // A figure swept by world rows (walk_rows.cpp) or columns
    // (walk_columns.cpp) is decided but for the groups the sweep gave up.
    bool swept = false;
    if (may_sweep_rows(f.e->poly)) {
      Lit left;
      swept = light_by_rows(grid, *f.e, g0, g1, j0, j1, done, left);
      if (swept)
        stretches(left.bits.data(), 0, all, true, [&](std::size_t a, std::size_t b) {
          walk_cells(walk, g0, g1, j0 + a, j0 + b, Trend{}, false);
        });
    }
    if (!swept && may_sweep_columns(f.e->poly) &&
        columns_pay(*f.e, wrap_add(grid.startx, to_s(cols[0].w0)),
                    wrap_sub(grid.starty, to_s(rows[0].w0)), cols[cols.n - 1].w1 - cols[0].w0,
                    rows[rows.n - 1].w1 - rows[0].w0)) {
      swept = true;
      const std::uint32_t given_up = light_by_columns(grid, *f.e, g0, g1, j0, j1, done);
      for (std::size_t g = g0; g < g1; ++g)
        if ((given_up >> (g - g0)) & 1) walk_cells(walk, g, g + 1, j0, j1, Trend{}, false);
    }
    if (!swept) {
      // Wide column groups of a polynomial figure: roots first, then the
      // walk of what they left (walk_probe.cpp); not for a separable figure
      // whose groups are narrow enough for tables, which decide cells for
      // less.
      if (w >= sweep_len && rows[j1 - 1].w1 - rows[j0].w0 >= sweep_rows && !tables)
        sweep_columns(grid, *f.e, g0, g1, j0, j1, done);
      walk_cells(walk, g0, g1, j0, j1, Trend{}, false);
    }
  }
  // Neighbouring groups light neighbouring screen rows, so each stretch of
  // newly lit groups is one block of pixels.
  bool painted = false;
  for (std::size_t g = g0; g < g1; ++g) {
    Lit fresh;
    for (std::size_t i = 0; i < fresh.bits.size(); ++i)
      fresh.bits[i] = done[g - g0].bits[i] & ~before[g - g0].bits[i];
    const Group& c = cols[g];
    stretches(fresh.bits.data(), 0, all, true, [&](std::size_t j, std::size_t k) {
      fill(grid, f.code, x0, x1, c.p0, c.p1, rows[j0 + j].p0, rows[j0 + k - 1].p1);
      painted = true;
    });
  }
  return painted;
}

}  // namespace

bool walk_figure(const Grid& grid, const Drawable& f, std::int32_t x0, std::int32_t x1,
                 std::size_t g0, std::size_t g1, std::size_t j0, std::size_t j1, RunLit& done,
                 Scratch& scratch) {
  const Groups& cols = *grid.cols;
  // With at most one world row per row group (no screen row shared), and one
  // world column per column group, a column's passing rows are its runs of
  // lit pixels: the default window and any closer one.
  bool unit = grid.ratioy >= 1;
  for (std::size_t g = g0; g < g1 && unit; ++g) unit = cols[g].w1 - cols[g].w0 == 1;
  if (unit) return walk_points(grid, f, x0, x1, g0, g1, j0, j1, done, scratch);
  return walk_blocks(grid, f, x0, x1, g0, g1, j0, j1, done, scratch);
}

}  // namespace eq
