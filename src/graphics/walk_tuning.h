// The walk's tuning: how much it claims and tests at a time, when a block of
// points is bounded before it is tested, and when a shortcut is given up for
// the plain test. None of these changes a pixel, only how soon it is known:
// every shortcut they choose proves what it skips (see walk_parts.h). The
// figures were measured on the stock figures at the default window and at
// windows up to a thousand times larger each way.
#pragma once

#include <cstddef>
#include <cstdint>

namespace eq {

// How much is taken at a time.
inline constexpr std::uint32_t chunk = 2048;      // rows tested per test_column_bits call
inline constexpr std::uint32_t run_groups = 8;    // column groups claimed at a time: one run
inline constexpr std::uint32_t listen_rows = 48;  // row groups between tellings of a lone walk
// A lone walk with a listener is told in pieces of listen_rows only from
// this many world points a pixel: below it a whole run is short (the stock
// figures' run at ten times the default window takes a fifth of a
// millisecond), and one column group at a time would make the walk itself
// two to three times slower.
inline constexpr std::uint64_t listen_points = 1024;
inline constexpr std::uint32_t probe = 32;     // the first rows tested of a tall group
inline constexpr std::uint32_t skip_len = 64;  // shorter lit stretches are tested through

// When a block of several points a cell is bounded before its points are
// tested (worth_bounding). Bounding one block costs about as much as testing
// a thousand points of a small block (whose columns are short tests each),
// as measured on huge windows, so a block of at least always_points is
// always bounded; a smaller one only when it holds at least least_points,
// cell_points a cell on average (never on the default window, one point a
// cell), and the bounds of the blocks around it have been narrowing (a
// pattern such as a remainder keeps its bounds wide however small the
// block, and there bounding only costs).
inline constexpr std::uint64_t always_points = 1 << 16;
inline constexpr std::uint64_t least_points = 1024;
inline constexpr std::uint64_t cell_points = 8;

// When a run of one point a cell is bounded before it is tested: a run of
// at least this many points, and only a whole run. This is not the rule of
// worth_bounding: there a cell holds many points and its first passing point
// ends its test, so a bound must save far more points than it costs; here a
// cell is one point, every point is tested unless the bound decides the whole
// run, and one bound costs about as much as testing one whole column, so a
// run of a few columns is worth one bound, and smaller blocks, measured, cost
// more than their bounds save.
inline constexpr std::uint64_t unit_bound_points = 2048;

// The lattice points of the moduli are tried once in each cell of a block of
// at most lattice_cells cells that the bounds leave undecided.
inline constexpr std::uint64_t lattice_cells = 64;

// A periodic figure is decided from a table of one period over a block of
// at least period_cells cells, when building the table tests at most
// period_points points a cell; else its points are tested.
inline constexpr std::uint64_t period_cells = 32;
inline constexpr std::uint64_t period_points = 64;

// A stretch of one column's rows of a figure periodic down its columns is
// decided from a table of one period (walk_residues.cpp) when it holds at
// least residue_rows periods; else its rows are tested. A block is walked
// so when it has at least residue_block periods of rows.
inline constexpr std::uint32_t residue_rows = 4;
inline constexpr std::uint32_t residue_block = 4;
// A column group is walked without those tables once one of its columns
// needs more than residue_pieces stretches (its columns cost more bounds
// than tests), or residue_columns columns leave some of its cells unlit:
// cells of no passing point, or of few, cost a table at every column.
inline constexpr int residue_pieces = 32;
inline constexpr std::uint32_t residue_columns = 1u << 31;

// A cell left undecided is probed first (walk_probe.cpp) when the side it
// solves along holds at least probe_len points: a root lands in the cell
// about once in 2^32 / probe_len tries, so a shorter cell rarely pays for
// its probe. At most probe_lines lines and probe_targets values of the blur
// test a line are tried, and probe_classes classes of roots visited in all,
// so that a cell the probe cannot prove costs a few microseconds at most.
inline constexpr std::uint64_t probe_len = 1 << 16;
inline constexpr std::uint32_t probe_lines = 16;
inline constexpr std::uint32_t probe_targets = 32;
inline constexpr std::uint32_t probe_classes = 1 << 14;

// A block is decided line by line (walk_lines.cpp) when solving its lines
// costs at most 1 / lines_margin of testing its points, a root search along
// a line counted as line_points tests a degree (line_linear for a line of
// degree 0 or 1, solved by one inverse), for each value the blur test
// passes. One search visits at most line_classes classes of roots and keeps
// at most line_room of them, and at most line_misses points tested over one
// block, and line_misses_each more a line, may fail (the zeros of a check,
// where the form breaks) before the block is given up.
inline constexpr std::uint64_t line_points = 256;
inline constexpr std::uint64_t line_linear = 16;
// A quadratic line is solved in closed form too (a square completed, or
// Newton's steps from the roots modulo 2), what its targets share worked
// out once a line (eqn/roots.h, Quadratic) and only the targets that may
// have roots visited, the roots of long runs of targets stepped: 2 to 3 ns
// a target where the square completes with an even middle term, 6 to 9
// with an odd one, 10 to 15 where the leading term is even, where a point's
// test takes about 1.2 (it was 15 to 40 ns a target, each solved alone).
inline constexpr std::uint64_t line_quadratic = 8;
// Nor, where a cell is at most open_cell_side points a side (its longer
// one), when they cost more than walking the block's open cells would:
// about open_cell_tests tests a point of a cell's side each (bounds of boxes
// down to lines of the cell). Measured at cells of 1,000 a side on wrapped conics: there the
// bounds of a cell cost what solving its share of columns for 370 targets
// does. Larger cells left open are the hard ones (they hold no passing
// point, or few), and their walk costs far more: there lines pay.
inline constexpr std::uint64_t open_cell_tests = 24;
// Where the values of a form of degree at most 2 over every cell span less
// than 2^32 / narrow_cell_part, the bounds decide a cell for about
// narrow_cell_tests tests instead: measured on the random conics at 100
// times the default window (cells of 100 points a side, spans of 10^7 to
// 10^8), where the walk of cells by bounds took about 30 ns a cell (0.01 s
// a figure) and lines of the whole height 0.05 to 0.1 s a figure.
inline constexpr std::uint64_t narrow_cell_part = 8;
inline constexpr std::uint64_t narrow_cell_tests = 32;
inline constexpr std::uint64_t open_cell_side = 4096;
inline constexpr std::uint64_t lines_margin = 4;
inline constexpr std::uint32_t line_classes = 1 << 10;
inline constexpr std::uint32_t line_misses = 1 << 12;
inline constexpr std::uint32_t line_misses_each = 64;
inline constexpr int line_room = 64;
// The solved columns a thread keeps (walk.h, LineMemo): one a figure of a
// store of up to max_memos polynomial figures, each of at most memo_classes
// classes (most hold a few a column). A lone walk takes every figure over
// one piece of rows before the next piece, so with fewer memos than such
// figures each piece solves their columns again: the eight random conics at
// a thousand times the default window took 68 s alone with 4 memos.
inline constexpr std::size_t max_memos = 16;
inline constexpr std::size_t memo_classes = 1 << 20;
// The mirrored figures whose passing columns a thread keeps (walk.h,
// MirrorMemo): a row group's spans are a few where the figure wraps (most
// rows' columns fall outside the window) and merged where it does not.
inline constexpr std::size_t max_mirrors = 4;
// A run of a polynomial figure whose column groups are at least sweep_len
// world columns wide, and which is at least sweep_rows world rows high, is
// swept by roots first (walk_probe.cpp, sweep_columns): a column's roots are
// spread over the whole circle, so a short run holds few of them. Each
// column group's columns are solved in pieces of 2^(bits of its width -
// sweep_cut), and at most sweep_classes classes of roots visited; the
// sweep of a group ends after sweep_first classes if none lit a cell (a
// figure that passes sparsely: a fraction of a millisecond lost), after
// sweep_dry once some did. Measured on runs of 8 x 480 cells of the stock
// conics: at cells of 3.3e6 points a side it lights every cell; at 62,500 a
// side, 71 to 97 % of them for 0.6 to 1.3 ms a run (the roots of a quadratic
// column or anchor row listed from their classes, found in closed form; 150
// to 360 ms when they were lifted a bit at a time), where the search by
// tests costs about 1.5 ms a cell. Narrower groups (the stock figures'
// windows up to a thousand times the default) never reach it.
inline constexpr std::uint32_t sweep_len = 4096;
inline constexpr std::uint32_t sweep_rows = 1 << 20;
inline constexpr int sweep_cut = 2;
inline constexpr std::uint32_t sweep_classes = 1 << 23;
inline constexpr std::uint32_t sweep_first = 1 << 18;
inline constexpr std::uint32_t sweep_dry = 1 << 21;
// At most sweep_targets values of the blur test are swept for, those whose
// roots are likely the most first (walk_probe.cpp, by_zeros), and each search
// of a piece costs a class: a blur of millions would otherwise sweep on.
inline constexpr std::uint32_t sweep_targets = 1024;
// A column group of a form of degree 1 in y is swept column by column
// instead (walk_sweep.cpp): every column's roots of every target, at most
// sweep_line_targets targets a column, a try each (and each root past a
// target's first), within the budget of sweep_classes tries; it ends once
// the tries since the last cell lit exceed sweep_line_dry times those an
// open cell should cost (2^32 / its rows over the open cells). Measured on
// x * y = 5000 at cells of 62,500 points a side: 87 to 100 % of a run's
// cells lit for 4 to 10 ms, where the anchor's sweep lit none.
inline constexpr std::uint32_t sweep_line_targets = 4096;
inline constexpr double sweep_line_dry = 8;

// A polynomial of degree 1 or 2 in x and higher in y is swept by world rows
// (walk_rows.cpp) over a window whose bounds span the whole circle, where
// solving a row for every target, line_quadratic tests each, costs at most
// 1 / rows_margin of testing the row's points.
inline constexpr std::uint64_t rows_margin = 4;

// A separable figure's cells are decided by tables of g over their column
// groups (walk_tables.cpp), where a column group is table_least to
// table_most world columns wide and a cell holds at least table_points
// points: in place of the tests of a block not worth its bound, for a cell
// the bounds leave open, and for a block of at most table_cells cells whose
// bounds span the whole circle. A lookup costs about 6 ns, a row of a cell
// one or two, against a test a point or a line solved by roots: the stock
// ellipse over cells of 1855 x 1686 points (x * x wraps) took 21 to 23 s on
// one thread and takes 2.2 to 3 s; the stock store at 30 times the default
// window 2 % fewer instructions, and at 100 times (where the bounds decide
// nearly every block) 0.2 % more, for the separable form's checks. A
// thread keeps max_columns tables, one for each column group of a run,
// reused down its rows, each under 32 bytes a column (at most 1.2 MB).
inline constexpr std::uint64_t table_cells = 64;
inline constexpr std::uint32_t table_least = 16;
inline constexpr std::uint32_t table_most = 1 << 16;
inline constexpr std::uint64_t table_points = 32;
inline constexpr std::size_t max_columns = run_groups;
// Beside its buckets, a table marks 2^mark_bits times as many finer ones
// (at most 2^max_mark_bits) that hold a value, so that most lookups end at
// one or two bits: the marks of a column group of 1855 columns fit 8 KB.
inline constexpr int mark_bits = 4;
inline constexpr int max_mark_bits = 20;
// A table is given up where more than table_broken of its columns have a
// check of x at 0, and a cell where more than that many of its rows have a
// check of y at 0: their points are tested one by one.
inline constexpr std::uint32_t table_broken = 8;

// The tables of one period a thread keeps over one walk (walk.h): several a
// figure, since where a polynomial changes sign or a factor is 0 (at an
// axis) the figure passes differently on either side, and a thread's runs
// cross such a line again and again.
inline constexpr std::size_t max_tables = 8;

}  // namespace eq
