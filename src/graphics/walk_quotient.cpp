// The walk of a quotient by y (eqn/analysis.h: quotient_of): at column x the
// figure is q = u / y against r, u and r values of x alone, and for |y| >= 2
// the truncated quotient is sgn(u) sgn(y) floor(|u| / |y|), which moves one
// way as |y| grows on each side of 0. So the rows where q lies in an
// interval are one stretch of y on each side, found in closed form, and a
// column's passing rows follow from a few divisions with no point tested;
// y = -1, 0 and 1, where the divisor is dropped or negates, are worked out
// from u alone. A pixel column of many world columns is read from its two
// end columns where u is proved to move slowly one way (light_spans). The
// only bound used skips a run that it proves holds no passing point.
#include "eqn/steps.h"
#include "graphics/walk_parts.h"

namespace eq {

namespace {

constexpr std::int64_t two31 = std::int64_t{1} << 31;

// The t in [2, 2^31] with floor(n / t) in [a, b] (n >= 1, a <= b), an
// interval since floor(n / t) does not grow with t; false when there is none.
// floor(n / t) >= a exactly when t <= floor(n / a), and floor(n / t) <= b
// exactly when n < (b + 1) t, that is t > floor(n / (b + 1)).
bool divisors_between(std::int64_t n, std::int64_t a, std::int64_t b, std::int64_t& lo,
                      std::int64_t& hi) {
  a = std::max<std::int64_t>(a, 0);
  if (b < a || a > n / 2) return false;  // floor(n / t) <= n / 2 for t >= 2
  lo = std::max<std::int64_t>(2, n / (b + 1) + 1);
  hi = a > 0 ? std::min(two31, n / a) : two31;
  return lo <= hi;
}

// What lights the rows of one column: the run's rows [top, bottom) as world
// row offsets, their row groups from j0, all of them.
struct Rows {
  const Grid& grid;
  std::uint32_t top, bottom;
  std::size_t j0, all;
};

// Lights the groups of the world rows ya <= y <= yb (ya <= yb) in lit. The
// offset of y is starty - y, wrapping: the stretch runs from the offset of
// yb upwards, and is cut to the run's rows, perhaps in two pieces.
void light_span(const Rows& w, std::int64_t ya, std::int64_t yb, Lit& lit) {
  const std::uint64_t first = to_u(w.grid.starty) - static_cast<std::uint32_t>(yb);
  const std::uint64_t end = first + static_cast<std::uint64_t>(yb - ya) + 1;
  constexpr std::uint64_t circle = std::uint64_t{1} << 32;
  auto clip = [&](std::uint64_t lo, std::uint64_t hi) {
    lo = std::max<std::uint64_t>(lo, w.top);
    hi = std::min<std::uint64_t>(hi, w.bottom);
    if (lo >= hi) return;
    set_range(lit, group_of(w.grid, static_cast<std::uint32_t>(lo)) - w.j0,
              group_of(w.grid, static_cast<std::uint32_t>(hi - 1)) - w.j0 + 1);
  };
  clip(first, std::min(end, circle));
  if (end > circle) clip(0, end - circle);
}

// Lights the groups of the rows y with |y| >= 2 at which u / y lies in
// [lo, hi] (signed 32-bit values).
void light_quotients(const Rows& w, std::int32_t u, std::int64_t lo, std::int64_t hi, Lit& lit) {
  if (u == 0) {
    // Every such quotient is 0.
    if (lo <= 0 && 0 <= hi) {
      light_span(w, 2, INT32_MAX, lit);
      light_span(w, INT32_MIN, -2, lit);
    }
    return;
  }
  const std::int64_t n = u < 0 ? -std::int64_t{u} : u;
  std::int64_t ta = 0, tb = 0;
  // y >= 2 gives sgn(u) floor(n / y); y <= -2 the negation of that at -y.
  const bool up = u > 0;
  if (up ? divisors_between(n, lo, hi, ta, tb) : divisors_between(n, -hi, -lo, ta, tb))
    light_span(w, ta, std::min<std::int64_t>(tb, INT32_MAX), lit);
  if (up ? divisors_between(n, -hi, -lo, ta, tb) : divisors_between(n, lo, hi, ta, tb))
    light_span(w, -tb, -ta, lit);
}

// What the walk of one run's columns reads: the figure, the passing
// differences, its rows, and the values of x alone as the column test works
// them out (the steps of x write only their own results, so the constants
// stay from one column to the next).
struct Columns {
  const Equation& e;
  const Quotient& q;
  Targets t;
  Rows w;
  std::uint32_t height;  // the fewest world rows of a row group
  bool plain;            // the run's rows do not reach across the ends of the range
  bool near;             // some of the rows y = -1, 0, 1 are the run's
  bool near_open;        // light_spans left those rows to be solved column by column
  std::int32_t vals[max_values];
};

// Works out the values of x alone at column x.
void values_at(Columns& c, std::int32_t x) {
  const Program& p = c.e.prog;
  c.vals[0] = x;
  for (std::uint8_t k = 0; k < p.nx; ++k) {
    const Step& s = p.xsteps[k];
    c.vals[s.dst] = pair_value(c.vals[s.a], c.vals[s.b], s.op);
  }
}

// Lights the rows y = -1, 0 and 1 of column x that pass: y = 0 drops the
// divisor (0 / 0 is 0 too), y = 1 keeps u, y = -1 negates it, wrapping.
void light_near(const Columns& c, std::int32_t u, std::int32_t r, Lit& lit) {
  auto single = [&](std::int32_t y, std::int32_t v) {
    if (wrap_abs(wrap_sub(v, r)) <= c.e.limit) light_span(c.w, y, y, lit);
  };
  single(-1, wrap_neg(u));
  single(0, u);
  single(1, u);
}

// The quotients that pass against r, each arc of passing differences from r
// as one or two intervals of signed values: f(lo, hi) for each.
template <class F>
void passing_quotients(const Targets& t, std::int32_t r, F&& f) {
  for (int i = 0; i < t.n; ++i) {
    if (t.len[i] >= std::uint64_t{1} << 32) {
      f(std::int64_t{INT32_MIN}, std::int64_t{INT32_MAX});
      continue;
    }
    const std::int64_t a = to_s(to_u(r) + t.lo[i]);
    const std::int64_t b = a + static_cast<std::int64_t>(t.len[i]) - 1;
    f(a, std::min<std::int64_t>(b, INT32_MAX));
    if (b > INT32_MAX) f(std::int64_t{INT32_MIN}, b - two31 * 2);
  }
}

void light_column(Columns& c, std::int32_t x, Lit& lit) {
  values_at(c, x);
  const std::int32_t u = c.vals[c.q.num], r = c.vals[c.q.other];
  light_near(c, u, r, lit);
  passing_quotients(
      c.t, r, [&](std::int64_t lo, std::int64_t hi) { light_quotients(c.w, u, lo, hi, lit); });
}

// Lights the groups that the rows |y| >= 2 of columns xa < xb pass, where
// value_moves proves over them that u does not wrap, keeps one sign and moves
// one way by at most d a column, and r is one value: false, with only groups
// that hold a passing point lit, where that is not proved.
// For each interval [a, b] of floor(|u| / |y|) that passes, on either side
// of 0, the rows t = |y| of column x are [lo(n), hi(n)] at n = |u(x)|
// (divisors_between), both ends never falling as n grows. Taken in the
// order of n, a row t between lo(n_least) and hi(n_most) that no column
// passes lies between hi(n) and lo(n') of neighbouring columns, a gap of at
// most floor(n' / (b + 1)) - floor(n / a) <= floor(d / (b + 1)) + 1 rows (a
// <= b + 1; where lo is 2 or hi 2^31 no row is missed). Where that is below
// the fewest rows of a group, and both end columns pass some row, every
// group that meets [lo(n_least), hi(n_most)] holds a passing row (it holds
// an end, or lies between them and is longer than every gap), and no other
// group does.
bool light_spans(Columns& c, std::int32_t xa, std::int32_t xb, Lit& lit) {
  const Program& p = c.e.prog;
  Moves mu{}, mr{};
  if (!value_moves(p, c.q.num, xa, xb, mu) || !value_moves(p, c.q.other, xa, xb, mr)) return false;
  if (mr.lo != mr.hi || !(mu.lo >= 1 || mu.hi <= -1) || !(mu.dlo >= 0 || mu.dhi <= 0)) return false;
  const std::int64_t d = std::max(-mu.dlo, mu.dhi);
  values_at(c, xa);
  const std::int64_t ua = c.vals[c.q.num];
  values_at(c, xb);
  const std::int64_t ub = c.vals[c.q.num];
  const std::int64_t na = ua < 0 ? -ua : ua, nb = ub < 0 ? -ub : ub;
  const std::int64_t least = std::min(na, nb), most = std::max(na, nb);
  const bool up = mu.lo >= 1;
  // The rows y = -1, 0 and 1 pass u and -u, which do not wrap here and move
  // one way: where both ends lie on one side of every interval that passes,
  // no column between passes them either.
  c.near_open = false;
  passing_quotients(c.t, static_cast<std::int32_t>(mr.lo), [&](std::int64_t lo, std::int64_t hi) {
    for (const std::int64_t sign : {1, -1}) {
      const std::int64_t va = sign * ua, vb = sign * ub;
      if (std::max(va, vb) >= lo && std::min(va, vb) <= hi) c.near_open = true;
    }
  });
  bool ok = true;
  auto side = [&](std::int64_t a, std::int64_t b, bool above) {
    a = std::max<std::int64_t>(a, 0);
    if (b < a || !ok) return;
    auto lo = [&](std::int64_t n) { return std::max<std::int64_t>(2, n / (b + 1) + 1); };
    auto hi = [&](std::int64_t n) { return a > 0 ? std::min(two31, n / a) : two31; };
    if (hi(most) < lo(least)) return;  // no column passes a row
    if (lo(least) > hi(least) || lo(most) > hi(most) || c.height < 2 ||
        d / (b + 1) + 1 > std::int64_t{c.height} - 1) {
      ok = false;
      return;
    }
    if (above)
      light_span(c.w, lo(least), std::min<std::int64_t>(hi(most), INT32_MAX), lit);
    else
      light_span(c.w, -hi(most), -lo(least), lit);
  };
  // y >= 2 gives sgn(u) floor(n / y); y <= -2 the negation of that at -y.
  passing_quotients(c.t, static_cast<std::int32_t>(mr.lo), [&](std::int64_t lo, std::int64_t hi) {
    side(up ? lo : -hi, up ? hi : -lo, true);
    side(up ? -hi : lo, up ? -lo : hi, false);
  });
  return ok;
}

// Lights the groups that columns xa <= x <= xb (xa < xb) pass: rows of
// |y| >= 2 from the two end columns where light_spans proves that enough,
// else by halves, down to a few columns solved one at a time; the rows
// y = -1, 0 and 1 column by column.
constexpr std::uint32_t block_columns = 16;
void light_block(Columns& c, std::int32_t xa, std::int32_t xb, Lit& lit) {
  if (lit.next(0, c.w.all, false) == c.w.all) return;
  const std::int64_t n = std::int64_t{xb} - xa + 1;
  if (n < block_columns) {
    for (std::int64_t x = xa; x <= xb && lit.next(0, c.w.all, false) < c.w.all; ++x)
      light_column(c, static_cast<std::int32_t>(x), lit);
    return;
  }
  if (c.plain && light_spans(c, xa, xb, lit)) {
    for (std::int64_t x = xa; x <= xb && c.near && c.near_open; ++x) {
      values_at(c, static_cast<std::int32_t>(x));
      light_near(c, c.vals[c.q.num], c.vals[c.q.other], lit);
    }
    return;
  }
  const auto xm = static_cast<std::int32_t>(xa + (n / 2 - 1));
  light_block(c, xa, xm, lit);
  light_block(c, xm + 1, xb, lit);
}

}  // namespace

void walk_quotient(const Grid& grid, const Equation& e, const Quotient& q, std::size_t g0,
                   std::size_t g1, std::size_t j0, std::size_t j1, RunLit& done) {
  if (e.never) return;
  const Groups& cols = *grid.cols;
  const Groups& rows = *grid.rows;
  const Rows w{grid, rows[j0].w0, rows[j1 - 1].w1, j0, j1 - j0};
  std::uint64_t spread = 0;
  if (bound_points(grid, e, Block{cols[g0].w0, cols[g1 - 1].w1, w.top, w.bottom}, spread) ==
      Verdict::none)
    return;
  std::uint32_t height = ~std::uint32_t{0};
  for (std::size_t j = j0; j < j1; ++j) height = std::min(height, rows[j].w1 - rows[j].w0);
  // The run's rows run down from starty - top to starty - (bottom - 1).
  const std::int64_t ytop = std::int64_t{grid.starty} - w.top;
  const std::int64_t ylow = std::int64_t{grid.starty} - (w.bottom - 1);
  const bool plain = ylow >= INT32_MIN;
  const bool near = !plain || (ylow <= 1 && ytop >= -1);
  Columns c{e, q, targets_of(e.limit), w, height, plain, near, true, {}};
  std::memcpy(c.vals, e.prog.init, sizeof c.vals);
  for (std::size_t g = g0; g < g1; ++g) {
    Lit& lit = done[g - g0];
    const std::int32_t xa = wrap_add(grid.startx, to_s(cols[g].w0));
    const std::int32_t xb = wrap_add(grid.startx, to_s(cols[g].w1 - 1));
    if (xa < xb) {
      light_block(c, xa, xb, lit);
      continue;
    }
    // A group across the ends of the range: one column at a time.
    for (std::uint32_t dx = cols[g].w0; dx < cols[g].w1 && lit.next(0, w.all, false) < w.all; ++dx)
      light_column(c, wrap_add(grid.startx, to_s(dx)), lit);
  }
}

}  // namespace eq
