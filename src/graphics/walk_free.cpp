// The walk of a figure free of x (or of y), whose sides read no x (eqn/
// analysis.h): at every point of the plane, every world column passes the
// same rows, so the cells of the run's first world column alone, walked as
// a run of one column group one world column wide (with bounds, tables and
// tests as any run), tell which row groups pass in every column group; the
// row groups lit in all of them already need no test. Likewise, free of y,
// the first world row of the run tells which column groups pass in every
// row.
#include "graphics/walk_parts.h"

namespace eq {

void walk_free(const Grid& grid, const Equation& e, std::size_t g0, std::size_t g1, std::size_t j0,
               std::size_t j1, RunLit& done, Scratch& scratch) {
  const Groups& cols = *grid.cols;
  const Groups& rows = *grid.rows;
  const std::size_t all = j1 - j0;
  // The whole run first, as any run is bounded: a line of it alone holds too
  // few points to seem worth bounding, and the figure is most often far off.
  std::uint64_t spread = 0;
  const Block run{cols[g0].w0, cols[g1 - 1].w1, rows[j0].w0, rows[j1 - 1].w1};
  switch (bound_points(grid, e, run, spread)) {
    case Verdict::none:
      return;
    case Verdict::all:
      for (std::size_t g = g0; g < g1; ++g) set_range(done[g - g0], 0, all);
      return;
    case Verdict::some:
      break;
  }
  const Moduli moduli = moduli_of(e.prog);
  const Periodic periodic = periodic_of(e.prog);
  Groups one;  // the first world column or row, as a group of its own
  RunLit lit{};
  Grid line = grid;
  if (free_of_x(e.prog)) {
    const Group& c = cols[g0];
    one.push_back(Group{c.w0, c.w0 + 1, c.p0, c.p1});
    line.cols = &one;
    lit[0] = done[0];
    for (std::size_t g = g0 + 1; g < g1; ++g)
      for (std::size_t i = 0; i < lit[0].bits.size(); ++i) lit[0].bits[i] &= done[g - g0].bits[i];
    Known known;
    walk_cells(Walk{line, e, moduli, periodic, 0, j0, lit, scratch, known, nullptr}, 0, 1, j0, j1,
               Trend{}, false);
    for (std::size_t g = g0; g < g1; ++g)
      for (std::size_t i = 0; i < lit[0].bits.size(); ++i) done[g - g0].bits[i] |= lit[0].bits[i];
    return;
  }
  const Group& r = rows[j0];
  one.push_back(Group{r.w0, r.w0 + 1, r.p0, r.p1});
  line.rows = &one;
  for (std::size_t g = g0; g < g1; ++g)
    if (done[g - g0].next(0, all, false) == all) lit[g - g0].set(0);  // lit whole already
  Known known;
  walk_cells(Walk{line, e, moduli, periodic, g0, 0, lit, scratch, known, nullptr}, g0, g1, 0, 1,
             Trend{}, false);
  for (std::size_t g = g0; g < g1; ++g)
    if (lit[g - g0].test(0)) set_range(done[g - g0], 0, all);
}

}  // namespace eq
