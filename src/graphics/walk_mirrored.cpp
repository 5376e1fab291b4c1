// The walk of a mirrored explicit figure, x alone on one side (moved by
// values free of x) and the other side free of x (transpose_equation makes
// of it an explicit figure with x and y swapped): walked by world rows as an
// explicit figure is by world columns. In world row y the figure passes at
// the columns x for which passes(t, x, c), c the centre of the transposed
// figure t at y: those of x = c + d for every difference d that the blur
// test passes, |d| <= limit and d = -2^31, round the 32-bit circle. A row
// group's world rows are walked as a block: where centre_run proves that the
// centre moves one way by at most `width` (the fewest world columns of a
// column group of the window) a row, every column group between its centres
// at the two ends holds a centre, and every group that the band of the blur
// around them reaches holds a passing column; so the groups the block lights
// are those that meet the arcs of columns over that range of centres.
// Elsewhere the block is halved, down to a few rows walked one centre each.
//
// A row group's rows are worked out once a thread, for every column group
// of the window, and kept (MirrorMemo): a run holds a few column groups, and
// where the centre leaps (a wrapped cubic) each of its rows costs a centre.
#include <algorithm>
#include <cassert>
#include <cstdint>

#include "eqn/steps.h"
#include "graphics/walk_parts.h"
#include "graphics/walk_tuning.h"

namespace eq {

namespace {

constexpr std::uint32_t block_rows = 16;
constexpr std::uint64_t circle = std::uint64_t{1} << 32;

// What working out one row group reads and gathers: the bits of the window's
// column groups that hold a passing column, and how many are still clear.
struct Row {
  const Grid& grid;
  const Equation& t;
  std::uint32_t width;
  std::uint64_t* bits;
  std::size_t left;
};

// Sets the bits of the column groups that hold an offset of [lo, hi),
// lo < hi. A group is found by halving: a leaping centre lights a group or
// two of hundreds a row.
void light_range(Row& r, std::uint32_t lo, std::uint32_t hi) {
  const Groups& cols = *r.grid.cols;
  std::size_t a = 0, b = cols.n;  // the first group whose columns end past lo
  while (a < b) {
    const std::size_t mid = a + (b - a) / 2;
    if (cols[mid].w1 <= lo)
      a = mid + 1;
    else
      b = mid;
  }
  for (std::size_t g = a; g < cols.n && cols[g].w0 < hi && r.left > 0; ++g) {
    const std::uint64_t bit = std::uint64_t{1} << (g % 64);
    if ((r.bits[g / 64] & bit) != 0) continue;
    r.bits[g / 64] |= bit;
    --r.left;
  }
}

// Lights the groups of the column offsets first, first + 1, ... (len of
// them) round the circle.
void light_arc(Row& r, std::uint32_t first, std::uint64_t len) {
  const Groups& cols = *r.grid.cols;
  const std::uint64_t a = cols[0].w0, b = cols[cols.n - 1].w1;
  auto clip = [&](std::uint64_t lo, std::uint64_t hi) {
    lo = std::max(lo, a);
    hi = std::min(hi, b);
    if (lo < hi) light_range(r, static_cast<std::uint32_t>(lo), static_cast<std::uint32_t>(hi));
  };
  if (len >= circle) return clip(0, circle);
  const std::uint64_t end = std::uint64_t{first} + len;
  clip(first, std::min(end, circle));
  if (end > circle) clip(0, end - circle);
}

// Lights the column groups whose columns pass at some world row of a block
// whose centres run over clo <= c <= chi.
void light(Row& r, std::int32_t clo, std::int32_t chi) {
  const Equation& t = r.t;
  if (t.never || r.left == 0) return;
  const std::uint64_t wide = std::uint64_t{to_u(chi) - to_u(clo)};
  // Offset of x = c + d: x - startx; the lowest column comes first.
  const std::uint32_t at = to_u(clo) - to_u(r.grid.startx);
  if (t.limit >= 0) light_arc(r, at - to_u(t.limit), 2 * std::uint64_t{to_u(t.limit)} + 1 + wide);
  light_arc(r, at + 0x80000000u, 1 + wide);
}

// The world rows ylo <= y <= yhi of the row group.
void light_rows(Row& r, std::int32_t ylo, std::int32_t yhi) {
  if (r.left == 0) return;
  const std::int64_t n = std::int64_t{yhi} - ylo + 1;
  if (n < block_rows) {
    for (std::int64_t y = ylo; y <= yhi && r.left > 0; ++y) {  // yhi may be 2^31 - 1
      const std::int32_t c = explicit_centre(r.t, static_cast<std::int32_t>(y));
      light(r, c, c);
    }
    return;
  }
  if (std::int32_t c0 = 0, c1 = 0; centre_run(r.t, ylo, yhi, r.width, c0, c1)) {
    light(r, std::min(c0, c1), std::max(c0, c1));
    return;
  }
  const auto ym = static_cast<std::int32_t>(ylo + (n / 2 - 1));
  light_rows(r, ylo, ym);
  light_rows(r, ym + 1, yhi);
}

// The thread's memo of t over this window, made empty if it keeps none.
MirrorMemo& memo_of(Scratch& s, const Grid& grid, const Equation& t) {
  for (MirrorMemo& m : s.mirrors)
    if (m.limit == t.limit && m.never == t.never && m.startx == grid.startx &&
        m.starty == grid.starty && m.cols == grid.cols && m.rows == grid.rows && m.prog == t.prog)
      return m;
  MirrorMemo& m = s.mirrors[keep_slot(s.mirrors, s.next_mirror, max_mirrors)];
  m.prog = t.prog;
  m.limit = t.limit;
  m.never = t.never;
  m.startx = grid.startx;
  m.starty = grid.starty;
  m.cols = grid.cols;
  m.rows = grid.rows;
  m.words = (grid.cols->n + 63) / 64;
  m.made.assign(grid.rows->n, 0);
  m.bits.assign(m.words * grid.rows->n, 0);
  return m;
}

// The bits of row group j, worked out now if they were not.
const std::uint64_t* row_bits(MirrorMemo& m, const Grid& grid, const Equation& t,
                              std::uint32_t width, std::size_t j) {
  std::uint64_t* bits = m.bits.data() + m.words * j;
  if (m.made[j] != 0) return bits;
  m.made[j] = 1;
  Row r{grid, t, width, bits, grid.cols->n};
  // Row offsets [w0, w1) are the world rows starty - w0 down to starty - w1 + 1.
  const Group& g = (*grid.rows)[j];
  const std::int32_t yhi = wrap_sub(grid.starty, to_s(g.w0));
  const std::int32_t ylo = wrap_sub(grid.starty, to_s(g.w1 - 1));
  if (ylo <= yhi) {
    light_rows(r, ylo, yhi);
  } else {
    // Across the ends of the range: the two pieces, each a block.
    light_rows(r, INT32_MIN, yhi);
    light_rows(r, ylo, INT32_MAX);
  }
  return bits;
}

}  // namespace

void walk_mirrored(const Grid& grid, const Equation& e, std::size_t g0, std::size_t g1,
                   std::size_t j0, std::size_t j1, RunLit& done, Scratch& scratch) {
  // The transposed sides are those of e, of the same size, so their program
  // fits as e's does.
  Equation t;
  [[maybe_unused]] const bool fits = transpose_equation(e, t);
  assert(fits && t.prog.ysign != 0 && "a mirrored figure transposes to an explicit one");
  const Groups& cols = *grid.cols;
  // The fewest world columns of a column group of the window, the same for
  // every run, so that what a row group's rows light is the same for all.
  std::uint32_t width = ~std::uint32_t{0};
  for (std::size_t g = 0; g < cols.n; ++g) width = std::min(width, cols[g].w1 - cols[g].w0);
  MirrorMemo& memo = memo_of(scratch, grid, t);
  for (std::size_t j = j0; j < j1; ++j) {
    bool open = false;
    for (std::size_t g = g0; g < g1 && !open; ++g) open = !done[g - g0].test(j - j0);
    if (!open) continue;
    const std::uint64_t* bits = row_bits(memo, grid, t, width, j);
    for (std::size_t g = g0; g < g1; ++g)
      if ((bits[g / 64] >> (g % 64) & 1) != 0) done[g - g0].set(j - j0);
  }
}

}  // namespace eq
