// The walk of a block line by line (walk_parts.h, light_lines): where
// left - right is a polynomial (eqn/poly.h), along one world row it is a
// polynomial in x alone, along one column one in y alone, and a point passes
// exactly where it takes one of the few values the blur test passes. So
// every root of every such value along a line (eqn/roots.h, all_roots) is
// every passing point of it, found in a cost that does not grow with the
// line's length: a thin strip, a single row, or cells of few rows and
// millions of columns are decided from a few lines each, where the bounds
// decide nothing because the figure wraps.
//
// Obligation: every point of the block that passes is tested and found
// passing, and a cell is left unlit only when every line of it was solved
// completely. A point passes when its wrapped difference d is -2^31 or lies
// in [-limit, limit]; where no check value of the form is 0, d is congruent
// to the form's value, so the point is a root of the line's polynomial for
// the target d and lies in one of the classes all_roots gives (it gives
// every one, or gives up and the block is walked as before). Where a check
// value is 0 the form may not hold: those points are the roots of the
// check's own polynomial along the line, and each is tested. So every
// passing point of the line is a member of a class of roots or of zeros,
// and the members in a cell are tested until one passes. A quadratic line's
// classes come from eqn/roots.h (Quadratic) instead: a target is skipped
// only where its low bits leave no root at all (each_rooted), and the
// classes of every other are exactly those all_roots gives (quadratic_roots;
// stepped_roots keeps a root it stepped to only once one product shows it is
// one, and the one root, or one square root, gives every class). Nothing is
// lit but by test_point, so a form that were wrong could only make the block
// fall back, never light a wrong cell.
#include <algorithm>

#include "eqn/roots.h"
#include "graphics/walk_parts.h"

namespace eq {

namespace {

// The group of [a, b) holding offset o, one of them.
std::size_t group_at(const Groups& gs, std::size_t a, std::size_t b, std::uint32_t o) {
  while (b - a > 1) {
    const std::size_t m = a + (b - a) / 2;
    if (gs[m].w0 <= o)
      a = m;
    else
      b = m;
  }
  return a;
}

// A block solved along its rows (across: each row a polynomial in x) or its
// columns, and what it may still spend.
struct Lines {
  const Walk& walk;
  const Block& a;
  std::size_t ga, gb, ja, jb;
  bool across;
  std::uint32_t lo;  // the first value of the solved variable
  std::uint64_t n;   // how many values a line holds
  std::uint32_t misses = line_misses;
};

// The cell of a line of group line_group (a row group when across, else a
// column group) that holds value lo + i of the solved variable, i below n:
// its lit bit, and in end the first i past it.
struct Cell {
  Lit* lit;
  std::size_t bit;
  std::uint64_t end;
};
Cell cell_of(const Lines& l, std::size_t line_group, std::uint64_t i) {
  const Grid& grid = l.walk.grid;
  if (l.across) {
    const std::uint32_t o = l.a.c0 + static_cast<std::uint32_t>(i);
    const std::size_t g = group_at(*grid.cols, l.ga, l.gb, o);
    return {&l.walk.done[g - l.walk.g0], line_group - l.walk.j0, (*grid.cols)[g].w1 - l.a.c0};
  }
  const std::uint32_t o = l.a.r1 - 1 - static_cast<std::uint32_t>(i);  // rows go down as y goes up
  const std::size_t j = group_of(grid, o);  // a row's group is worked out, not searched
  return {&l.walk.done[line_group - l.walk.g0], j - l.walk.j0, l.a.r1 - (*grid.rows)[j].w0};
}

// Tests the members of the classes of ps along the line at (at, w), in each
// cell not lit yet until one passes, and lights those cells; false when the
// members that fail ran out. Where the form holds the first member of a
// cell passes, so only the zeros of checks and the roots among them fail.
bool test_members(Lines& l, std::uint32_t at, std::size_t line_group, const Progression* ps,
                  int count) {
  for (int c = 0; c < count; ++c) {
    const std::uint64_t step = std::uint64_t{1} << ps[c].k;
    const std::uint32_t m = ps[c].k >= 32 ? ~0u : static_cast<std::uint32_t>(step - 1);
    for (std::uint64_t i = (ps[c].r - l.lo) & m; i < l.n;) {
      const Cell cell = cell_of(l, line_group, i);
      if (!cell.lit->test(cell.bit)) {
        const std::int32_t v = to_s(l.lo + static_cast<std::uint32_t>(i));
        const std::int32_t x = l.across ? v : to_s(at), y = l.across ? to_s(at) : v;
        if (!test_point(l.walk.e, x, y)) {
          if (l.misses == 0) return false;
          --l.misses;
          i += step;
          continue;
        }
        cell.lit->set(cell.bit);
      }
      // The first member past the cell.
      i += (cell.end - i + step - 1) / step * step;
    }
  }
  return true;
}

// Calls f with the classes of every check's zeros and of every target's
// roots along the line at `at` over [lo, lo + n); false when a search gave
// up or f returned false.
template <class F>
bool each_class(const Equation& e, bool across, std::uint32_t at, std::uint32_t lo, std::uint64_t n,
                F f) {
  Progression ps[line_room];
  int count = 0;
  const auto solve = [&](const ModPoly& p, std::uint32_t t) {
    std::uint32_t classes = line_classes;
    if (all_roots(p, t, lo, n, ps, line_room, count, classes) == Root::gave_up) return false;
    return f(ps, count);
  };
  for (std::uint8_t k = 0; k < e.poly.nzeros; ++k)
    if (!solve(line_of(e.poly.zeros[k], across, at), 0)) return false;
  const ModPoly p = line_of(e.poly, across, at);
  Quadratic q;
  // (With two targets or one, the blur 0 or none, its preparation costs
  // more than it saves: those lines are solved a target at a time.)
  if (e.limit > 0 && quadratic_of(p, q)) {
    RootSteps steps;
    // A quadratic line: what its targets share is worked out once, only the
    // targets that may have roots are solved (each_rooted skips a target
    // only where its low bits leave no root), and the classes of many
    // targets go to f together (the same members all_roots gives each:
    // quadratic_roots lists them exactly, and stepped_roots checks each
    // root it steps to).
    const auto one = [&](std::uint32_t t) {
      if (count + 2 > line_room) {
        if (!f(ps, count)) return false;
        count = 0;
      }
      const int k = stepped_roots(q, steps, t, lo, n, ps + count);
      if (k >= 0) {
        count += k;
        return true;
      }
      // Its check failed: lifted instead, by all_roots, into the same room.
      if (count > 0 && !f(ps, count)) return false;
      const bool solved = solve(p, t);
      count = 0;
      return solved;
    };
    count = 0;
    if (!one(0x80000000u)) return false;
    const std::uint32_t lim = static_cast<std::uint32_t>(e.limit);
    if (!each_rooted(q, 0u - lim, 2 * std::uint64_t{lim} + 1, one)) return false;
    return count == 0 || f(ps, count);
  }
  if (!solve(p, 0x80000000u)) return false;
  if (e.limit < 0) return true;
  const std::uint32_t lim = static_cast<std::uint32_t>(e.limit);
  for (std::uint32_t d = 0u - lim;; ++d) {
    if (!solve(p, d)) return false;
    if (d == lim) return true;
  }
}

// The fixed coordinate of the line at offset w.
std::uint32_t line_at(const Lines& l, std::uint32_t w) {
  const Grid& grid = l.walk.grid;
  return l.across ? to_u(wrap_sub(grid.starty, to_s(w))) : to_u(wrap_add(grid.startx, to_s(w)));
}

// Solves one line for every target and every check's zeros and lights the
// cells of its passing points; false when the budget ran out.
bool solve_line(Lines& l, std::uint32_t w, std::size_t line_group) {
  const std::uint32_t at = line_at(l, w);
  return each_class(l.walk.e, l.across, at, l.lo, l.n, [&](const Progression* ps, int count) {
    return test_members(l, at, line_group, ps, count);
  });
}

// The memo of the columns [a.c0, a.c1) over the window's whole height, made
// now if the thread keeps none; null when it cannot be kept.
const LineMemo* memo_of(const Walk& walk, const Block& a) {
  Scratch& s = walk.scratch;
  const Equation& e = walk.e;
  for (const LineMemo& m : s.memos)
    if (m.c0 == a.c0 && m.c1 == a.c1 && m.limit == e.limit && m.prog == e.prog) return &m;
  LineMemo& m = s.memos[keep_slot(s.memos, s.next_memo, max_memos)];
  m.prog = e.prog;
  m.limit = e.limit;
  m.c0 = a.c0;
  m.c1 = a.c1;
  m.failed = false;
  m.first.clear();
  m.ps.clear();
  const Groups& rows = *walk.grid.rows;
  const std::uint32_t top = rows[0].w0, end = rows[rows.n - 1].w1;
  const std::uint32_t lo = to_u(wrap_sub(walk.grid.starty, to_s(end - 1)));
  for (std::uint32_t c = a.c0; c < a.c1 && !m.failed; ++c) {
    m.first.push_back(static_cast<std::uint32_t>(m.ps.size()));
    const std::uint32_t at = to_u(wrap_add(walk.grid.startx, to_s(c)));
    m.failed = !each_class(e, false, at, lo, end - top, [&](const Progression* ps, int count) {
      m.ps.insert(m.ps.end(), ps, ps + count);
      return m.ps.size() <= memo_classes;
    });
  }
  m.first.push_back(static_cast<std::uint32_t>(m.ps.size()));
  return &m;
}

// What one root search along a line of degree deg costs, in tests of points
// (walk_tuning.h): a linear or quadratic line is solved in closed form, a
// line of higher degree lifted a bit at a time.
std::uint64_t search_cost(int deg) {
  if (deg <= 1) return line_linear;
  if (deg == 2) return line_quadratic;
  return line_points * static_cast<std::uint64_t>(deg);
}

// What solving a line (across: a row) costs: a search for each target and
// one for the zeros of each check, each by its own degree along the line.
std::uint64_t line_cost(const Equation& e, bool across, std::uint64_t targets) {
  const PolyForm& f = e.poly;
  std::uint64_t c = search_cost(across ? f.dx : f.dy) * targets;
  for (std::uint8_t k = 0; k < f.nzeros; ++k)
    c += search_cost(across ? f.zeros[k].dx : f.zeros[k].dy);
  return c;
}

// Whether the polynomial's values over each corner cell of the cells [ga,
// gb) x [ja, jb) span less than 2^32 / narrow_cell_part: a form of degree 2
// has an affine gradient, so the sum of its sizes across a cell, which sets
// the cell's spread beside terms that are the same in every cell, is
// largest at a corner of the block. It only chooses the walk: nothing is
// lit or skipped by it.
bool cells_narrow(const Walk& walk, std::size_t ga, std::size_t gb, std::size_t ja,
                  std::size_t jb) {
  const PolyForm& f = walk.e.poly;
  for (int i = 0; i <= f.dx; ++i)
    for (int j = 0; j <= f.dy; ++j)
      if (i + j > 2 && f.c[i][j] != 0) return false;
  const Groups& cols = *walk.grid.cols;
  const Groups& rows = *walk.grid.rows;
  for (const std::size_t g : {ga, gb - 1})
    for (const std::size_t j : {ja, jb - 1}) {
      Box b;
      if (!box_of(walk.grid, Block{cols[g].w0, cols[g].w1, rows[j].w0, rows[j].w1}, b))
        return false;
      Centred c;
      centre_poly(f, b, c);
      if (c.span >= (std::uint64_t{1} << 32) / narrow_cell_part) return false;
    }
  return true;
}

}  // namespace

bool light_lines(const Walk& walk, const Block& a, std::size_t ga, std::size_t gb, std::size_t ja,
                 std::size_t jb) {
  const Equation& e = walk.e;
  const PolyForm& f = e.poly;
  if (!lines_may_pay(e, a) || f.nzeros < f.nchecks) return false;
  const std::uint64_t targets = e.limit < 0 ? 1 : 2 * std::uint64_t(e.limit) + 2;
  const std::uint64_t rows = a.r1 - a.r0, cols = a.c1 - a.c0;
  const std::uint64_t by_rows = rows * line_cost(e, true, targets);
  std::uint64_t by_cols = cols * line_cost(e, false, targets);
  // A lone walk's piece of the rows shares its columns' searches, made once
  // over the whole height (memo_of), with every other piece.
  const Groups& rs = *walk.grid.rows;
  const std::uint64_t whole = rs[rs.n - 1].w1 - rs[0].w0;
  const bool piece = rows < whole;
  if (piece) by_cols = by_cols / whole * rows + by_cols % whole * rows / whole;
  const bool across = by_rows <= by_cols;
  const std::uint64_t cost = std::min(by_rows, by_cols);
  if (cost * lines_margin > points(a)) return false;
  // Nor, where its cells are small, more than the walk of its open cells
  // would (walk_tuning.h, open_cell_tests).
  const std::uint64_t side = std::max((a.c1 - a.c0) / (gb - ga), (a.r1 - a.r0) / (jb - ja));
  if (side <= open_cell_side) {
    std::uint64_t unlit = 0;
    for (std::size_t g = ga; g < gb; ++g)
      for (std::size_t j = ja; j < jb; ++j) unlit += !walk.done[g - walk.g0].test(j - walk.j0);
    // Where left - right moves over no cell by more than a small part of the
    // circle, the bounds decide a cell at the cost of a few boxes, not of
    // its lines.
    const std::uint64_t each =
        cells_narrow(walk, ga, gb, ja, jb) ? narrow_cell_tests : side * open_cell_tests;
    if (cost > unlit * each) return false;
  }
  const Grid& grid = walk.grid;
  Lines l{walk,
          a,
          ga,
          gb,
          ja,
          jb,
          across,
          across ? to_u(wrap_add(grid.startx, to_s(a.c0)))
                 : to_u(wrap_sub(grid.starty, to_s(a.r1 - 1))),
          across ? cols : rows};
  // A check's zeros recur down every line (y * y = 0 at every 2^16th row of
  // a column), and each fails where the form holds: a few a line may fail.
  // A line all of whose points are zeros (y * y along the row y = 0) soon
  // spends them, and the block is walked as before.
  const std::uint64_t lines = across ? rows : cols;
  l.misses = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(UINT32_MAX, line_misses + lines * line_misses_each));
  const Groups& gs = across ? *grid.rows : *grid.cols;
  const std::size_t g0 = across ? ja : ga, g1 = across ? jb : gb;
  // Whether a line of group g has a cell not lit yet: one whose cells are
  // all lit has nothing left to find.
  const auto open = [&](std::size_t g) {
    if (!across)
      return walk.done[g - walk.g0].next(ja - walk.j0, jb - walk.j0, false) < jb - walk.j0;
    for (std::size_t c = ga; c < gb; ++c)
      if (!walk.done[c - walk.g0].test(g - walk.j0)) return true;
    return false;
  };
  // A lone walk takes the rows in pieces: the columns are solved once over
  // the whole height and each piece tests the roots within it.
  const LineMemo* memo = !across && piece ? memo_of(walk, a) : nullptr;
  if (memo != nullptr && memo->failed) return false;
  for (std::size_t g = g0; g < g1; ++g) {
    for (std::uint32_t w = gs[g].w0; w < gs[g].w1 && open(g); ++w) {
      if (memo == nullptr) {
        if (!solve_line(l, w, g)) return false;
        continue;
      }
      const std::uint32_t i = w - a.c0;
      const Progression* ps = memo->ps.data() + memo->first[i];
      if (!test_members(l, line_at(l, w), g, ps,
                        static_cast<int>(memo->first[i + 1] - memo->first[i])))
        return false;
    }
  }
  return true;
}

}  // namespace eq
