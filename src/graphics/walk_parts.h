// What the files of the walk share, and no other part of the program sees.
// walk.cpp chooses, for each figure and run, one of the walks below; each
// walk lights a cell only for a point it tested and found passing, or for a
// proof that some point of the cell passes (a bound, a closed form, a table
// of one period), and skips a cell only for a proof that none does. The
// file of each walk says what it proves and why that is exact.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "eqn/analysis.h"
#include "eqn/bounds.h"
#include "eqn/poly.h"
#include "eqn/roots.h"
#include "eqn/wrap.h"
#include "graphics/walk.h"

namespace eq {

// A block of a run: world column offsets [c0, c1) by world row offsets
// [r0, r1) from the window's top left corner; whole cells, but for the
// halves of one cell that cell_passes cuts it into.
struct Block {
  std::uint32_t c0, c1, r0, r1;
};

inline std::uint64_t points(const Block& a) {
  return std::uint64_t{a.c1 - a.c0} * (a.r1 - a.r0);
}

// The box of world points of a; false when a reaches across the ends of the
// 32-bit range, where its points are no one box of the plane.
inline bool box_of(const Grid& grid, const Block& a, Box& b) {
  b.x0 = wrap_add(grid.startx, to_s(a.c0));
  b.x1 = wrap_add(grid.startx, to_s(a.c1 - 1));
  b.y1 = wrap_sub(grid.starty, to_s(a.r0));
  b.y0 = wrap_sub(grid.starty, to_s(a.r1 - 1));
  return b.x0 <= b.x1 && b.y0 <= b.y1;
}

// Lights pixels [c0, c1) x [r0, r1) in colour code, cut to the stripe's
// columns [x0, x1).
inline void fill(const Grid& grid, std::uint8_t code, std::int32_t x0, std::int32_t x1,
                 std::int32_t c0, std::int32_t c1, std::int32_t r0, std::int32_t r1) {
  c0 = std::max(c0, x0);
  c1 = std::min(c1, x1);
  if (c0 >= c1 || r0 >= r1) return;
  std::uint8_t* p =
      grid.px + static_cast<std::size_t>(r0) * grid.stride + static_cast<std::size_t>(c0);
  const auto n = static_cast<std::size_t>(c1 - c0);
  for (std::int32_t y = r0; y < r1; ++y, p += grid.stride) {
    if (n == 1)
      *p = code;  // most runs are one pixel across
    else
      std::memset(p, code, n);
  }
}

// The row group that world row offset `row` belongs to. The groups follow
// each other without gaps: one per world row where blocks are filled, one
// per screen row otherwise.
inline std::size_t group_of(const Grid& grid, std::uint32_t row) {
  const Group& first = (*grid.rows)[0];
  if (grid.ratioy > 1) return row - first.w0;
  return static_cast<std::size_t>(map_offset(row, grid.ratioy) - first.p0);
}

// The verdict of the bounds of e over the points of a, and their spread;
// some (of unknown spread) when a reaches across the ends of the 32-bit
// range (walk_blocks.cpp).
inline constexpr std::uint64_t unknown_spread = ~std::uint64_t{0};
Verdict bound_points(const Grid& grid, const Equation& e, const Block& a, std::uint64_t& spread);

// The walk of one point a cell (walk_point.cpp): a run whose column groups
// are one world column each and whose row groups one world row each.
bool walk_points(const Grid& grid, const Drawable& f, std::int32_t x0, std::int32_t x1,
                 std::size_t g0, std::size_t g1, std::size_t j0, std::size_t j1, RunLit& done,
                 Scratch& scratch);

// The explicit figures (walk_explicit.cpp). walk_explicit lights the cells of
// the column groups [g0, g1) and row groups [j0, j1) from each column's
// centre.
void walk_explicit(const Grid& grid, const Equation& e, std::size_t g0, std::size_t g1,
                   std::size_t j0, std::size_t j1, RunLit& done);

// The world row offsets of [a, b) that pass at a column of an explicit
// figure whose centre there is c (explicit_centre): those of y = c + d for
// every difference d the blur test passes, |d| <= limit and d = -2^31, at
// most three stretches of offsets, since an offset o is the world row
// starty - o and the differences wrap round the 32-bit circle. With a range
// of centres clo <= c <= chi, those of every centre in it.
struct Offsets {
  std::uint32_t lo[3], hi[3];
  int n = 0;
};
Offsets passing_offsets(const Grid& grid, const Equation& e, std::int32_t clo, std::int32_t chi,
                        std::uint32_t a, std::uint32_t b);
inline Offsets passing_offsets(const Grid& grid, const Equation& e, std::int32_t c, std::uint32_t a,
                               std::uint32_t b) {
  return passing_offsets(grid, e, c, c, a, b);
}

// Sets in bits the rows of an explicit figure that pass world column x, row
// i being offset top + i, for the rows [64 ka, end) of words [ka, kb)
// (cleared first); true if any passes. Inline: the walk of one point a cell
// calls it for every column.
inline bool explicit_rows(const Grid& grid, const Equation& e, std::int32_t x, std::uint32_t top,
                          std::size_t ka, std::size_t kb, std::size_t end, std::uint64_t* bits) {
  for (std::size_t k = ka; k < kb; ++k) bits[k] = 0;
  const Offsets o =
      passing_offsets(grid, e, explicit_centre(e, x), top + static_cast<std::uint32_t>(ka * 64),
                      top + static_cast<std::uint32_t>(end));
  for (int i = 0; i < o.n; ++i) set_range(bits, o.lo[i] - top, o.hi[i] - top);
  return o.n > 0;
}

// Which of the thread's kept tables (a bit each) were compared with the
// figure of one walk of a run, and which of those were built for it: the
// comparison of two programs is made once a run, not once a block.
struct Known {
  std::uint8_t compared = 0, same = 0;
};
static_assert(max_tables <= 8);

// What walking one figure over the cells of a run reads and changes.
struct Walk {
  const Grid& grid;
  const Equation& e;
  const Moduli& moduli;
  const Periodic& periodic;
  std::size_t g0, j0;  // the run's first column group, the stripe's first row group
  RunLit& done;
  Scratch& scratch;
  Known& known;
  // The figure as g(x) + h(y) where it is one and its cells may be decided
  // by tables (walk_tables.cpp), else null.
  const Separable* sep;
  // Whether blocks may be decided by the tables down each column
  // (walk_residues.cpp): not within a column group they gave up on.
  bool residues = true;
};

// The spreads of the bounds of left - right over the three blocks that hold
// a block, the nearest one last (unknown_spread where nothing was bounded).
// A cut across one side may leave the spread as it was where the other side
// makes most of it, so narrowing is told over two cuts, one each way.
struct Trend {
  std::uint64_t older = unknown_spread, before = unknown_spread, last = unknown_spread;
};

// The subdivision of blocks (walk_blocks.cpp): lights the cells [ga, gb) x
// [ja, jb) that some point of passes; tried says whether the lattice was
// tried on a block holding this one.
void walk_cells(const Walk& walk, std::size_t ga, std::size_t gb, std::size_t ja, std::size_t jb,
                Trend trend, bool tried);

// The mirrored explicit figures (e.prog.xsign is not 0; walk_mirrored.cpp):
// lights the cells of the column groups [g0, g1) and row groups [j0, j1)
// from each row's centre of the figure transposed, kept in scratch.
void walk_mirrored(const Grid& grid, const Equation& e, std::size_t g0, std::size_t g1,
                   std::size_t j0, std::size_t j1, RunLit& done, Scratch& scratch);

// The quotients by y (q from quotient_of; walk_quotient.cpp): lights the
// cells of the column groups [g0, g1) and row groups [j0, j1) from each
// column's passing rows, found in closed form.
void walk_quotient(const Grid& grid, const Equation& e, const Quotient& q, std::size_t g0,
                   std::size_t g1, std::size_t j0, std::size_t j1, RunLit& done);

// The figures free of x or of y (walk_free.cpp).
void walk_free(const Grid& grid, const Equation& e, std::size_t g0, std::size_t g1, std::size_t j0,
               std::size_t j1, RunLit& done, Scratch& scratch);

// The lattice of the moduli (walk_lattice.cpp): lights the open cells of
// [ga, gb) x [ja, jb) whose lattice point passes; true if every cell is lit.
bool light_lattice(const Walk& walk, std::size_t ga, std::size_t gb, std::size_t ja,
                   std::size_t jb);

// The probe of a cell of many points (walk_probe.cpp): a point of the box b
// that passes, found by solving left - right as a polynomial along a few
// lines of the box for the values the blur test passes; true, with the point
// in px and py, only when test_point passes there. probe_cell asks it for
// the points of block a, one cell.
bool probe_point(const Equation& e, const Box& b, std::int32_t& px, std::int32_t& py);

bool probe_cell(const Walk& walk, const Block& a);

// The polynomial of one line of a form (PolyForm or Form): its value at
// x = at (across false, a polynomial in y) or at y = at (across true, in x).
template <class F>
ModPoly line_of(const F& f, bool across, std::uint32_t at) {
  ModPoly p;
  p.deg = across ? f.dx : f.dy;
  for (int i = 0; i <= f.dx; ++i)
    for (int j = 0; j <= f.dy; ++j) {
      const int fixed = across ? j : i, free = across ? i : j;
      std::uint32_t term = f.c[i][j];
      for (int k = 0; k < fixed; ++k) term *= at;
      p.a[free] += term;
    }
  return p;
}

// The walk line by line (walk_lines.cpp): decides the cells [ga, gb) x
// [ja, jb) of block a by solving left - right as a polynomial along each of
// its rows or each of its columns for every value the blur test passes;
// false, with only cells that hold a passing point lit, when that does not
// pay (walk_tuning.h) or its budget ran out.
bool light_lines(const Walk& walk, const Block& a, std::size_t ga, std::size_t gb, std::size_t ja,
                 std::size_t jb);
// Whether light_lines might pay for block a at all: even at the least a line
// costs (line_linear a value the blur test passes) its fewer lines must cost
// well below its points. Inline, since most blocks of most windows fail it.
inline bool lines_may_pay(const Equation& e, const Block& a) {
  if (!e.poly.ok || e.never || e.limit == INT32_MAX) return false;
  const std::uint64_t targets = e.limit < 0 ? 1 : 2 * std::uint64_t(e.limit) + 2;
  const std::uint64_t lines = std::min(a.r1 - a.r0, a.c1 - a.c0);
  return lines * targets * line_linear * lines_margin <= points(a);
}
// The sweep of a run's column groups by roots (walk_probe.cpp): lights
// cells of the column groups [g0, g1) and row groups [j0, j1) at points of
// them that test_point passes, found as roots of left - right along columns
// chosen so that their roots are many; cells it leaves are walked as before.
// told, when given, gets each point that lit a cell, with its cell; classes
// caps the classes of roots visited a column group.
struct Swept {
  std::int32_t x, y;
  std::size_t g, j;  // its column group and row group
};
void sweep_columns(const Grid& grid, const Equation& e, std::size_t g0, std::size_t g1,
                   std::size_t j0, std::size_t j1, RunLit& done, std::vector<Swept>* told = nullptr,
                   std::uint32_t classes = sweep_classes);
// The sweep of column group g (the world points b, its rows those of the row
// groups [j0, j1)) of a form of degree 1 in y by the roots of each of its
// columns (walk_sweep.cpp): lights in lit, of which open cells are not lit
// yet, cells at points of them that test_point passes, within budget tries.
void sweep_linear(const Grid& grid, const Equation& e, const Box& b, std::size_t g, std::size_t j0,
                  std::size_t j1, Lit& lit, std::size_t open, std::vector<Swept>* told,
                  std::uint32_t budget);

// The sweep of world rows (walk_rows.cpp): where the figure is swept by
// rows over this window, lights the cells of the column groups [g0, g1) and
// row groups [j0, j1) that hold a passing point, every one of them but in
// the row groups set in left (counted from j0), which are walked as before;
// false, with nothing lit, where it is not.
// Whether a figure's form may be swept by rows or by columns at all: what
// the sweeps ask first, inline, since most figures of most windows fail it.
inline bool may_sweep_rows(const PolyForm& f) {
  return f.ok && f.dx >= 1 && f.dx <= 2 && f.dx < f.dy;
}
inline bool may_sweep_columns(const PolyForm& f) {
  return has_form(f) && (f.natoms > 0 || (f.dy >= 1 && f.dy <= 2 && f.dx > f.dy));
}
bool light_by_rows(const Grid& grid, const Equation& e, std::size_t g0, std::size_t g1,
                   std::size_t j0, std::size_t j1, RunLit& done, Lit& left);

// Whether the bounds of e over the world columns [x0, x0 + width) and rows
// (y1 - height, y1] spread over the whole 32-bit circle, as they do over
// any window across the ends of the range: where a figure wraps so, its
// blocks' bounds decide little and the sweeps by lines pay.
inline bool spans_circle(const Equation& e, std::int32_t x0, std::int32_t y1, std::uint64_t width,
                         std::uint64_t height) {
  const std::int64_t x1 = std::int64_t{x0} + static_cast<std::int64_t>(width) - 1;
  const std::int64_t y0 = std::int64_t{y1} - static_cast<std::int64_t>(height) + 1;
  if (x1 > INT32_MAX || y0 < INT32_MIN) return true;
  const Box b{x0, static_cast<std::int32_t>(x1), static_cast<std::int32_t>(y0), y1};
  std::uint64_t spread = 0;
  return bound_box(e, b, spread) == Verdict::some && spread >= (std::uint64_t{1} << 32) - 1;
}

// The slot of a thread's kept tables or memos (at most `most` of a kind) that
// the next one takes: a new one while there are fewer, else the oldest, in
// turn; next is where the turn is.
template <class T>
std::size_t keep_slot(std::vector<T>& kept, std::size_t& next, std::size_t most) {
  if (kept.size() < most) {
    kept.emplace_back();
    return kept.size() - 1;
  }
  const std::size_t i = next;
  next = (next + 1) % most;
  return i;
}

// The sweep of world columns (walk_columns.cpp): whether figure e is swept
// by columns over the world columns [x0, x0 + width) and rows (y1 - height,
// y1] (left - right of degree 1 or 2 in y, its atoms reading x alone, or a
// polynomial of a higher degree in x; every check with a polynomial; rows
// of few targets for its height; the bounds of the window the whole
// circle); and the sweep itself, which lights the cells of the column groups
// [g0, g1) and row groups [j0, j1) that hold a passing point, every one of
// them but in the column groups whose bits (from g0) it returns, which are
// walked as before.
bool columns_pay(const Equation& e, std::int32_t x0, std::int32_t y1, std::uint64_t width,
                 std::uint64_t height);
std::uint32_t light_by_columns(const Grid& grid, const Equation& e, std::size_t g0, std::size_t g1,
                               std::size_t j0, std::size_t j1, RunLit& done);

// The tables of a separable figure (walk_tables.cpp): decides the cells
// [ga, gb) x [ja, jb) from a table of g over each column group and one
// lookup a row; a cell the tables cannot decide (a check is 0 in too many of
// its lines) is walked without them.
void light_tables(const Walk& walk, std::size_t ga, std::size_t gb, std::size_t ja, std::size_t jb);
// Whether tables might pay for the cells [ga, ...) x [ja, ...): wide enough
// column groups for a table to be worth building, not so wide that its room
// passes the thread's bound, and cells of enough points that one lookup a
// row beats their tests. Inline: the blocks of most windows fail it at once.
inline bool tables_may_pay(const Walk& walk, std::size_t ga, std::size_t ja) {
  if (walk.sep == nullptr || walk.e.never) return false;
  const Group& c = (*walk.grid.cols)[ga];
  const Group& r = (*walk.grid.rows)[ja];
  const std::uint32_t w = c.w1 - c.w0;
  return w >= table_least && w <= table_most && std::uint64_t{w} * (r.w1 - r.w0) >= table_points;
}

// The tables of one period down each column (walk_residues.cpp): decides
// the cells [ga, gb) x [ja, jb) one world column at a time, for a figure
// whose Periodic has rows; a column group whose columns fall into too many
// stretches for tables is walked by walk_cells without them.
void light_residues(const Walk& walk, std::size_t ga, std::size_t gb, std::size_t ja,
                    std::size_t jb);

// The table of one period (walk_periodic.cpp): decides the cells [ga, gb) x
// [ja, jb) of block a (the world points b); false, with nothing lit, when
// that cannot be done or would cost too much.
bool light_periodic(const Walk& walk, const Block& a, const Box& b, std::size_t ga, std::size_t gb,
                    std::size_t ja, std::size_t jb);

}  // namespace eq
