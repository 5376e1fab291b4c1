// The walk of one figure over a run; see walk.h. One figure paints every
// pixel it lights in the same colour, so only which cells some passing world
// point reaches matters: a cell is lit by its first passing point, or by
// bounds that prove every point of it passes, and the rest of it is not
// tested; a cell that a later figure lit is not tested at all, since that
// figure paints over this one.
#include "graphics/walk.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "eqn/bounds.h"
#include "eqn/wrap.h"

namespace eq {

namespace {

constexpr std::uint32_t probe = 32;     // the first rows tested of a tall group
constexpr std::uint32_t skip_len = 64;  // shorter lit stretches are tested through

// When a block is bounded before its points are tested. Bounding one block
// costs about as much as testing a thousand points of a small block (whose
// columns are short tests each), as measured on huge windows, so a block of at
// least always_points is always bounded; a smaller one only when it holds at
// least least_points, cell_points a cell on average (never on the default
// window, one point a cell), and the bounds of the blocks around it have
// been narrowing (a pattern such as a remainder keeps its bounds wide
// however small the block, and there bounding only costs).
constexpr std::uint64_t always_points = 1 << 16;
constexpr std::uint64_t least_points = 1024;
constexpr std::uint64_t cell_points = 8;

// The first index in [i, n) whose bit is `on` in words w (bit i % B of word
// i / B, B bits a word), or n.
template <typename Word>
std::size_t next_bit(const Word* w, std::size_t i, std::size_t n, bool on) {
  constexpr std::size_t B = sizeof(Word) * 8;
  while (i < n) {
    Word v = on ? w[i / B] : static_cast<Word>(~w[i / B]);
    v &= static_cast<Word>(~Word{0} << (i % B));
    if (v) return std::min(n, i / B * B + static_cast<std::size_t>(std::countr_zero(v)));
    i = (i / B + 1) * B;
  }
  return n;
}

// Sets the bits [lo, hi) of l.
void set_range(std::uint64_t* w, std::size_t lo, std::size_t hi) {
  for (std::size_t i = lo; i < hi;) {
    const std::size_t end = std::min(hi, (i / 64 + 1) * 64);
    const std::size_t n = end - i;
    const std::uint64_t ones = n == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << n) - 1);
    w[i / 64] |= ones << (i % 64);
    i = end;
  }
}
void set_range(Lit& l, std::size_t lo, std::size_t hi) {
  set_range(l.bits.data(), lo, hi);
}

// Calls f(a, b) for every stretch [a, b) of bits of words w that are `on`,
// within [from, n), in order. The stretches are found from the edges where a
// bit differs from the one before, a few instructions each, however many
// there are. f may change bits before b.
template <typename F>
void stretches(const std::uint64_t* w, std::size_t from, std::size_t n, bool on, F&& f) {
  if (from >= n) return;
  const std::size_t k0 = from / 64, k1 = (n + 63) / 64;
  std::uint64_t above = 0;  // whether the last bit of the word before is in a stretch
  std::size_t start = from;
  for (std::size_t k = k0; k < k1; ++k) {
    std::uint64_t v = on ? w[k] : ~w[k];
    if (k == k0) v &= ~std::uint64_t{0} << (from % 64);
    if (k + 1 == k1 && n % 64 != 0) v &= (std::uint64_t{1} << (n % 64)) - 1;
    for (std::uint64_t edges = v ^ ((v << 1) | above); edges != 0; edges &= edges - 1) {
      const std::size_t i = k * 64 + static_cast<std::size_t>(std::countr_zero(edges));
      if ((v >> (i % 64)) & 1)
        start = i;
      else
        f(start, i);
    }
    above = v >> 63;
  }
  if (above != 0) f(start, n);
}

// Lights pixels [c0, c1) x [r0, r1) in colour code, cut to the stripe's
// columns [x0, x1).
void fill(const Grid& w, std::uint8_t code, std::int32_t x0, std::int32_t x1, std::int32_t c0,
          std::int32_t c1, std::int32_t r0, std::int32_t r1) {
  c0 = std::max(c0, x0);
  c1 = std::min(c1, x1);
  if (c0 >= c1 || r0 >= r1) return;
  std::uint8_t* p = &w.screen->px[static_cast<std::size_t>(r0) * Screen::width + c0];
  const auto n = static_cast<std::size_t>(c1 - c0);
  for (std::int32_t y = r0; y < r1; ++y, p += Screen::width) {
    if (n == 1)
      *p = code;  // most runs are one pixel across
    else
      std::memset(p, code, n);
  }
}

// The row group that world row offset `row` belongs to. The groups follow
// each other without gaps: one per world row where blocks are filled, one
// per screen row otherwise.
std::size_t group_of(const Grid& w, std::uint32_t row) {
  const Group& first = (*w.rows)[0];
  if (w.ratioy > 1) return row - first.w0;
  return static_cast<std::size_t>(map_offset(row, w.ratioy) - first.p0);
}

// The world row offsets of [a, b) that pass at a column of an explicit
// figure whose centre there is c (explicit_centre): those of y = c + d for
// every difference d the blur test passes, |d| <= limit and d = -2^31, at
// most three stretches of offsets, since an offset o is the world row
// starty - o and the differences wrap round the 32-bit circle.
struct Offsets {
  std::uint32_t lo[3], hi[3];
  int n = 0;
};
Offsets passing_offsets(const Grid& w, const Equation& e, std::int32_t c, std::uint32_t a,
                        std::uint32_t b) {
  Offsets out;
  if (e.never) return out;
  constexpr std::uint64_t circle = std::uint64_t{1} << 32;
  auto clip = [&](std::uint64_t lo, std::uint64_t hi) {
    lo = std::max<std::uint64_t>(lo, a);
    hi = std::min<std::uint64_t>(hi, b);
    if (lo >= hi) return;
    out.lo[out.n] = static_cast<std::uint32_t>(lo);
    out.hi[out.n] = static_cast<std::uint32_t>(hi);
    ++out.n;
  };
  // The offsets first, first + 1, ... (len of them), round the circle.
  auto arc = [&](std::uint32_t first, std::uint64_t len) {
    if (len >= circle) return clip(0, circle);
    const std::uint64_t end = std::uint64_t{first} + len;
    clip(first, std::min(end, circle));
    if (end > circle) clip(0, end - circle);
  };
  // Offset of y = c + d: starty - c - d.
  const std::uint32_t at_c = to_u(w.starty) - to_u(c);
  if (e.limit >= 0) arc(at_c - to_u(e.limit), 2 * std::uint64_t{to_u(e.limit)} + 1);
  arc(at_c + 0x80000000u, 1);
  return out;
}

// Tests world column x over the row groups [ja, jb) not lit yet and lights
// those with a passing point; returns how many it lit. lit counts from row
// group base; none_lit says that none of [ja, jb) is lit.
std::uint32_t walk_column(const Grid& w, const Equation& e, std::int32_t x, std::size_t base,
                          std::size_t ja, std::size_t jb, Lit& lit, bool none_lit, Scratch& t) {
  const Groups& rows = *w.rows;
  const std::size_t from = ja - base, all = jb - base;
  std::uint32_t newly = 0;
  // Tests the rows of groups [a, b) and lights the groups that pass.
  auto test_range = [&](std::size_t a, std::size_t b) {
    std::uint32_t cs = rows[base + a].w0;
    const std::uint32_t end = rows[base + b - 1].w1;
    while (cs < end) {
      const Group& r = rows[group_of(w, cs)];
      std::uint32_t n = std::min(chunk, end - cs);
      // In a tall group, test a little first and more while nothing passes:
      // one passing row is all the group needs.
      if (r.w1 - r.w0 > chunk) n = std::min(n, std::max(probe, cs - r.w0));
      const bool any = test_column_bits(e, x, wrap_sub(w.starty, to_s(cs)), n, t.bits);
      for (std::size_t i = any ? next_bit(t.bits, 0, n, true) : n; i < n;) {
        const std::size_t g = group_of(w, cs + static_cast<std::uint32_t>(i));
        if (!lit.test(g - base)) {
          lit.set(g - base);
          ++newly;
        }
        // The rest of its group can wait.
        i = next_bit(t.bits, std::min<std::size_t>(n, rows[g].w1 - cs), n, true);
      }
      cs += n;
      // The rest of a group lit part-way is not needed.
      if (cs < end) {
        const std::size_t g = group_of(w, cs);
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

// World column offsets [c0, c1) by world row offsets [r0, r1) from the
// window's top left corner.
struct Area {
  std::uint32_t c0, c1, r0, r1;
};

std::uint64_t points(const Area& a) {
  return std::uint64_t{a.c1 - a.c0} * (a.r1 - a.r0);
}

constexpr std::uint64_t unknown_spread = ~std::uint64_t{0};

// The spreads of the bounds of left - right over the three blocks that hold
// a block, the nearest one last (unknown_spread where nothing was bounded).
// A cut across one side may leave the spread as it was where the other side
// makes most of it, so narrowing is told over two cuts, one each way.
struct Trend {
  std::uint64_t older = unknown_spread, before = unknown_spread, last = unknown_spread;
};

Trend then(Trend t, std::uint64_t spread) {
  return Trend{t.before, t.last, spread};
}

bool worth_bounding(std::uint64_t pts, std::uint64_t cells, Trend t) {
  if (pts >= always_points) return true;
  const std::uint64_t from = t.older != unknown_spread ? t.older : t.before;
  const bool narrowing = from == unknown_spread || t.last <= from / 4 * 3;
  return pts >= least_points && pts >= cells * cell_points && narrowing;
}

// The verdict of the bounds of e over the points of a, and their spread;
// some (of unknown spread) when a reaches across the ends of the 32-bit
// range, where its points are no one block of the plane.
Verdict bound_points(const Grid& w, const Equation& e, const Area& a, std::uint64_t& spread) {
  const std::int32_t xl = wrap_add(w.startx, to_s(a.c0));
  const std::int32_t xr = wrap_add(w.startx, to_s(a.c1 - 1));
  const std::int32_t yt = wrap_sub(w.starty, to_s(a.r0));
  const std::int32_t yb = wrap_sub(w.starty, to_s(a.r1 - 1));
  spread = unknown_spread;
  if (xl > xr || yb > yt) return Verdict::some;
  return bound_block(e, Block{xl, xr, yb, yt}, spread);
}

// The walk of one figure over a run whose column groups are one world column
// each and whose row groups one world row each (the default window and any
// closer one), where a cell is one point and a column's passing rows are its
// stretches of lit pixels.
struct Unit {
  const Grid& w;
  const Drawable& f;
  std::int32_t x0, x1;  // the stripe's pixel columns
  std::size_t g0, j0;   // the run's first column group, the stripe's first row group
  std::size_t all, words;
  std::uint64_t last;  // the bits of the last word that stand for row groups
  RunLit& done;
  Scratch& t;
};

// A run of at least this many points is bounded before it is tested. One
// bound costs about as much as testing a whole column, so only whole runs are
// bounded: smaller blocks, measured, cost more than their bounds save.
constexpr std::uint64_t unit_bound_points = 2048;

// The rows of word k of column group g that done does not hold.
std::uint64_t open_word(const Unit& u, std::size_t g, std::size_t k) {
  return ~u.done[g - u.g0].bits[k] & (k + 1 == u.words ? u.last : ~std::uint64_t{0});
}

// Lights the rows of words [ka, kb) of column group g that bits holds and
// done does not: adds them to done and paints their stretches. True if it
// painted.
bool light_unit(const Unit& u, std::size_t g, std::size_t ka, std::size_t kb,
                const std::uint64_t* bits) {
  const Group& c = (*u.w.cols)[g];
  const Groups& rows = *u.w.rows;
  Lit& done = u.done[g - u.g0];
  std::uint64_t fresh[Lit{}.bits.size()];
  for (std::size_t k = ka; k < kb; ++k) {
    fresh[k] = bits[k] & open_word(u, g, k);
    done.bits[k] |= fresh[k];
  }
  bool painted = false;
  stretches(fresh, ka * 64, std::min(u.all, kb * 64), true, [&](std::size_t i, std::size_t e) {
    fill(u.w, u.f.code, u.x0, u.x1, c.p0, c.p1, rows[u.j0 + i].p0, rows[u.j0 + e - 1].p1);
    painted = true;
  });
  return painted;
}

// Tests the rows of words [ka, kb) of column group g that done does not
// hold, in stretches of words leaving out those done holds whole, and
// lights those that pass. True if it painted.
bool test_unit(const Unit& u, std::size_t g, std::size_t ka, std::size_t kb) {
  const std::int32_t x = wrap_add(u.w.startx, to_s((*u.w.cols)[g].w0));
  const std::uint32_t top = (*u.w.rows)[u.j0].w0;
  bool any = false;
  if (u.f.e->prog.ysign != 0) {
    // Row i of the stripe is offset top + i.
    for (std::size_t k = ka; k < kb; ++k) u.t.bits[k] = 0;
    const std::size_t end = std::min(u.all, kb * 64);
    const Offsets o = passing_offsets(u.w, *u.f.e, explicit_centre(*u.f.e, x),
                                      top + static_cast<std::uint32_t>(ka * 64),
                                      top + static_cast<std::uint32_t>(end));
    for (int i = 0; i < o.n; ++i) set_range(u.t.bits, o.lo[i] - top, o.hi[i] - top);
    return o.n > 0 && light_unit(u, g, ka, kb, u.t.bits);
  }
  for (std::size_t k = ka; k < kb;) {
    if (open_word(u, g, k) == 0) {
      ++k;
      continue;
    }
    std::size_t e = k + 1;
    while (e < kb && open_word(u, g, e) != 0) ++e;
    const std::size_t from = k * 64, to = std::min(u.all, e * 64);
    any |= test_column_bits(*u.f.e, x,
                            wrap_sub(u.w.starty, to_s(top + static_cast<std::uint32_t>(from))),
                            static_cast<std::uint32_t>(to - from), u.t.bits + k);
    k = e;
  }
  return any && light_unit(u, g, ka, kb, u.t.bits);
}

// Walks the run: bounded first when it holds enough points, then tested a
// column at a time unless the bounds decide it.
bool walk_unit(const Unit& u, std::size_t ga, std::size_t gb) {
  bool open = false;
  for (std::size_t g = ga; g < gb && !open; ++g)
    for (std::size_t k = 0; k < u.words && !open; ++k) open = open_word(u, g, k) != 0;
  if (!open) return false;
  const Groups& cols = *u.w.cols;
  const Groups& rows = *u.w.rows;
  const Area a{cols[ga].w0, cols[gb - 1].w1, rows[u.j0].w0, rows[u.j0 + u.all - 1].w1};
  bool painted = false;
  if (points(a) >= unit_bound_points) {
    std::uint64_t spread = 0;
    switch (bound_points(u.w, *u.f.e, a, spread)) {
      case Verdict::none:
        return false;
      case Verdict::all: {
        static constexpr std::uint64_t ones[Lit{}.bits.size()] = {~0ull, ~0ull, ~0ull, ~0ull,
                                                                  ~0ull, ~0ull, ~0ull, ~0ull};
        for (std::size_t g = ga; g < gb; ++g) painted |= light_unit(u, g, 0, u.words, ones);
        return painted;
      }
      case Verdict::some:
        break;
    }
  }
  for (std::size_t g = ga; g < gb; ++g) painted |= test_unit(u, g, 0, u.words);
  return painted;
}

// The divisors of the program's remainders by constants, at most
// max_moduli of them. Where a value is taken modulo m, points whose x and y
// are both multiples of m often pass (a lattice, or a pattern of remainders
// of sums of powers), so such a point of a cell is tested first: one test
// that lights the cell saves the search for its first passing point.
constexpr int max_moduli = 4;
struct Moduli {
  std::int64_t m[max_moduli];
  int n = 0;
};

Moduli moduli_of(const Program& p) {
  Moduli out;
  auto scan = [&](const Step* steps, std::uint8_t n) {
    for (std::uint8_t k = 0; k < n; ++k) {
      const Step& s = steps[k];
      if (s.op != '%' || s.a == s.b || p.dep[s.b] != Dep::konst) continue;
      const std::int64_t m = std::abs(std::int64_t{p.init[s.b]});
      if (m < 2 || out.n == max_moduli || std::find(out.m, out.m + out.n, m) != out.m + out.n)
        continue;
      out.m[out.n++] = m;
    }
  };
  scan(p.xsteps, p.nx);
  scan(p.ysteps, p.ny);
  return out;
}

// What walking one figure over the cells of a run reads and changes.
// Which of the thread's kept tables (a bit each) were compared with the
// figure of one walk of a run, and which of those were built for it: the
// comparison of two programs is made once a run, not once a block.
struct Known {
  std::uint8_t compared = 0, same = 0;
};
static_assert(max_tables <= 8);

struct Cells {
  const Grid& w;
  const Equation& e;
  const Moduli& moduli;
  const Periodic& periodic;
  std::size_t g0, j0;  // the run's first column group, the stripe's first row group
  RunLit& done;
  Scratch& t;
  Known& known;
};

// The smallest d >= 0 with v + d a multiple of m (m > 0).
std::int64_t up_to_multiple(std::int64_t v, std::int64_t m) {
  const std::int64_t r = v % m;
  return r == 0 ? 0 : (r > 0 ? m - r : -r);
}

// Whether one of the points of a whose x and y are multiples of a modulus
// (the first of each, from the top left) passes.
bool lattice_passes(const Cells& k, const Area& a) {
  for (int i = 0; i < k.moduli.n; ++i) {
    const std::int64_t m = k.moduli.m[i];
    // Only where every cell's block holds such points: where few do, the
    // sums to find them cost more than the tests they save.
    if (a.c1 - a.c0 < m || a.r1 - a.r0 < m) continue;
    const std::int64_t c = a.c0 + up_to_multiple(std::int64_t{k.w.startx} + a.c0, m);
    // A row r is the world row starty - r.
    const std::int64_t r = a.r0 + up_to_multiple(-(std::int64_t{k.w.starty} - a.r0), m);
    if (c >= a.c1 || r >= a.r1) continue;
    if (test_point(k.e, wrap_add(k.w.startx, to_s(static_cast<std::uint32_t>(c))),
                   wrap_sub(k.w.starty, to_s(static_cast<std::uint32_t>(r)))))
      return true;
  }
  return false;
}

// Lights the open cells of [ga, gb) x [ja, jb) that lattice_passes says
// pass; true if every cell is lit then.
bool light_lattice(const Cells& k, std::size_t ga, std::size_t gb, std::size_t ja, std::size_t jb) {
  const Groups& cols = *k.w.cols;
  const Groups& rows = *k.w.rows;
  const std::size_t from = ja - k.j0, to = jb - k.j0;
  bool all = true;
  for (std::size_t g = ga; g < gb; ++g) {
    Lit& lit = k.done[g - k.g0];
    for (std::size_t j = lit.next(from, to, false); j < to; j = lit.next(j + 1, to, false)) {
      const Area c{cols[g].w0, cols[g].w1, rows[k.j0 + j].w0, rows[k.j0 + j].w1};
      if (lattice_passes(k, c))
        lit.set(j);
      else
        all = false;
    }
  }
  return all;
}

// The block of world points of a; false when a reaches across the ends of
// the 32-bit range.
bool block_of(const Cells& k, const Area& a, Block& b) {
  b.x0 = wrap_add(k.w.startx, to_s(a.c0));
  b.x1 = wrap_add(k.w.startx, to_s(a.c1 - 1));
  b.y1 = wrap_sub(k.w.starty, to_s(a.r0));
  b.y0 = wrap_sub(k.w.starty, to_s(a.r1 - 1));
  return b.x0 <= b.x1 && b.y0 <= b.y1;
}

// A periodic figure (eqn/bounds.h) is decided over a block of at least
// period_cells cells, when the conditions hold over it, from a table of
// one period (at most period_points points a cell tested), then every cell
// looked up in the sums of the table.
constexpr std::uint64_t period_cells = 32;
constexpr std::uint64_t period_points = 64;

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

// The smallest block that holds a and b.
Block hull(const Block& a, const Block& b) {
  return Block{std::min(a.x0, b.x0), std::max(a.x1, b.x1), std::min(a.y0, b.y0),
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

// The kept table of one whole period of k's figure that holds for block b
// too, or none.
const std::uint16_t* kept_sums(const Cells& k, const Block& b) {
  for (std::size_t i = 0; i < k.t.tables.size(); ++i) {
    const PeriodTable& p = k.t.tables[i];
    const auto bit = static_cast<std::uint8_t>(1u << i);
    if (!(k.known.compared & bit)) {
      k.known.compared |= bit;
      if (same_figure(p, k.e)) k.known.same |= bit;
    }
    if ((k.known.same & bit) && periodic_over(k.e.prog, k.periodic, hull(p.b, b)))
      return p.sums.data();
  }
  return nullptr;
}

// Room to keep the table of one whole period of k's figure, built from b:
// a free one, or the one given up next.
std::uint16_t* keep_sums(const Cells& k, const Block& b, std::size_t side) {
  std::vector<PeriodTable>& tables = k.t.tables;
  PeriodTable* slot = nullptr;
  std::size_t i = tables.size();
  if (i < max_tables) {
    slot = &tables.emplace_back();
  } else {
    i = k.t.replace;
    slot = &tables[i];
    k.t.replace = (k.t.replace + 1) % max_tables;
  }
  const auto bit = static_cast<std::uint8_t>(1u << i);
  k.known.compared |= bit;  // built for this figure now, whatever it held before
  k.known.same |= bit;
  slot->prog = k.e.prog;
  slot->limit = k.e.limit;
  slot->never = k.e.never;
  slot->b = b;
  slot->sums.resize(side * side);
  return slot->sums.data();
}

// Decides the cells [ga, gb) x [ja, jb) of block a (the world points b)
// from the sums of a table of one period, kept or built now; false (and
// nothing lit) when that cannot be done or would cost too much.
bool light_periodic(const Cells& k, const Area& a, const Block& b, std::size_t ga, std::size_t gb,
                    std::size_t ja, std::size_t jb) {
  const std::int64_t m = k.periodic.period;
  const std::size_t side = static_cast<std::size_t>(m + 1);
  const std::size_t um = static_cast<std::size_t>(m);
  const std::uint16_t* sums = kept_sums(k, b);
  if (sums == nullptr) {
    // The table holds the residues of the block's points: those of its first
    // m columns and rows, or all of them when it is narrower.
    const std::int64_t bw = std::min<std::int64_t>(m, std::int64_t{b.x1} - b.x0 + 1);
    const std::int64_t bh = std::min<std::int64_t>(m, std::int64_t{b.y1} - b.y0 + 1);
    const std::uint64_t cells = std::uint64_t{gb - ga} * (jb - ja);
    if (static_cast<std::uint64_t>(bw * bh) > cells * period_points) return false;
    if (!periodic_over(k.e.prog, k.periodic, b)) return false;
    // A block narrower than the period is widened to a whole one where the
    // conditions hold over that too, so that the table can be kept.
    Block src = b;
    if (bw < m || bh < m) {
      const std::int32_t wx = grown_from(b.x0, b.x1, m), wy = grown_from(b.y0, b.y1, m);
      const Block wide{wx, static_cast<std::int32_t>(wx + m - 1), wy,
                       static_cast<std::int32_t>(wy + m - 1)};
      if (periodic_over(k.e.prog, k.periodic, hull(b, wide))) src = hull(b, wide);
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
      test_column_bits(k.e, x, static_cast<std::int32_t>(src.y0 + th - 1),
                       static_cast<std::uint32_t>(th), k.t.bits);
      std::size_t ry = ytop;
      for (std::int64_t i = 0; i < th; ++i, ry = ry == 0 ? um - 1 : ry - 1)
        table[ry][rx] = (k.t.bits[i / 64] >> (i % 64)) & 1;
    }
    // sums[i * side + j]: the passing points among residues of y below i and
    // of x below j; a cell's residues may wrap round the period, and then
    // its rectangle is summed in up to four pieces. A whole period is
    // kept for the blocks after this one.
    std::uint16_t* out = tw == m && th == m ? keep_sums(k, src, side) : k.t.sums;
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
  const Groups& cols = *k.w.cols;
  const Groups& rows = *k.w.rows;
  const std::size_t from = ja - k.j0, to = jb - k.j0;
  // The residue of each row group's lowest row and its height (cut to the
  // period), found once for all the column groups.
  std::array<std::uint8_t, Screen::height> iys, nys;
  static_assert(max_period <= 256);
  for (std::size_t j = from; j < to; ++j) {
    const Group& r = rows[k.j0 + j];
    // Its world rows run down from starty - w0; the lowest is the last.
    const std::int64_t ylow = std::int64_t{b.y1} - (r.w1 - 1 - a.r0);
    iys[j] = static_cast<std::uint8_t>(residue(ylow, m));
    nys[j] = static_cast<std::uint8_t>(std::min<std::int64_t>(m, r.w1 - r.w0) - 1);
  }
  for (std::size_t g = ga; g < gb; ++g) {
    Lit& lit = k.done[g - k.g0];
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

// The verdict of the bounds over the points of a, and their spread.
Verdict bound_area(const Cells& k, const Area& a, std::uint64_t& spread) {
  return bound_points(k.w, k.e, a, spread);
}

// Whether some point of a passes, tested column by column from the left,
// each from the top, a few rows first and more while none passes.
bool area_passes(const Cells& k, const Area& a) {
  std::uint32_t step = probe;
  for (std::uint32_t c = a.c0; c < a.c1; ++c) {
    const std::int32_t x = wrap_add(k.w.startx, to_s(c));
    for (std::uint32_t r = a.r0; r < a.r1;) {
      const std::uint32_t n = std::min(step, a.r1 - r);
      if (test_column_bits(k.e, x, wrap_sub(k.w.starty, to_s(r)), n, k.t.bits)) return true;
      r += n;
      step = std::min(chunk, step * 2);
    }
  }
  return false;
}

// Whether some point of a, within one cell, passes: bounded while that is
// worth it, halved across its longer side while the bounds cannot tell.
bool cell_passes(const Cells& k, const Area& a, Trend t, bool bounded) {
  if (!bounded) {
    if (!worth_bounding(points(a), 1, t)) return area_passes(k, a);
    std::uint64_t spread = 0;
    switch (bound_area(k, a, spread)) {
      case Verdict::none:
        return false;
      case Verdict::all:
        return true;
      case Verdict::some:
        break;
    }
    t = then(t, spread);
  }
  Area lo = a, hi = a;
  if (a.c1 - a.c0 >= a.r1 - a.r0) {
    if (a.c1 - a.c0 < 2) return area_passes(k, a);
    lo.c1 = hi.c0 = a.c0 + (a.c1 - a.c0) / 2;
  } else {
    lo.r1 = hi.r0 = a.r0 + (a.r1 - a.r0) / 2;
  }
  return cell_passes(k, lo, t, false) || cell_passes(k, hi, t, false);
}

// Tests the cells [ga, gb) x [ja, jb) point by point, whole world columns of
// their rows at a time, and lights those with a passing point.
void test_cells(const Cells& k, std::size_t ga, std::size_t gb, std::size_t ja, std::size_t jb) {
  const Groups& cols = *k.w.cols;
  const std::size_t from = ja - k.j0, to = jb - k.j0;
  for (std::size_t g = ga; g < gb; ++g) {
    Lit& lit = k.done[g - k.g0];
    const Group& c = cols[g];
    bool none_lit = lit.next(from, to, true) == to;
    for (std::uint32_t dx = c.w0; dx < c.w1 && lit.next(from, to, false) < to; ++dx) {
      walk_column(k.w, k.e, wrap_add(k.w.startx, to_s(dx)), k.j0, ja, jb, lit, none_lit, k.t);
      none_lit = false;
    }
  }
}

// Lights the cells [ga, gb) x [ja, jb) that some point of passes: bounded
// first where that is worth it, cut in two at a group boundary across its
// longer side (in points) while the bounds cannot tell; a cell left
// undecided is cut further within itself. The lattice points of the
// moduli are tested once in each cell of a block of at most lattice_cells
// the bounds leave undecided (tried says whether a block holding this one was).
constexpr std::uint64_t lattice_cells = 64;
void walk_cells(const Cells& k, std::size_t ga, std::size_t gb, std::size_t ja, std::size_t jb,
                Trend t, bool tried) {
  const std::size_t from = ja - k.j0, to = jb - k.j0;
  bool open = false;
  for (std::size_t g = ga; g < gb && !open; ++g) open = k.done[g - k.g0].next(from, to, false) < to;
  if (!open) return;
  const Groups& cols = *k.w.cols;
  const Groups& rows = *k.w.rows;
  const Area a{cols[ga].w0, cols[gb - 1].w1, rows[ja].w0, rows[jb - 1].w1};
  const std::uint64_t cells = std::uint64_t{gb - ga} * (jb - ja);
  if (!worth_bounding(points(a), cells, t)) {
    test_cells(k, ga, gb, ja, jb);
    return;
  }
  std::uint64_t spread = 0;
  switch (bound_area(k, a, spread)) {
    case Verdict::none:
      return;
    case Verdict::all:
      for (std::size_t g = ga; g < gb; ++g) set_range(k.done[g - k.g0], from, to);
      return;
    case Verdict::some:
      break;
  }
  t = then(t, spread);
  if (k.periodic.period > 0 && cells >= period_cells) {
    Block b;
    if (block_of(k, a, b) && light_periodic(k, a, b, ga, gb, ja, jb)) return;
  }
  if (!tried && k.moduli.n > 0 && cells <= lattice_cells) {
    tried = true;
    if (light_lattice(k, ga, gb, ja, jb)) return;
  }
  if (cells == 1) {
    if (!k.done[ga - k.g0].test(from) && cell_passes(k, a, t, true)) k.done[ga - k.g0].set(from);
    return;
  }
  if (gb - ga > 1 && (jb - ja == 1 || a.c1 - a.c0 >= a.r1 - a.r0)) {
    const std::size_t gm = ga + (gb - ga) / 2;
    walk_cells(k, ga, gm, ja, jb, t, tried);
    walk_cells(k, gm, gb, ja, jb, t, tried);
  } else {
    const std::size_t jm = ja + (jb - ja) / 2;
    walk_cells(k, ga, gb, ja, jm, t, tried);
    walk_cells(k, ga, gb, jm, jb, t, tried);
  }
}

// Whether no value of the program depends on x: it has no step of x alone,
// and no step of y reads x itself.
bool free_of_x(const Program& p) {
  bool free = p.nx == 0;
  for (std::uint8_t k = 0; k < p.ny && free; ++k) free = p.ysteps[k].a != 0 && p.ysteps[k].b != 0;
  return free;
}

// Whether neither side's value depends on y.
bool free_of_y(const Program& p) {
  return p.dep[p.lval] != Dep::y && p.dep[p.rval] != Dep::y;
}

// Lights the cells of a figure free of x (or of y) over the column groups
// [g0, g1) and the row groups [j0, j1). Every world column passes the same
// rows, so the cells of the run's first world column alone, walked as a run
// of one column group one world column wide (with bounds, tables and tests
// as any run), tell which row groups pass in every column group; the row
// groups lit in all of them already need no test. Likewise, free of y, the
// first world row of the run tells which column groups pass in every row.
[[gnu::noinline]] void walk_free(const Grid& w, const Equation& e, std::size_t g0, std::size_t g1,
                                 std::size_t j0, std::size_t j1, RunLit& done, Scratch& t) {
  const Groups& cols = *w.cols;
  const Groups& rows = *w.rows;
  const std::size_t all = j1 - j0;
  // The whole run first, as any run is bounded: a line of it alone holds too
  // few points to seem worth bounding, and the figure is most often far off.
  std::uint64_t spread = 0;
  const Area run{cols[g0].w0, cols[g1 - 1].w1, rows[j0].w0, rows[j1 - 1].w1};
  switch (bound_points(w, e, run, spread)) {
    case Verdict::none:
      return;
    case Verdict::all:
      for (std::size_t g = g0; g < g1; ++g) set_range(done[g - g0], 0, all);
      return;
    case Verdict::some:
      break;
  }
  const Moduli moduli = moduli_of(e.prog);
  const Periodic periodic = periodic_of(e.prog);
  Groups one;  // the first world column or row, as a group of its own
  RunLit lit{};
  Grid line = w;
  if (free_of_x(e.prog)) {
    const Group& c = cols[g0];
    one.push_back(Group{c.w0, c.w0 + 1, c.p0, c.p1});
    line.cols = &one;
    lit[0] = done[0];
    for (std::size_t g = g0 + 1; g < g1; ++g)
      for (std::size_t i = 0; i < lit[0].bits.size(); ++i) lit[0].bits[i] &= done[g - g0].bits[i];
    Known known;
    walk_cells(Cells{line, e, moduli, periodic, 0, j0, lit, t, known}, 0, 1, j0, j1, Trend{},
               false);
    for (std::size_t g = g0; g < g1; ++g)
      for (std::size_t i = 0; i < lit[0].bits.size(); ++i) done[g - g0].bits[i] |= lit[0].bits[i];
    return;
  }
  const Group& r = rows[j0];
  one.push_back(Group{r.w0, r.w0 + 1, r.p0, r.p1});
  line.rows = &one;
  for (std::size_t g = g0; g < g1; ++g)
    if (done[g - g0].next(0, all, false) == all) lit[g - g0].set(0);  // lit whole already
  Known known;
  walk_cells(Cells{line, e, moduli, periodic, g0, 0, lit, t, known}, g0, g1, 0, 1, Trend{}, false);
  for (std::size_t g = g0; g < g1; ++g)
    if (lit[g - g0].test(0)) set_range(done[g - g0], 0, all);
}

// Lights the cells of an explicit figure over the column groups [g0, g1)
// and the row groups [j0, j1): the rows that pass each world column follow
// from its centre, and the groups of those rows are lit, with no point
// tested. A run the bounds prove apart from the figure is skipped whole;
// a figure free of x passes the same rows in every column.
void walk_explicit(const Grid& w, const Equation& e, std::size_t g0, std::size_t g1, std::size_t j0,
                   std::size_t j1, RunLit& done) {
  const Groups& cols = *w.cols;
  const Groups& rows = *w.rows;
  const std::size_t all = j1 - j0;
  const std::uint32_t top = rows[j0].w0, bottom = rows[j1 - 1].w1;
  std::uint64_t spread = 0;
  if (bound_points(w, e, Area{cols[g0].w0, cols[g1 - 1].w1, top, bottom}, spread) == Verdict::none)
    return;
  auto light = [&](Lit& lit, std::int32_t x) {
    const Offsets o = passing_offsets(w, e, explicit_centre(e, x), top, bottom);
    for (int i = 0; i < o.n; ++i)
      set_range(lit, group_of(w, o.lo[i]) - j0, group_of(w, o.hi[i] - 1) - j0 + 1);
  };
  if (free_of_x(e.prog)) {
    Lit rows_lit;
    light(rows_lit, w.startx);
    for (std::size_t g = g0; g < g1; ++g)
      for (std::size_t i = 0; i < rows_lit.bits.size(); ++i)
        done[g - g0].bits[i] |= rows_lit.bits[i];
    return;
  }
  for (std::size_t g = g0; g < g1; ++g) {
    Lit& lit = done[g - g0];
    for (std::uint32_t dx = cols[g].w0; dx < cols[g].w1 && lit.next(0, all, false) < all; ++dx)
      light(lit, wrap_add(w.startx, to_s(dx)));
  }
}

// The walk of a run whose groups may stand for several world points: the
// cells a figure lights, then their pixels. Kept out of walk_figure, whose
// walk of one point a pixel is the hot path of the default window.
[[gnu::noinline]] bool walk_blocks(const Grid& w, const Drawable& f, std::int32_t x0,
                                   std::int32_t x1, std::size_t g0, std::size_t g1, std::size_t j0,
                                   std::size_t j1, RunLit& done, Scratch& t) {
  const Groups& cols = *w.cols;
  const Groups& rows = *w.rows;
  const std::size_t all = j1 - j0;
  const RunLit before = done;
  const Program& p = f.e->prog;
  if (p.ysign != 0) {
    walk_explicit(w, *f.e, g0, g1, j0, j1, done);
  } else if (free_of_x(p) || free_of_y(p)) {
    walk_free(w, *f.e, g0, g1, j0, j1, done, t);
  } else {
    const Moduli moduli = moduli_of(p);
    const Periodic periodic = periodic_of(p);
    Known known;
    walk_cells(Cells{w, *f.e, moduli, periodic, g0, j0, done, t, known}, g0, g1, j0, j1, Trend{},
               false);
  }
  // Neighbouring groups light neighbouring screen rows, so each stretch of
  // newly lit groups is one block of pixels.
  bool painted = false;
  for (std::size_t g = g0; g < g1; ++g) {
    Lit fresh;
    for (std::size_t i = 0; i < fresh.bits.size(); ++i)
      fresh.bits[i] = done[g - g0].bits[i] & ~before[g - g0].bits[i];
    const Group& c = cols[g];
    stretches(fresh.bits.data(), 0, all, true, [&](std::size_t j, std::size_t k) {
      fill(w, f.code, x0, x1, c.p0, c.p1, rows[j0 + j].p0, rows[j0 + k - 1].p1);
      painted = true;
    });
  }
  return painted;
}

}  // namespace

std::size_t Lit::next(std::size_t i, std::size_t n, bool on) const {
  return next_bit(bits.data(), i, n, on);
}

bool walk_figure(const Grid& w, const Drawable& f, std::int32_t x0, std::int32_t x1, std::size_t g0,
                 std::size_t g1, std::size_t j0, std::size_t j1, RunLit& done, Scratch& t) {
  const Groups& cols = *w.cols;
  const std::size_t all = j1 - j0;
  // With at most one world row per row group (no screen row shared), and one
  // world column per column group, a column's passing rows are its runs of
  // lit pixels: the default window and any closer one.
  bool unit = w.ratioy >= 1;
  for (std::size_t g = g0; g < g1 && unit; ++g) unit = cols[g].w1 - cols[g].w0 == 1;
  if (unit) {
    const std::size_t words = (all + 63) / 64;
    const std::uint64_t last =
        all % 64 == 0 ? ~std::uint64_t{0} : (std::uint64_t{1} << (all % 64)) - 1;
    return walk_unit(Unit{w, f, x0, x1, g0, j0, all, words, last, done, t}, g0, g1);
  }
  return walk_blocks(w, f, x0, x1, g0, g1, j0, j1, done, t);
}

}  // namespace eq
