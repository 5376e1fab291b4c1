// The lattice of a figure's moduli (eqn/analysis.h): where a value is taken
// modulo m, points whose x and y are both multiples of m often pass, so in
// each open cell of a small block the bounds left undecided such a point is
// tested first. Exact because it is a test: a cell is lit only by a point
// that passes, and a cell whose lattice point fails is left for the walk to
// test as any other.
#include "graphics/walk_parts.h"

namespace eq {

namespace {

// The smallest d >= 0 with v + d a multiple of m (m > 0).
std::int64_t up_to_multiple(std::int64_t v, std::int64_t m) {
  const std::int64_t r = v % m;
  return r == 0 ? 0 : (r > 0 ? m - r : -r);
}

// Whether one of the points of a whose x and y are multiples of a modulus
// (the first of each, from the top left) passes.
bool lattice_passes(const Walk& walk, const Block& a) {
  const Grid& grid = walk.grid;
  for (int i = 0; i < walk.moduli.n; ++i) {
    const std::int64_t m = walk.moduli.m[i];
    // Only where every cell's block holds such points: where few do, the
    // sums to find them cost more than the tests they save.
    if (a.c1 - a.c0 < m || a.r1 - a.r0 < m) continue;
    const std::int64_t c = a.c0 + up_to_multiple(std::int64_t{grid.startx} + a.c0, m);
    // A row r is the world row starty - r.
    const std::int64_t r = a.r0 + up_to_multiple(-(std::int64_t{grid.starty} - a.r0), m);
    if (c >= a.c1 || r >= a.r1) continue;
    if (test_point(walk.e, wrap_add(grid.startx, to_s(static_cast<std::uint32_t>(c))),
                   wrap_sub(grid.starty, to_s(static_cast<std::uint32_t>(r)))))
      return true;
  }
  return false;
}

}  // namespace

bool light_lattice(const Walk& walk, std::size_t ga, std::size_t gb, std::size_t ja,
                   std::size_t jb) {
  const Groups& cols = *walk.grid.cols;
  const Groups& rows = *walk.grid.rows;
  const std::size_t from = ja - walk.j0, to = jb - walk.j0;
  bool all = true;
  for (std::size_t g = ga; g < gb; ++g) {
    Lit& lit = walk.done[g - walk.g0];
    for (std::size_t j = lit.next(from, to, false); j < to; j = lit.next(j + 1, to, false)) {
      const Block c{cols[g].w0, cols[g].w1, rows[walk.j0 + j].w0, rows[walk.j0 + j].w1};
      if (lattice_passes(walk, c))
        lit.set(j);
      else
        all = false;
    }
  }
  return all;
}

}  // namespace eq
