// The probe of a cell of many points (walk_parts.h, probe_point): where
// left - right is a polynomial (eqn/poly.h), a few world columns of the box
// are taken, the polynomial at each is one in y alone, and the rows where it
// takes a value the blur test passes are solved for modulo 2^32 (eqn/roots.h)
// instead of searched. A wide window wraps its figures so densely that
// nearly every cell holds a passing point, yet no bound can prove one, and
// one point in 2^32 / (2 * blur + 1) passes: a search by tests is hopeless,
// a solved root lands in the cell's rows about once in 2^32 / rows tries.
// The sweep of a run's wide column groups (sweep_columns) solves first for
// columns of many roots, each of which lights cells down the whole run.
//
// Obligation: none over the box. The polynomial, its columns and its targets
// only choose which points are tested; a point is returned only after
// test_point, the compiled equation with every wrap and dropped operator,
// passes there. So the algebra may be wrong (a factor that is 0, a form that
// holds only off the box) and the probe still lights a cell only for a point
// of it that passes; a cell it finds nothing in is walked as before.
#include "eqn/roots.h"
#include "graphics/walk_parts.h"

namespace eq {

namespace {

// The trailing zeros of v, 32 for 0.
int zeros(std::uint32_t v) {
  return v == 0 ? 32 : __builtin_ctz(v);
}

// Calls f(v) for values v of the arc lo, lo + 1, ..., lo + w (w < 2^32,
// wrapping) in order of their trailing zeros, most first, at most most of
// them, until f returns true; returns whether one did. A polynomial of the
// solved variable has the more roots the more of its low bits a target leaves
// 0 (y * y = s, x * y = s), so those targets are tried first.
template <class F>
bool by_zeros(std::uint32_t lo, std::uint32_t w, std::uint32_t most, F f) {
  for (int v = 32; v >= 0 && most > 0; --v) {
    const std::uint64_t step = std::uint64_t{1} << v;
    // The first multiple of 2^v from lo on, and then every other one: those
    // of exactly v trailing zeros (every one when v is 32: the value 0).
    std::uint64_t off = ((std::uint64_t{1} << 32) - lo) & (step - 1);
    if (v < 32 && zeros(lo + static_cast<std::uint32_t>(off)) != v) off += step;
    const std::uint64_t stride = v < 32 ? 2 * step : step;
    for (; off <= w && most > 0; off += stride, --most)
      if (f(lo + static_cast<std::uint32_t>(off))) return true;
  }
  return false;
}

// The value of lo, lo + 1, ..., lo + w (wrapping) with the most trailing
// zeros.
std::uint32_t deepest(std::uint32_t lo, std::uint32_t w) {
  std::uint32_t at = lo;
  by_zeros(lo, w, 1, [&](std::uint32_t v) {
    at = v;
    return true;
  });
  return at;
}

// The bits of n - 1: the least m with n <= 2^m.
int bits_of(std::uint64_t n) {
  int m = 0;
  while (m < 32 && (std::uint64_t{1} << m) < n) ++m;
  return m;
}

// Every root of p = t among lo, ..., lo + n - 1, as roots_in lists them (at
// most most of them), where p is of degree 2 at most from the classes
// all_roots gives at the cost of a square root or a few Newton steps, not a
// bit at a time; a class of more members than there is room for is listed
// at an even stride across the range, so that they reach every cell of it.
std::uint32_t listed_roots(const ModPoly& p, std::uint32_t t, std::uint32_t lo, std::uint64_t n,
                           std::uint32_t* out, std::uint32_t most, std::uint32_t& budget) {
  if (p.deg > 2 || n == 0) return roots_in(p, t, lo, n, out, most, budget);
  Progression ps[16];
  int count = 0;
  std::uint32_t left = budget;
  if (all_roots(p, t, lo, n, ps, static_cast<int>(std::size(ps)), count, left) == Root::gave_up)
    return roots_in(p, t, lo, n, out, most, budget);
  budget = left;
  std::uint32_t k = 0;
  for (int c = 0; c < count && k < most; ++c) {
    const int bits = std::min(ps[c].k, p.bits);
    const std::uint64_t step = std::uint64_t{1} << bits;
    const std::uint64_t first = (ps[c].r - lo) & static_cast<std::uint32_t>(step - 1);
    const std::uint64_t members = first < n ? (n - 1 - first) / step + 1 : 0;
    const std::uint64_t room = (most - k) / static_cast<std::uint32_t>(count - c);
    const std::uint64_t stride = room == 0 ? members : (members + room - 1) / room;
    for (std::uint64_t i = 0; i < members && k < most; i += std::max<std::uint64_t>(stride, 1))
      out[k++] = lo + static_cast<std::uint32_t>(first + i * step);
  }
  return k;
}

}  // namespace

bool probe_point(const Equation& e, const Box& b, std::int32_t& px, std::int32_t& py) {
  const PolyForm& f = e.poly;
  if (!f.ok || e.never) return false;
  const std::uint64_t w = std::uint64_t(std::int64_t{b.x1} - b.x0) + 1;
  const std::uint64_t h = std::uint64_t(std::int64_t{b.y1} - b.y0) + 1;
  // Solve along the longer side where the polynomial reads it; a line whose
  // polynomial is constant has no root to solve for.
  bool across = f.dy == 0 || (f.dx > 0 && w > h);
  if (across ? f.dx == 0 : f.dy == 0) return false;
  const std::uint64_t len = across ? w : h, lines = across ? h : w;
  if (len < probe_len) return false;
  const std::uint32_t lo = static_cast<std::uint32_t>(across ? b.x0 : b.y0);
  const std::uint32_t first = static_cast<std::uint32_t>(across ? b.y0 : b.x0);
  std::uint32_t budget = probe_classes;
  bool found = false;
  // The lines taken: spread over the box, each of a different count of
  // trailing zeros from 0 up (x * y = s has 2^k roots where x has k of them
  // and s at least as many; too many in x and s has none).
  const auto line = [&](std::uint32_t at) {
    const ModPoly p = line_of(f, across, at);
    std::uint32_t root = 0;
    const auto target = [&](std::uint32_t t) {
      if (budget == 0) return true;  // given up: stop every loop
      if (root_in(p, t, lo, len, root, budget) != Root::found) return false;
      const std::int32_t x = static_cast<std::int32_t>(across ? root : at);
      const std::int32_t y = static_cast<std::int32_t>(across ? at : root);
      if (!test_point(e, x, y)) return false;
      px = x;
      py = y;
      found = true;
      return true;
    };
    // The differences the blur test passes: -2^31 always, [-limit, limit]
    // when limit is not negative; ordered by the trailing zeros of what the
    // terms of the solved variable must make, t - p(0).
    if (target(0x80000000u)) return true;
    if (e.limit < 0) return false;
    const std::uint32_t l = static_cast<std::uint32_t>(e.limit);
    const std::uint32_t span = l >= 0x7fffffffu ? 0xffffffffu : 2 * l;
    return by_zeros(0u - l - p.a[0], span, probe_targets,
                    [&](std::uint32_t s) { return target(s + p.a[0]); });
  };
  const std::uint64_t stride = std::max<std::uint64_t>(1, lines / probe_lines);
  for (std::uint64_t k = 0; k < probe_lines && k * stride < lines && budget > 0 && !found; ++k) {
    const std::uint32_t at = first + static_cast<std::uint32_t>(k * stride);
    const int z = static_cast<int>(k % 12);
    // The nearest value of z trailing zeros from at on, within the stretch.
    const std::uint32_t m = (1u << z) - 1;
    const std::uint32_t near = ((at + m) & ~m) | (1u << z);
    line(near - at < stride ? near : at);
  }
  return found;
}

// The sweep of a run's columns. In each column group, the row ya of most
// trailing zeros of the run's rows is the anchor: the columns x0 of the group
// where left - right at (x0, ya) takes a target t modulo 2^m, 2^m the group's
// width rounded up, are found by lifting, and every root of the column x0
// for t over the run's rows is then a candidate. Where ya's terms vanish in
// the low bits (x^2 + 2 y^2 = t), such a column's polynomial has a class of
// many roots spread over the whole circle (2^(k+4) roots, y = 0 modulo 2^k,
// where x0^2 = t modulo 2^(2k+4)), so one column lights cells all the way
// down the run, where a column chosen at random has about one root in all.
// A form of degree 1 in y has no such columns (at the anchor row, y = 0 in
// most runs, x * y is 0 at every x): its groups are swept column by column
// instead (walk_sweep.cpp).
//
// Obligation: none, as for the probe: a cell is lit only at a point of it
// where test_point passes; every cell it leaves is walked as before.
void sweep_columns(const Grid& grid, const Equation& e, std::size_t g0, std::size_t g1,
                   std::size_t j0, std::size_t j1, RunLit& done, std::vector<Swept>* told,
                   std::uint32_t classes) {
  const PolyForm& f = e.poly;
  if (!f.ok || e.never || f.dx == 0 || f.dy == 0) return;
  const Groups& cols = *grid.cols;
  const Groups& rows = *grid.rows;
  const std::uint32_t r0 = rows[j0].w0, r1 = rows[j1 - 1].w1;
  const std::size_t all = j1 - j0;
  std::uint32_t xs[64], ys[4096];
  for (std::size_t g = g0; g < g1; ++g) {
    Lit& lit = done[g - g0];
    std::size_t open = 0;
    for (std::size_t j = 0; j < all; ++j) open += !lit.test(j);
    if (open == 0) continue;
    Box b;
    if (!box_of(grid, Block{cols[g].w0, cols[g].w1, r0, r1}, b)) continue;
    if (f.dy == 1) {
      sweep_linear(grid, e, b, g, j0, j1, lit, open, told, classes);
      continue;
    }
    const std::uint64_t w = std::uint64_t(std::int64_t{b.x1} - b.x0) + 1;
    const std::uint64_t h = std::uint64_t(std::int64_t{b.y1} - b.y0) + 1;
    const std::uint32_t ya =
        deepest(static_cast<std::uint32_t>(b.y0), static_cast<std::uint32_t>(h - 1));
    ModPoly q = line_of(f, true, ya);
    // The group's columns in pieces of 2^bits, each solved alone (a piece
    // holds at most 2^bits columns, as roots_in asks).
    q.bits = std::max(1, bits_of(w) - sweep_cut);
    const std::uint64_t piece = std::uint64_t{1} << q.bits;
    std::uint32_t budget = classes, at_last = budget;  // at the last cell lit
    bool paid = false;                                 // some cell was lit
    // Whether to go on: cells are open, and the classes spent since the last
    // cell lit are few. A figure that passes sparsely here has few roots to
    // find.
    const auto going = [&] {
      return open > 0 && budget > 0 && at_last - budget <= (paid ? sweep_dry : sweep_first);
    };
    const auto target = [&](std::uint32_t t) {
      for (std::uint64_t from = 0; from < w && going(); from += piece) {
        // Each search is paid for, whether or not it finds a class: a blur
        // of millions of targets whose anchor rows hold no root would
        // otherwise search on without spending.
        --budget;
        const std::uint32_t x0 =
            static_cast<std::uint32_t>(b.x0) + static_cast<std::uint32_t>(from);
        const std::uint32_t nx =
            listed_roots(q, t, x0, std::min(piece, w - from), xs, std::size(xs), budget);
        for (std::uint32_t i = 0; i < nx && going(); ++i) {
          const ModPoly p = line_of(f, false, xs[i]);
          const std::uint32_t ny =
              listed_roots(p, t, static_cast<std::uint32_t>(b.y0), h, ys, std::size(ys), budget);
          for (std::uint32_t m = 0; m < ny && open > 0; ++m) {
            const std::size_t j = group_of(grid, to_u(grid.starty) - ys[m]) - j0;
            if (j >= all || lit.test(j)) continue;
            const std::int32_t x = static_cast<std::int32_t>(xs[i]);
            const std::int32_t y = static_cast<std::int32_t>(ys[m]);
            if (!test_point(e, x, y)) continue;
            lit.set(j);
            --open;
            at_last = budget;
            paid = true;
            if (told) told->push_back(Swept{x, y, g, j0 + j});
          }
        }
      }
      return !going();
    };
    if (target(0x80000000u) || e.limit < 0) continue;
    const std::uint32_t l = static_cast<std::uint32_t>(e.limit);
    const std::uint32_t span = l >= 0x7fffffffu ? 0xffffffffu : 2 * l;
    by_zeros(0u - l - q.a[0], span, sweep_targets,
             [&](std::uint32_t s) { return target(s + q.a[0]); });
  }
}

bool probe_cell(const Walk& walk, const Block& a) {
  Box b;
  if (!box_of(walk.grid, a, b)) return false;
  std::int32_t x = 0, y = 0;
  return probe_point(walk.e, b, x, y);
}

}  // namespace eq
