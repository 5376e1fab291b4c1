// The walk of a periodic figure (eqn/analysis.h) over a block from a table
// of one period: where periodic_over proves the figure's conditions hold
// over the block (or over the hull of it and the box a kept table was
// built from), points a period apart pass alike, so which points of one
// whole period pass, tested once, tells every cell of the block: a cell
// passes exactly when one of the residue classes its points reach passes.
// The table is kept for the thread's later blocks of the same figure.
#include "graphics/walk_parts.h"

namespace eq {

namespace {

// x modulo m, from 0 to m - 1.
std::int64_t residue(std::int64_t x, std::int64_t m) {
  const std::int64_t r = x % m;
  return r < 0 ? r + m : r;
}

// The first of m values from lo on, or of the last m up to hi where those
// would pass the end of the 32-bit range (lo <= hi, m at most 2^31).
std::int32_t grown_from(std::int32_t lo, std::int32_t hi, std::int64_t m) {
  if (std::int64_t{lo} + m - 1 <= INT32_MAX) return lo;
  return static_cast<std::int32_t>(std::int64_t{hi} - m + 1);
}

// The smallest box that holds a and b.
Box hull(const Box& a, const Box& b) {
  return Box{std::min(a.x0, b.x0), std::max(a.x1, b.x1), std::min(a.y0, b.y0),
             std::max(a.y1, b.y1)};
}

// Whether table p was built for figure e: the same blur test and program,
// the short fields first, since most tables met are of other figures.
bool same_figure(const PeriodTable& p, const Equation& e) {
  const Program& a = p.prog;
  const Program& b = e.prog;
  return p.limit == e.limit && p.never == e.never && a.count == b.count && a.nx == b.nx &&
         a.ny == b.ny && a.lval == b.lval && a.rval == b.rval && a == b;
}

// The kept table of one whole period of the walk's figure that holds for box b
// too, or none.
const std::uint16_t* kept_sums(const Walk& walk, const Box& b) {
  for (std::size_t i = 0; i < walk.scratch.tables.size(); ++i) {
    const PeriodTable& p = walk.scratch.tables[i];
    const auto bit = static_cast<std::uint8_t>(1u << i);
    if (!(walk.known.compared & bit)) {
      walk.known.compared |= bit;
      if (same_figure(p, walk.e)) walk.known.same |= bit;
    }
    if ((walk.known.same & bit) && periodic_over(walk.e.prog, walk.periodic, hull(p.b, b)))
      return p.sums.data();
  }
  return nullptr;
}

// Room to keep the table of one whole period of the walk's figure, built from b:
// a free one, or the one given up next.
std::uint16_t* keep_sums(const Walk& walk, const Box& b, std::size_t side) {
  std::vector<PeriodTable>& tables = walk.scratch.tables;
  const std::size_t i = keep_slot(tables, walk.scratch.replace, max_tables);
  PeriodTable* slot = &tables[i];
  const auto bit = static_cast<std::uint8_t>(1u << i);
  walk.known.compared |= bit;  // built for this figure now, whatever it held before
  walk.known.same |= bit;
  slot->prog = walk.e.prog;
  slot->limit = walk.e.limit;
  slot->never = walk.e.never;
  slot->b = b;
  slot->sums.resize(side * side);
  return slot->sums.data();
}

}  // namespace

bool light_periodic(const Walk& walk, const Block& a, const Box& b, std::size_t ga, std::size_t gb,
                    std::size_t ja, std::size_t jb) {
  const std::int64_t m = walk.periodic.period;
  const std::size_t side = static_cast<std::size_t>(m + 1);
  const std::size_t um = static_cast<std::size_t>(m);
  const std::uint16_t* sums = kept_sums(walk, b);
  if (sums == nullptr) {
    // The table holds the residues of the block's points: those of its first
    // m columns and rows, or all of them when it is narrower.
    const std::int64_t bw = std::min<std::int64_t>(m, std::int64_t{b.x1} - b.x0 + 1);
    const std::int64_t bh = std::min<std::int64_t>(m, std::int64_t{b.y1} - b.y0 + 1);
    const std::uint64_t cells = std::uint64_t{gb - ga} * (jb - ja);
    if (static_cast<std::uint64_t>(bw * bh) > cells * period_points) return false;
    if (!periodic_over(walk.e.prog, walk.periodic, b)) return false;
    // A block narrower than the period is widened to a whole one where the
    // conditions hold over that too, so that the table can be kept.
    Box src = b;
    if (bw < m || bh < m) {
      const std::int32_t wx = grown_from(b.x0, b.x1, m), wy = grown_from(b.y0, b.y1, m);
      const Box wide{wx, static_cast<std::int32_t>(wx + m - 1), wy,
                     static_cast<std::int32_t>(wy + m - 1)};
      if (periodic_over(walk.e.prog, walk.periodic, hull(b, wide))) src = hull(b, wide);
    }
    const std::int64_t tw = std::min<std::int64_t>(m, std::int64_t{src.x1} - src.x0 + 1);
    const std::int64_t th = std::min<std::int64_t>(m, std::int64_t{src.y1} - src.y0 + 1);
    // table[residue of y][residue of x]: whether the points of that class
    // pass. The residues step along with x and y, one a column and one a
    // row, so that filling the table divides only once each way.
    const std::size_t ytop = static_cast<std::size_t>(residue(src.y0 + th - 1, m));
    bool table[max_period][max_period] = {};
    std::size_t rx = static_cast<std::size_t>(residue(src.x0, m));
    for (std::int64_t c = 0; c < tw; ++c, rx = rx + 1 == um ? 0 : rx + 1) {
      const std::int32_t x = static_cast<std::int32_t>(src.x0 + c);
      // Rows src.y0 .. src.y0 + th - 1, from the top.
      test_column_bits(walk.e, x, static_cast<std::int32_t>(src.y0 + th - 1),
                       static_cast<std::uint32_t>(th), walk.scratch.bits);
      std::size_t ry = ytop;
      for (std::int64_t i = 0; i < th; ++i, ry = ry == 0 ? um - 1 : ry - 1)
        table[ry][rx] = (walk.scratch.bits[i / 64] >> (i % 64)) & 1;
    }
    // sums[i * side + j]: the passing points among residues of y below i and
    // of x below j; a cell's residues may wrap round the period, and then
    // its rectangle is summed in up to four pieces. A whole period is
    // kept for the blocks after this one.
    std::uint16_t* out = tw == m && th == m ? keep_sums(walk, src, side) : walk.scratch.sums;
    for (std::size_t j = 0; j < side; ++j) out[j] = 0;
    for (std::size_t i = 1; i < side; ++i) {
      out[i * side] = 0;
      std::uint16_t row = 0;
      for (std::size_t j = 1; j < side; ++j) {
        row = static_cast<std::uint16_t>(row + table[i - 1][j - 1]);
        out[i * side + j] = static_cast<std::uint16_t>(out[(i - 1) * side + j] + row);
      }
    }
    sums = out;
  }
  const Groups& cols = *walk.grid.cols;
  const Groups& rows = *walk.grid.rows;
  const std::size_t from = ja - walk.j0, to = jb - walk.j0;
  // The residue of each row group's lowest row and its height (cut to the
  // period), found once for all the column groups.
  std::array<std::uint8_t, max_row_groups> iys, nys;
  static_assert(max_period <= 256);
  for (std::size_t j = from; j < to; ++j) {
    const Group& r = rows[walk.j0 + j];
    // Its world rows run down from starty - w0; the lowest is the last.
    const std::int64_t ylow = std::int64_t{b.y1} - (r.w1 - 1 - a.r0);
    iys[j] = static_cast<std::uint8_t>(residue(ylow, m));
    nys[j] = static_cast<std::uint8_t>(std::min<std::int64_t>(m, r.w1 - r.w0) - 1);
  }
  for (std::size_t g = ga; g < gb; ++g) {
    Lit& lit = walk.done[g - walk.g0];
    // World columns of the group: x from startx + w0 on, within the block.
    const std::int64_t x0 = std::int64_t{b.x0} + (cols[g].w0 - a.c0);
    const std::size_t jx = static_cast<std::size_t>(residue(x0, m));
    const std::size_t nx =
        static_cast<std::size_t>(std::min<std::int64_t>(m, cols[g].w1 - cols[g].w0));
    // below[i]: the passing points among residues of y below i and the
    // group's residues of x, which may wrap round the period.
    const std::size_t j1 = std::min(um, jx + nx), jw = jx + nx - j1;
    std::array<std::uint32_t, period_side> below;
    for (std::size_t i = 0; i < side; ++i) {
      const std::uint16_t* row = sums + i * side;
      below[i] = static_cast<std::uint32_t>(row[j1] - row[jx] + row[jw]);
    }
    stretches(lit.bits.data(), from, to, false, [&](std::size_t ja0, std::size_t jb0) {
      for (std::size_t j = ja0; j < jb0; ++j) {
        const std::size_t iy = iys[j], ny = std::size_t{nys[j]} + 1;
        const std::size_t i1 = std::min(um, iy + ny), iw = iy + ny - i1;
        if (below[i1] - below[iy] + below[iw] > 0) lit.set(j);
      }
    });
  }
  return true;
}

}  // namespace eq
