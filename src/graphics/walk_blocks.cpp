// The walk of a run whose groups may stand for several world points: the
// subdivision of its blocks. A block is bounded where that is worth it
// (eqn/bounds.h): a bound never misses a passing value, so a block proved
// empty holds no passing point and is skipped, and one proved full has a
// passing point in every cell and is lit whole. A block the bounds leave
// undecided may be decided by a table of one period or its lattice points,
// or is cut in two at a group boundary, down to single cells, whose points
// are then tested in whole world columns until one passes.
#include "graphics/walk_parts.h"

namespace eq {

namespace {

// A spread of the whole circle: the bounds say nothing of the block's values.
constexpr std::uint64_t wide_spread = (std::uint64_t{1} << 32) - 1;

Trend then(Trend trend, std::uint64_t spread) {
  return Trend{trend.before, trend.last, spread};
}

// Whether a block of pts points in `cells` cells is bounded before its points
// are tested (walk_tuning.h). Not the rule of the walk of one point a cell
// (unit_bound_points): there a cell is one point and only a whole run is
// bounded, here a cell's first passing point ends its test, so a bound must
// save many points of each cell to pay.
bool worth_bounding(std::uint64_t pts, std::uint64_t cells, Trend trend) {
  if (pts >= always_points) return true;
  const std::uint64_t from = trend.older != unknown_spread ? trend.older : trend.before;
  const bool narrowing = from == unknown_spread || trend.last <= from / 4 * 3;
  return pts >= least_points && pts >= cells * cell_points && narrowing;
}

// Tests world column x over the row groups [ja, jb) not lit yet and lights
// those with a passing point; returns how many it lit. lit counts from row
// group base; none_lit says that none of [ja, jb) is lit.
std::uint32_t walk_column(const Grid& grid, const Equation& e, std::int32_t x, std::size_t base,
                          std::size_t ja, std::size_t jb, Lit& lit, bool none_lit,
                          Scratch& scratch) {
  const Groups& rows = *grid.rows;
  const std::size_t from = ja - base, all = jb - base;
  std::uint32_t newly = 0;
  // Tests the rows of groups [a, b) and lights the groups that pass.
  auto test_range = [&](std::size_t a, std::size_t b) {
    std::uint32_t cs = rows[base + a].w0;
    const std::uint32_t end = rows[base + b - 1].w1;
    while (cs < end) {
      const Group& r = rows[group_of(grid, cs)];
      std::uint32_t n = std::min(chunk, end - cs);
      // In a tall group, test a little first and more while nothing passes:
      // one passing row is all the group needs.
      if (r.w1 - r.w0 > chunk) n = std::min(n, std::max(probe, cs - r.w0));
      const bool any = test_column_bits(e, x, wrap_sub(grid.starty, to_s(cs)), n, scratch.bits);
      for (std::size_t i = any ? next_bit(scratch.bits, 0, n, true) : n; i < n;) {
        const std::size_t g = group_of(grid, cs + static_cast<std::uint32_t>(i));
        if (!lit.test(g - base)) {
          lit.set(g - base);
          ++newly;
        }
        // The rest of its group can wait.
        i = next_bit(scratch.bits, std::min<std::size_t>(n, rows[g].w1 - cs), n, true);
      }
      cs += n;
      // The rest of a group lit part-way is not needed.
      if (cs < end) {
        const std::size_t g = group_of(grid, cs);
        if (lit.test(g - base)) cs = rows[g].w1;
      }
    }
  };
  if (none_lit) {
    test_range(from, all);
    return newly;
  }
  // One test range: unlit groups, through lit stretches too short to be worth
  // a separate call. A range's tests light only groups within it.
  constexpr std::size_t none = ~std::size_t{0};
  std::size_t ra = none, rb = 0;
  stretches(lit.bits.data(), from, all, false, [&](std::size_t a, std::size_t b) {
    if (ra != none && rows[base + a].w0 - rows[base + rb].w0 < skip_len) {
      rb = b;
      return;
    }
    if (ra != none) test_range(ra, rb);
    ra = a;
    rb = b;
  });
  if (ra != none) test_range(ra, rb);
  return newly;
}

// Whether some point of a passes, tested column by column from the left,
// each from the top, a few rows first and more while none passes.
bool block_passes(const Walk& walk, const Block& a) {
  std::uint32_t step = probe;
  for (std::uint32_t c = a.c0; c < a.c1; ++c) {
    const std::int32_t x = wrap_add(walk.grid.startx, to_s(c));
    for (std::uint32_t r = a.r0; r < a.r1;) {
      const std::uint32_t n = std::min(step, a.r1 - r);
      if (test_column_bits(walk.e, x, wrap_sub(walk.grid.starty, to_s(r)), n, walk.scratch.bits))
        return true;
      r += n;
      step = std::min(chunk, step * 2);
    }
  }
  return false;
}

// Whether some point of a, within one cell, passes: bounded while that is
// worth it, halved across its longer side while the bounds cannot tell.
bool cell_passes(const Walk& walk, const Block& a, Trend trend, bool bounded) {
  if (!bounded) {
    if (!worth_bounding(points(a), 1, trend)) return block_passes(walk, a);
    std::uint64_t spread = 0;
    switch (bound_points(walk.grid, walk.e, a, spread)) {
      case Verdict::none:
        return false;
      case Verdict::all:
        return true;
      case Verdict::some:
        break;
    }
    trend = then(trend, spread);
  }
  Block lo = a, hi = a;
  if (a.c1 - a.c0 >= a.r1 - a.r0) {
    if (a.c1 - a.c0 < 2) return block_passes(walk, a);
    lo.c1 = hi.c0 = a.c0 + (a.c1 - a.c0) / 2;
  } else {
    lo.r1 = hi.r0 = a.r0 + (a.r1 - a.r0) / 2;
  }
  return cell_passes(walk, lo, trend, false) || cell_passes(walk, hi, trend, false);
}

// Tests the cells [ga, gb) x [ja, jb) point by point, whole world columns of
// their rows at a time, and lights those with a passing point.
void test_cells(const Walk& walk, std::size_t ga, std::size_t gb, std::size_t ja, std::size_t jb) {
  const Groups& cols = *walk.grid.cols;
  const std::size_t from = ja - walk.j0, to = jb - walk.j0;
  for (std::size_t g = ga; g < gb; ++g) {
    Lit& lit = walk.done[g - walk.g0];
    const Group& c = cols[g];
    bool none_lit = lit.next(from, to, true) == to;
    for (std::uint32_t dx = c.w0; dx < c.w1 && lit.next(from, to, false) < to; ++dx) {
      walk_column(walk.grid, walk.e, wrap_add(walk.grid.startx, to_s(dx)), walk.j0, ja, jb, lit,
                  none_lit, walk.scratch);
      none_lit = false;
    }
  }
}

// Decides the cells [ga, gb) x [ja, jb) of block a from a table of one
// period, both ways (walk_periodic.cpp) or down each column
// (walk_residues.cpp); false, with nothing lit but cells that hold a
// passing point, where neither holds or pays.
bool by_period(const Walk& walk, const Block& a, std::size_t ga, std::size_t gb, std::size_t ja,
               std::size_t jb, std::uint64_t cells) {
  if (walk.periodic.period > 0 && cells >= period_cells) {
    Box b;
    if (box_of(walk.grid, a, b) && light_periodic(walk, a, b, ga, gb, ja, jb)) return true;
  }
  // Tables down each column where the values wrap across columns, so that
  // the table of the period both ways holds for none of the block, but not
  // down its first column: where that fails too, something spoils a row
  // (a factor 0 on it, a value that changes sign), which a cut of the block
  // leaves to one part.
  if (walk.residues && walk.periodic.rows > 0 &&
      a.r1 - a.r0 >= residue_block * std::uint64_t(walk.periodic.rows)) {
    Box b;
    if (box_of(walk.grid, a, b) &&
        (walk.periodic.period == 0 || !periodic_over(walk.e.prog, walk.periodic, b)) &&
        periodic_over(walk.e.prog, walk.periodic, Box{b.x0, b.x0, b.y0, b.y1})) {
      light_residues(walk, ga, gb, ja, jb);
      return true;
    }
  }
  return false;
}

}  // namespace

Verdict bound_points(const Grid& grid, const Equation& e, const Block& a, std::uint64_t& spread) {
  spread = unknown_spread;
  Box b;
  if (!box_of(grid, a, b)) return Verdict::some;
  return bound_box(e, b, spread);
}

// Lights the cells [ga, gb) x [ja, jb) that some point of passes: bounded
// first where that is worth it, cut in two at a group boundary across its
// longer side (in points) while the bounds cannot tell; a cell left
// undecided is cut further within itself. The lattice points of the
// moduli are tested once in each cell of a block of at most lattice_cells
// the bounds leave undecided (tried says whether a block holding this one was).
void walk_cells(const Walk& walk, std::size_t ga, std::size_t gb, std::size_t ja, std::size_t jb,
                Trend trend, bool tried) {
  const std::size_t from = ja - walk.j0, to = jb - walk.j0;
  bool open = false;
  for (std::size_t g = ga; g < gb && !open; ++g)
    open = walk.done[g - walk.g0].next(from, to, false) < to;
  if (!open) return;
  const Groups& cols = *walk.grid.cols;
  const Groups& rows = *walk.grid.rows;
  const Block a{cols[ga].w0, cols[gb - 1].w1, rows[ja].w0, rows[jb - 1].w1};
  const std::uint64_t cells = std::uint64_t{gb - ga} * (jb - ja);
  // A separable figure's block (walk_tables.cpp) is decided by tables
  // where it is not worth its bound, where it is one cell the bounds left
  // open, or a few cells whose bounds span the whole circle (the squares
  // wrap); it is never solved line by line, which costs far more.
  const bool tables = tables_may_pay(walk, ga, ja);
  // Cut in two at a group boundary across the longer side.
  auto cut = [&] {
    if (gb - ga > 1 && (jb - ja == 1 || a.c1 - a.c0 >= a.r1 - a.r0)) {
      const std::size_t gm = ga + (gb - ga) / 2;
      walk_cells(walk, ga, gm, ja, jb, trend, tried);
      walk_cells(walk, gm, gb, ja, jb, trend, tried);
    } else {
      const std::size_t jm = ja + (jb - ja) / 2;
      walk_cells(walk, ga, gb, ja, jm, trend, tried);
      walk_cells(walk, ga, gb, jm, jb, trend, tried);
    }
  };
  if (!worth_bounding(points(a), cells, trend)) {
    // A periodic figure's bounds seldom narrow (a remainder spans its
    // divisor however small the block), but its table may still decide it,
    // or those of its parts where what spoils it (an axis where a factor is
    // 0 or a value changes sign) lies in one.
    if (tables)
      light_tables(walk, ga, gb, ja, jb);
    else if (by_period(walk, a, ga, gb, ja, jb, cells))
      return;
    else if (walk.periodic.period > 0 && cells >= 2 * period_cells)
      cut();
    else
      test_cells(walk, ga, gb, ja, jb);
    return;
  }
  std::uint64_t spread = 0;
  switch (bound_points(walk.grid, walk.e, a, spread)) {
    case Verdict::none:
      return;
    case Verdict::all:
      for (std::size_t g = ga; g < gb; ++g) set_range(walk.done[g - walk.g0], from, to);
      return;
    case Verdict::some:
      break;
  }
  trend = then(trend, spread);
  if (tables && (cells == 1 || (cells <= table_cells && spread >= wide_spread))) {
    light_tables(walk, ga, gb, ja, jb);
    return;
  }
  if (!tables && lines_may_pay(walk.e, a) && light_lines(walk, a, ga, gb, ja, jb)) return;
  if (by_period(walk, a, ga, gb, ja, jb, cells)) return;
  if (!tried && walk.moduli.n > 0 && cells <= lattice_cells) {
    tried = true;
    if (light_lattice(walk, ga, gb, ja, jb)) return;
  }
  if (cells == 1) {
    if (!walk.done[ga - walk.g0].test(from) &&
        (probe_cell(walk, a) || cell_passes(walk, a, trend, true)))
      walk.done[ga - walk.g0].set(from);
    return;
  }
  cut();
}

}  // namespace eq
