// The walk of one figure over a run of column groups within one stripe, the
// figures taken from the last to the first: cells that a later figure lit
// are not tested again, large blocks of cells are bounded first (eqn/bounds.h)
// so that those proved empty are skipped and those proved full lit without a
// test, and what is left is tested in whole world columns with the compiled
// equation (the words are those of raster.h; a cell is one column group by
// one row group, the pixels one point of it lights).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "eqn/analysis.h"
#include "eqn/bounds.h"
#include "eqn/equation.h"
#include "eqn/roots.h"
#include "eqn/separable.h"
#include "graphics/mapping.h"
#include "graphics/screen.h"
#include "graphics/walk_bits.h"
#include "graphics/walk_tuning.h"

namespace eq {

struct RowSweeps;  // walk_rows.h

// A figure compiled, ready to walk.
struct Drawable {
  const Equation* e;
  std::uint8_t code;  // its colour
};

// What the walk of any figure over one window reads: the window's top left
// corner, its row ratio, its groups, and the pixels it paints: px[y x stride
// + x] is pixel (x, y) of the screen the groups' positions are on.
struct Grid {
  std::int32_t startx, starty;
  float ratioy;
  const Groups* cols;
  const Groups* rows;
  std::uint8_t* px;
  std::size_t stride;
  // What the threads of the walk share of the sweep of world rows; null
  // where no one made room for it, and then no figure is swept so.
  RowSweeps* sweeps = nullptr;
};

// The sums of the table of which points of one whole period of a periodic
// figure pass (walk_periodic.cpp), kept for the thread's later blocks: where
// the figure's conditions hold over the box it was built from and a later
// block taken together, the points of both pass alike at equal residues,
// so the later block reads these sums instead of testing a period again.
// A table is known by the figure's program and blur, not by where its
// Equation lies: a compiled figure may be freed and another made at the same
// address between two walks, and a table must never pass to it.
inline constexpr std::size_t period_side = max_period + 1;
struct PeriodTable {
  Program prog;            // of the figure it was built for
  std::int32_t limit = 0;  // and its blur test
  bool never = false;
  Box b;                            // the points the table was built from
  std::vector<std::uint16_t> sums;  // (period + 1) squared
};
// The classes of roots (and of zeros of checks) of the columns [c0, c1) of
// a figure over the window's whole height (walk_lines.cpp), kept while a lone
// walk takes the rows of one column group in pieces: each piece would solve
// the same columns again, and a class of roots over the whole height holds
// every root of a piece of it. Known, as a PeriodTable, by program and blur.
struct LineMemo {
  Program prog;
  std::int32_t limit = 0;
  std::uint32_t c0 = 0, c1 = 0;
  bool failed = false;               // a column gave up: the pieces are walked as before
  std::vector<std::uint32_t> first;  // the classes of column c0 + i: ps[first[i], first[i + 1])
  std::vector<Progression> ps;
};

// Which column groups of the window a mirrored explicit figure passes in
// each row group (walk_mirrored.cpp), worked out for a row group the first
// time a run of the thread needs it and kept for the thread's later runs: a
// figure whose centre leaps about a row is worked out row by row, and each
// run of a few column groups would otherwise work out every world row of the
// window again. Known by the transposed figure's program and blur, and by
// the window's groups.
struct MirrorMemo {
  Program prog;
  std::int32_t limit = 0;
  bool never = false;
  std::int32_t startx = 0, starty = 0;
  const Groups* cols = nullptr;
  const Groups* rows = nullptr;
  std::size_t words = 0;            // a row group's bits: one a column group
  std::vector<std::uint8_t> made;   // a flag a row group
  std::vector<std::uint64_t> bits;  // row group j's at words * j
};

// The values g(x) of a separable figure (eqn/separable.h) over one column
// group, bucketed by their top bits (walk_tables.cpp), kept for the rows of
// the run below it: the cells of a column group are decided from one table.
// Known by what it holds: g, the checks of x, and the world columns.
struct ColumnTable {
  Univariate g;
  Univariate xchecks[max_check_forms];
  std::uint8_t nx = 0;
  std::int32_t x0 = 0;  // the first world column
  std::uint32_t n = 0;  // columns
  bool built = false;
  bool usable = false;                // at most table_broken broken columns: the rest were bucketed
  int shift = 31;                     // a value v is in bucket v >> shift
  std::vector<std::uint32_t> starts;  // bucket b holds keys[starts[b], starts[b + 1])
  // g(x) << 32 | (x - x0) for every column not broken, in ascending order:
  // where g crowds a few buckets (x * x near 0) a lookup halves its bucket.
  std::vector<std::uint64_t> keys;
  std::vector<std::uint32_t> broken;  // offsets of the columns where a check of x is 0
  // A bit for each of 2^(32 - mark_shift) finer buckets: whether any value
  // lies in it, so that most lookups end at one bit.
  int mark_shift = 31;
  std::vector<std::uint64_t> marks;
};

// The residues of y that each of the first n row groups of a walk reach,
// modulo a period m, for the rows whose offset 0 is at world y top: residue
// i of row group j at bit i % 64 of lo_words[j] (i < 64) or hi_words[j].
// The same for every column group and block of the walk, and for every
// figure of that period; the eight entries from n on are 0 (a block's cells
// are looked at eight at a time), and the ones after those never read.
struct PeriodRows {
  const void* rows = nullptr;  // the walk's row groups they were found for
  std::int64_t m = 0, top = 0;
  std::size_t n = 0;
  std::array<std::uint64_t, max_row_groups + 8> lo_words, hi_words;  // set once found
};

// A thread's room for the results of one column test, a bit a row, for the
// table of one period of a periodic figure, and for the whole periods it
// keeps over one walk (allocated only once a figure needs one).
struct Scratch {
  std::uint64_t bits[chunk / 64];
  std::uint16_t sums[period_side * period_side];
  // The row groups' residues of the last two periods walked (a store may
  // hold figures of two periods, walked in turn over each run).
  std::array<PeriodRows, 2> period_rows;
  std::size_t next_rows = 0;         // the one given up next
  std::vector<PeriodTable> tables;   // at most max_tables
  std::size_t replace = 0;           // the one given up next when all are taken
  std::vector<LineMemo> memos;       // at most max_memos
  std::size_t next_memo = 0;         // the one given up next when all are taken
  std::vector<ColumnTable> columns;  // at most max_columns
  std::size_t next_column = 0;       // the one given up next when all are taken
  std::vector<MirrorMemo> mirrors;   // at most max_mirrors
  std::size_t next_mirror = 0;       // the one given up next when all are taken
};
static_assert(chunk % 64 == 0 && chunk >= max_row_groups);

// The cells of a run that figures walked so far have lit: done[g - g0] for
// column group g of the run [g0, g1).
using RunLit = std::array<Lit, run_groups>;

// Walks figure f over the column groups [g0, g1) (at most run_groups of them)
// and the row groups [j0, j1), skipping the cells done holds and adding to it
// those f lights, painting only the pixel columns [x0, x1) of its stripe;
// true if it painted.
bool walk_figure(const Grid& grid, const Drawable& f, std::int32_t x0, std::int32_t x1,
                 std::size_t g0, std::size_t g1, std::size_t j0, std::size_t j1, RunLit& done,
                 Scratch& scratch);

}  // namespace eq
