// The walk of a figure periodic down each column (eqn/analysis.h: the
// rows of Periodic) over a block, one world column at a time: where
// periodic_over proves the figure's conditions over a stretch of one
// column's rows, rows a period apart pass alike, so a table of one period
// of rows, tested, tells every row group of the stretch; elsewhere the rows
// are tested. Every row of every column is so decided, so a cell left unlit
// holds no passing point. It pays where the values wrap across columns
// (x * x * x over a wide column group), which spoils the table of the
// period both ways, but not at one x.
#include "graphics/walk_parts.h"

namespace eq {

namespace {

// Tests the rows of the row groups [ja, jb) not lit yet at column x, one
// group at a time, and lights those with a passing row.
void test_groups(const Walk& walk, std::int32_t x, std::size_t ja, std::size_t jb, Lit& lit) {
  const Groups& rows = *walk.grid.rows;
  for (std::size_t j = ja; j < jb; ++j) {
    if (lit.test(j - walk.j0)) continue;
    for (std::uint32_t o = rows[j].w0; o < rows[j].w1;) {
      const std::uint32_t n = std::min(chunk, rows[j].w1 - o);
      if (test_column_bits(walk.e, x, wrap_sub(walk.grid.starty, to_s(o)), n, walk.scratch.bits)) {
        lit.set(j - walk.j0);
        break;
      }
      o += n;
    }
  }
}

// Decides the row groups [ja, jb) of column x: from a table of one period
// where the conditions hold over all their rows and there are enough of
// them, else by halves, down to one group, whose rows are tested, as are
// rows too few for a table. False, with only groups that hold a passing row
// lit, once the stretches decided, counted in pieces, pass residue_pieces.
bool decide_column(const Walk& walk, std::int32_t x, std::size_t ja, std::size_t jb, Lit& lit,
                   int& pieces) {
  const std::size_t from = ja - walk.j0, to = jb - walk.j0;
  if (lit.next(from, to, false) == to) return true;
  const Groups& rows = *walk.grid.rows;
  const std::uint32_t top = rows[ja].w0, bottom = rows[jb - 1].w1;
  const std::uint32_t m = static_cast<std::uint32_t>(walk.periodic.rows);
  if (bottom - top < residue_rows * m) {
    test_groups(walk, x, ja, jb, lit);
    return true;
  }
  // The column's rows [top, bottom), as a box; none across the ends of the range.
  const std::int64_t ytop = std::int64_t{walk.grid.starty} - top;
  const std::int64_t ylow = std::int64_t{walk.grid.starty} - (bottom - 1);
  const Box b{x, x, static_cast<std::int32_t>(ylow), static_cast<std::int32_t>(ytop)};
  if (ylow >= INT32_MIN && periodic_over(walk.e.prog, walk.periodic, b)) {
    if (++pieces > residue_pieces) return false;
    // Row offset top + i passes as top + (i mod m) does: bit i of the table,
    // kept twice over so that the residues of a group never wrap round it.
    std::uint64_t* bits = walk.scratch.bits;
    if (!test_column_bits(walk.e, x, static_cast<std::int32_t>(ytop), m, bits)) return true;
    std::uint64_t twice[4] = {bits[0], m > 64 ? bits[1] : 0, 0, 0};
    for (std::uint32_t i = 0; i < m; ++i)
      if ((twice[i / 64] >> (i % 64)) & 1)
        twice[(m + i) / 64] |= std::uint64_t{1} << ((m + i) % 64);
    // The groups follow each other, so their first residues step along.
    std::uint32_t i0 = 0, last = 0, step = 0;
    for (std::size_t j = from; j < to; ++j) {
      const Group& r = rows[walk.j0 + j];
      const std::uint32_t n = r.w1 - r.w0;
      if (!lit.test(j) && (n >= m || next_bit(twice, i0, i0 + n, true) < i0 + n)) lit.set(j);
      if (n != last) {
        last = n;
        step = n % m;
      }
      i0 += step;
      if (i0 >= m) i0 -= m;
    }
    return true;
  }
  if (jb - ja == 1) {
    test_groups(walk, x, ja, jb, lit);
    return ++pieces <= residue_pieces;
  }
  // Most often a value changes sign at y = 0 (y itself, x * y): the group of
  // that row apart, else halves.
  if (ylow >= INT32_MIN && ylow < 0 && ytop > 0) {
    const std::size_t jz = group_of(walk.grid, to_u(walk.grid.starty));
    if (jz > ja && !decide_column(walk, x, ja, jz, lit, pieces)) return false;
    if (!decide_column(walk, x, jz, jz + 1, lit, pieces)) return false;
    return jz + 1 == jb || decide_column(walk, x, jz + 1, jb, lit, pieces);
  }
  const std::size_t jm = ja + (jb - ja) / 2;
  return decide_column(walk, x, ja, jm, lit, pieces) && decide_column(walk, x, jm, jb, lit, pieces);
}

}  // namespace

void light_residues(const Walk& walk, std::size_t ga, std::size_t gb, std::size_t ja,
                    std::size_t jb) {
  const Groups& cols = *walk.grid.cols;
  const std::size_t from = ja - walk.j0, to = jb - walk.j0;
  for (std::size_t g = ga; g < gb; ++g) {
    Lit& lit = walk.done[g - walk.g0];
    bool whole = true;
    for (std::uint32_t dx = cols[g].w0; dx < cols[g].w1 && whole && lit.next(from, to, false) < to;
         ++dx) {
      int pieces = 0;
      whole = dx - cols[g].w0 < residue_columns &&
              decide_column(walk, wrap_add(walk.grid.startx, to_s(dx)), ja, jb, lit, pieces);
    }
    if (whole) continue;
    // What the column given up on lit holds a passing point; the rest of
    // the group is walked afresh.
    Walk plain = walk;
    plain.residues = false;
    walk_cells(plain, g, g + 1, ja, jb, Trend{}, false);
  }
}

}  // namespace eq
