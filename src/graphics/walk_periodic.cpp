// The walk of a periodic figure (eqn/analysis.h) over a block from a table
// of one period: where periodic_over proves the figure's conditions hold
// over the block (or over the hull of it and the box a kept table was
// built from), points a period apart pass alike, so which points of one
// whole period pass, tested once, tells every cell of the block: a cell
// passes exactly when one of the residue classes its points reach passes.
// The table is kept for the thread's later blocks of the same figure.
#include <bit>
#include <cassert>
#include <cstring>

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

// The low n bits of a word (n <= 64).
constexpr std::uint64_t low_bits(std::size_t n) {
  return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

// A set of residues modulo a period of at most 128: lo holds residues 0 to
// 63, hi 64 to 127, residue i at bit i % 64.
struct Residues {
  std::uint64_t lo = 0, hi = 0;
};
static_assert(max_period <= 128, "two words hold every residue");

// The residues below n (n <= 128).
constexpr Residues below_of(std::size_t n) {
  return {low_bits(n), n > 64 ? low_bits(n - 64) : 0};
}

// The n residues modulo m from first on (0 < n <= m, first < m), wrapping
// round to 0 after m - 1.
constexpr Residues window(std::size_t first, std::size_t n, std::size_t m) {
  const std::size_t end = std::min(m, first + n), wrapped = first + n - end;
  const Residues to = below_of(end), from = below_of(first), round = below_of(wrapped);
  return {(to.lo & ~from.lo) | round.lo, (to.hi & ~from.hi) | round.hi};
}

// Eight bytes of 0 or 1 as the low eight bits of a word, the first byte's
// lowest: a multiply gathers each byte's bit into the top byte (no two of
// the products' bits meet, so nothing carries).
std::uint64_t eight_bits(const std::uint8_t* p) {
  std::uint64_t v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, p, 8);
  } else {
    for (int i = 0; i < 8; ++i) v |= std::uint64_t{p[i]} << (8 * i);
  }
  return (v * 0x0102040810204080u) >> 56;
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
  // The residues of y each row group reaches (cut to the period, wrapping
  // round it), as a set: the thread's kept ones where they were found for
  // these rows and this period, else found now for every row group. Each
  // lowest row is the one before less its group's height, so its residue
  // steps down from the one before unless the height is a period or more.
  // The world y of offset 0 is the same for every block of the walk (b.y1
  // is that of offset a.r0), unless the window passes the end of the range
  // between them: it is part of what the residues are kept for, so that a
  // block only ever uses residues found for the world rows it holds.
  const std::int64_t top = std::int64_t{b.y1} + a.r0;
  auto holds = [&](const PeriodRows& k) { return k.rows == &rows && k.m == m && k.top == top; };
  std::array<PeriodRows, 2>& all = walk.scratch.period_rows;
  const bool found = holds(all[0]) || holds(all[1]);
  PeriodRows& kept = found ? all[holds(all[0]) ? 0 : 1] : all[walk.scratch.next_rows];
  if (!found) {
    walk.scratch.next_rows = 1 - walk.scratch.next_rows;
    kept.n = std::min(rows.n, max_row_groups);
    std::int64_t ylow = 0;
    std::size_t iy = 0;
    for (std::size_t j = 0; j < kept.n; ++j) {
      const Group& r = rows[j];
      // Its world rows run down from the top; the lowest is the last.
      const std::int64_t y = top - (std::int64_t{r.w1} - 1);
      const std::int64_t step = ylow - y;
      if (j > 0 && step >= 0 && step < m) {
        iy = iy >= static_cast<std::size_t>(step) ? iy - static_cast<std::size_t>(step)
                                                  : iy + um - static_cast<std::size_t>(step);
      } else {
        iy = static_cast<std::size_t>(residue(y, m));
      }
      ylow = y;
      const Residues w =
          window(iy, static_cast<std::size_t>(std::min<std::int64_t>(m, r.w1 - r.w0)), um);
      kept.lo_words[j] = w.lo;
      kept.hi_words[j] = w.hi;
    }
    for (std::size_t j = kept.n; j < kept.n + 8; ++j) kept.lo_words[j] = kept.hi_words[j] = 0;
    kept.rows = &rows;
    kept.m = m;
    kept.top = top;
  }
  assert(walk.j0 + to <= kept.n && "the block's rows are among the walk's");
  // Eight at a time from the eight that holds from on; the cells outside
  // [from, to) that makes them look at are masked off.
  const std::size_t first8 = from / 8 * 8, end8 = (to + 7) / 8 * 8;
  const std::uint64_t* reach_lo = kept.lo_words.data() + walk.j0;
  const std::uint64_t* reach_hi = kept.hi_words.data() + walk.j0;
  for (std::size_t g = ga; g < gb; ++g) {
    Lit& lit = walk.done[g - walk.g0];
    // World columns of the group: x from startx + w0 on, within the block.
    const std::int64_t x0 = std::int64_t{b.x0} + (cols[g].w0 - a.c0);
    const std::size_t jx = static_cast<std::size_t>(residue(x0, m));
    const std::size_t nx =
        static_cast<std::size_t>(std::min<std::int64_t>(m, cols[g].w1 - cols[g].w0));
    // below(i): the passing points among residues of y below i and the
    // group's residues of x, which may wrap round the period; the residues
    // of y with a passing point among those of x are where it grows.
    const std::size_t j1 = std::min(um, jx + nx), jw = jx + nx - j1;
    auto below = [&](std::size_t i) {
      const std::uint16_t* row = sums + i * side;
      return static_cast<std::uint32_t>(row[j1] - row[jx] + row[jw]);
    };
    std::uint64_t pass_lo = 0, pass_hi = 0;
    std::uint32_t under = below(0);
    for (std::size_t i = 0; i < um; ++i) {
      const std::uint32_t next = below(i + 1);
      (i < 64 ? pass_lo : pass_hi) |= std::uint64_t{next != under} << (i % 64);
      under = next;
    }
    // A cell passes when a residue of y it reaches has a passing point: the
    // sum of the counts of its residues, which are never negative, is then
    // above 0, and only then. Cells already lit stay lit; the others are
    // lit eight at a time, without a branch a cell.
    std::array<std::uint8_t, max_row_groups + 8> hit;
    for (std::size_t j = first8; j < end8; ++j) {
      const std::uint64_t t = (reach_lo[j] & pass_lo) | (reach_hi[j] & pass_hi);
      hit[j] = static_cast<std::uint8_t>((t | (0 - t)) >> 63);  // t != 0, in lanes of words
    }
    for (std::size_t k = from / 64; k * 64 < to; ++k) {
      std::uint64_t word = 0;
      for (std::size_t j = std::max(first8, k * 64); j < std::min(end8, k * 64 + 64); j += 8)
        word |= eight_bits(hit.data() + j) << (j % 64);
      const std::size_t a0 = std::max(from, k * 64) - k * 64,
                        a1 = std::min(to, k * 64 + 64) - k * 64;
      lit.bits[k] |= word & low_bits(a1) & ~low_bits(a0);
    }
  }
  return true;
}

}  // namespace eq
