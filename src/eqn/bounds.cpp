// Interval bounds; see bounds.h. Every rule follows pair_value and calc case
// by case: a divisor range is cut at 0 (where the operator is dropped or
// the pair gives its first operand) into a negative and a positive piece,
// on which each operator is monotone enough that its corners bound it.
// +, - and * work on arcs, whose ends may lie past the 32-bit range: the
// true sums and products of any numbers congruent to the operands are
// congruent to the wrapped results. /, % and the exponent of ^ work on the
// signed pieces of their operands' arcs.
#include "eqn/bounds.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

namespace eq {

namespace {

constexpr std::int64_t lo32 = INT32_MIN, hi32 = INT32_MAX;
constexpr std::int64_t circle = std::int64_t{1} << 32;

// The arc of every value congruent to some w in [lo, hi]; the whole circle
// when that holds every one of the 2^32 values. The ends may be any 64-bit
// values (the corners of a product or a power): their distance is taken in
// unsigned arithmetic, where it cannot overflow, since it may not fit a
// signed 64-bit value ((-500)^7 to 500^7 does not).
Arc make_arc(std::int64_t lo, std::int64_t hi) {
  assert(lo <= hi && "an arc runs upwards from its start");
  const std::uint64_t span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo);
  if (span >= static_cast<std::uint64_t>(circle - 1)) return full_arc;
  const std::int64_t base = static_cast<std::int32_t>(static_cast<std::uint32_t>(lo));
  return Arc{base, base + static_cast<std::int64_t>(span)};
}

// An arc as at most two ranges of signed values, lowest first; returns how many.
int pieces(Arc a, Range (&out)[2]) {
  if (is_full(a)) {
    out[0] = full_range;
    return 1;
  }
  if (a.hi <= hi32) {
    out[0] = Range{a.lo, a.hi};
    return 1;
  }
  out[0] = Range{lo32, a.hi - circle};
  out[1] = Range{a.lo, hi32};
  return 2;
}

Arc as_arc(Range r) {
  return Arc{r.lo, r.hi};
}

// The shorter of the two arcs from one's start around to the end of the other.
Arc arc_hull(Arc a, Arc b) {
  if (is_full(a) || is_full(b)) return full_arc;
  if (b.lo < a.lo) std::swap(a, b);
  const std::int64_t one = std::max(a.hi, b.hi) - a.lo;             // from a.lo on
  const std::int64_t other = std::max(b.hi, a.hi + circle) - b.lo;  // from b.lo on
  return one <= other ? make_arc(a.lo, a.lo + one) : make_arc(b.lo, b.lo + other);
}

// An arc that gathers others, empty at first.
struct Gather {
  Arc arc{0, 0};
  bool any = false;
  void add(Arc a) {
    arc = any ? arc_hull(arc, a) : a;
    any = true;
  }
};

bool arc_holds(Arc a, std::int64_t v) {
  return on_arc(a, static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
}

Range fit(std::int64_t lo, std::int64_t hi) {
  if (lo < lo32 || hi > hi32) return full_range;
  return Range{lo, hi};
}

std::int64_t abs64(std::int64_t v) {
  return v < 0 ? -v : v;
}

Range corners(std::int64_t p, std::int64_t q, std::int64_t r, std::int64_t s) {
  return fit(std::min({p, q, r, s}), std::max({p, q, r, s}));
}

// The products of every p in [a.lo, a.hi] and q in [b.lo, b.hi] as an arc;
// the whole circle should a corner leave 64 bits.
Arc product(Arc a, Arc b) {
  std::int64_t c[4];
  if (__builtin_mul_overflow(a.lo, b.lo, &c[0]) || __builtin_mul_overflow(a.lo, b.hi, &c[1]) ||
      __builtin_mul_overflow(a.hi, b.lo, &c[2]) || __builtin_mul_overflow(a.hi, b.hi, &c[3]))
    return full_arc;
  return make_arc(std::min({c[0], c[1], c[2], c[3]}), std::max({c[0], c[1], c[2], c[3]}));
}

// a % b, b of one sign and never 0: the remainder is a itself while |a| is
// below every |b|, else it has a's sign and is smaller than the largest |b|.
Range rem_piece(Range a, Range b) {
  const std::int64_t bmax = std::max(abs64(b.lo), abs64(b.hi)) - 1;
  const std::int64_t bmin = std::min(abs64(b.lo), abs64(b.hi)) - 1;
  if (std::max(abs64(a.lo), abs64(a.hi)) <= bmin) return a;
  // One divisor and dividends of one sign with one quotient: a shift of a.
  if (b.lo == b.hi && (a.lo >= 0 || a.hi <= 0) && a.lo / b.lo == a.hi / b.lo) {
    const std::int64_t q = a.lo / b.lo * b.lo;
    return Range{a.lo - q, a.hi - q};
  }
  return Range{a.lo >= 0 ? 0 : std::max(a.lo, -bmax), a.hi <= 0 ? 0 : std::min(a.hi, bmax)};
}

// a^b for b in [p, q], 1 <= p: the powers of a's ends bound every power (for
// an even exponent, 0 too when a spans it), taken modulo 2^32 like the
// products they are. A base of 2 or more to an exponent of 32 or more is
// left to the whole circle; -1, 0 and 1 repeat with period 2.
Arc pow_piece(Arc a, std::int64_t p, std::int64_t q) {
  const std::int64_t amax = std::max(abs64(a.lo), abs64(a.hi));
  if (amax >= 2 && q >= 32) return full_arc;
  if (amax <= 1) {
    const std::int64_t first = p % 2 == 1 ? 1 : 2;
    q = q > p ? first + 1 : first;
    p = first;
  }
  std::int64_t lo = INT64_MAX, hi = INT64_MIN;
  if (a.lo <= 0 && 0 <= a.hi) lo = hi = 0;
  std::int64_t pl = 1, ph = 1;  // a.lo^e and a.hi^e
  for (std::int64_t e = 1; e <= q; ++e) {
    if (__builtin_mul_overflow(pl, a.lo, &pl) || __builtin_mul_overflow(ph, a.hi, &ph))
      return full_arc;
    if (e >= p) {
      lo = std::min({lo, pl, ph});
      hi = std::max({hi, pl, ph});
    }
  }
  return make_arc(lo, hi);
}

// calc(a, b, op) for b in a range of one sign that holds no 0.
Arc calc_piece(Arc a, Range b, char op) {
  switch (op) {
    case '+':
      return make_arc(a.lo + b.lo, a.hi + b.hi);
    case '-':
      return make_arc(a.lo - b.hi, a.hi - b.lo);
    case '*':
      return product(a, as_arc(b));
    case '/':  // truncation is monotone in each operand on one sign of b
    case '%': {
      Range ap[2];
      const int n = pieces(a, ap);
      Gather out;
      for (int i = 0; i < n; ++i) {
        const Range x = ap[i];
        out.add(as_arc(op == '/' ? corners(x.lo / b.lo, x.lo / b.hi, x.hi / b.lo, x.hi / b.hi)
                                 : rem_piece(x, b)));
      }
      return out.arc;
    }
    case '^':
      return b.hi <= 0 ? Arc{1, 1} : pow_piece(a, b.lo, b.hi);
    default:  // no operator, b not 0
      return Arc{0, 0};
  }
}

// pair_value(a, a, op): one value on both sides.
Arc same_pair(Arc a, char op) {
  switch (op) {
    case '*': {
      std::int64_t l = 0, h = 0;
      if (__builtin_mul_overflow(a.lo, a.lo, &l) || __builtin_mul_overflow(a.hi, a.hi, &h))
        return full_arc;
      return make_arc(a.lo <= 0 && 0 <= a.hi ? 0 : std::min(l, h), std::max(l, h));
    }
    case '+':
      return make_arc(2 * a.lo, 2 * a.hi);
    case '/':  // 1, or 0 / 0 = 0
      return Arc{arc_holds(a, 0) ? 0 : 1, a.lo == 0 && a.hi == 0 ? 0 : 1};
    case '^':
      return bound_pair(a, a, op, false);
    default:  // a - a, a % a and two operands without an operator are 0
      return Arc{0, 0};
  }
}

}  // namespace

bool on_arc(Arc a, std::int32_t v) {
  // The distance from lo up to v around the circle.
  const std::uint32_t d = static_cast<std::uint32_t>(v) - static_cast<std::uint32_t>(a.lo);
  return std::int64_t{d} <= a.hi - a.lo;
}

Arc bound_pair(Arc a, Arc b, char op, bool same) {
  if (same) return same_pair(a, op);
  Gather out;
  if (arc_holds(b, 0)) {
    // pair_value drops the operator and gives a, except at a = 0, where
    // calc(0, 0, op) is 0 for every operator but "^" (0^0 is 1).
    if (op == '^' && arc_holds(a, 0))
      out.add(a.lo == 0 && a.hi < circle ? make_arc(1, std::max<std::int64_t>(a.hi, 1))
                                         : arc_hull(a, Arc{1, 1}));
    else
      out.add(a);
  }
  Range bp[2];
  const int n = pieces(b, bp);
  for (int i = 0; i < n; ++i) {
    const Range r = bp[i];
    if (r.lo <= -1) out.add(calc_piece(a, Range{r.lo, std::min<std::int64_t>(r.hi, -1)}, op));
    if (r.hi >= 1) out.add(calc_piece(a, Range{std::max<std::int64_t>(r.lo, 1), r.hi}, op));
  }
  return out.arc;
}

void bound_values(const Program& p, const Box& b, Arc* out) {
  assert(b.x0 <= b.x1 && b.y0 <= b.y1 && "a box holds at least one point");
  out[0] = Arc{b.x0, b.x1};
  out[1] = Arc{b.y0, b.y1};
  for (std::uint8_t i = 2; i < p.count; ++i)
    if (p.dep[i] == Dep::konst) out[i] = Arc{p.init[i], p.init[i]};
  // x steps read only x and constants, so they all come before the y steps.
  for (std::uint8_t k = 0; k < p.nx; ++k) {
    const Step& s = p.xsteps[k];
    out[s.dst] = bound_pair(out[s.a], out[s.b], s.op, s.a == s.b);
  }
  for (std::uint8_t k = 0; k < p.ny; ++k) {
    const Step& s = p.ysteps[k];
    out[s.dst] = bound_pair(out[s.a], out[s.b], s.op, s.a == s.b);
  }
}

namespace {

// The blur test over differences d, lo <= d <= hi, within 32 bits.
Verdict range_verdict(const Equation& e, std::int64_t dlo, std::int64_t dhi) {
  // Within 32 bits the test is |d| <= limit, except d = -2^31, whose
  // wrapped absolute value is itself and so passes every limit.
  const bool has_min = dlo == lo32;
  const std::int64_t lo = has_min ? dlo + 1 : dlo;
  if (lo > dhi) return Verdict::all;  // the difference is -2^31 alone
  const std::int64_t amin = lo > 0 ? lo : (dhi < 0 ? -dhi : 0);
  const std::int64_t amax = std::max(abs64(lo), abs64(dhi));
  if (amax <= e.limit) return Verdict::all;
  if (amin > e.limit && !has_min) return Verdict::none;
  return Verdict::some;
}

// The blur test over every difference on the arc d.
Verdict arc_verdict(const Equation& e, Arc d) {
  Range p[2];
  const int n = pieces(d, p);
  const Verdict first = range_verdict(e, p[0].lo, p[0].hi);
  if (n == 1 || first == Verdict::some) return first;
  return range_verdict(e, p[1].lo, p[1].hi) == first ? first : Verdict::some;
}

Verdict verdict_spread(const Equation& e, Arc l, Arc r, std::uint64_t& spread) {
  spread = 0;
  if (e.never) return Verdict::none;
  if (e.limit == INT32_MAX) return Verdict::all;  // every |difference| is at most that
  spread = static_cast<std::uint64_t>((l.hi - l.lo) + (r.hi - r.lo));
  return arc_verdict(e, make_arc(l.lo - r.hi, l.hi - r.lo));
}

// The spread told for a polynomial whose values spread over narrow_enough or
// more: the walk bounds blocks down to about 1/8 of the side of those it
// always bounds, and a span of 2^35 shrinks by that to 2^32 at best, the
// whole circle still. One value for all of them, so that such blocks do not
// look as though they narrowed; larger than any span told below it, so that
// a block whose span falls from it does.
constexpr std::uint64_t narrow_enough = std::uint64_t{1} << 35;
constexpr std::uint64_t wide_spread = std::uint64_t{1} << 63;
constexpr std::uint64_t no_spread = UINT64_MAX;  // the form does not hold over the box

// The integer values z in [lo, hi] that pass the blur test, whose wrapped
// difference is z modulo 2^32: the ranges m 2^32 + [-limit, limit] and the
// points m 2^32 + 2^31 (the wrapped -2^31, whose absolute value is itself),
// at most two of each over a span below 2^32. Returns how many.
int passing_ranges(const Equation& e, std::int64_t lo, std::int64_t hi, std::int64_t (&w)[6][2]) {
  int k = 0;
  auto keep = [&](std::int64_t a, std::int64_t b) {
    a = std::max(a, lo);
    b = std::min(b, hi);
    if (a <= b) {
      w[k][0] = a;
      w[k][1] = b;
      ++k;
    }
  };
  // The centred constant term lies in P0's range, within 2^31 of 0, and the
  // atoms' terms in [0, 2^32 + 2^32) (form_range), so lo and hi lie within
  // 2^35 of 0 and these multiples cannot overflow.
  const std::int64_t m0 = (lo >> 32) - 1, m1 = (hi >> 32) + 1;
  for (std::int64_t m = m0; m <= m1 && k < 5; ++m) {
    const std::int64_t at = m * circle;
    if (e.limit >= 0) keep(at - e.limit, at + e.limit);
    keep(at + (circle >> 1), at + (circle >> 1));
  }
  return k;
}

// The range of the form over b, given the arcs v of the program's values
// there: [lo, lo + span] holds an integer congruent to the wrapped left -
// right at every point, P0 alone in c and the atoms' terms in [tlo, thi].
// False where the form does not hold over b (a value in its checks may be 0
// there, its arc holding 0) or an atom's arc is the whole circle.
// Obligation: every value in the form's checks is not 0 anywhere in b (its
// arc does not hold 0). Then, by the rules of poly_of, at each point the
// wrapped difference is congruent modulo 2^32 to P0 + sum Q_k A_k with
// every A_k the atom's actual value there; that value is congruent to a
// number on its arc, within [lo, hi] of the arc; so the difference is
// congruent to a number of P0's range plus one of [tlo, thi]. A multiple of
// 2^32 taken off [tlo, thi] keeps that, and keeps the numbers small.
struct FormRange {
  Centred c;
  std::int64_t tlo = 0, thi = 0;
  std::int64_t lo = 0;
  std::uint64_t span = 0;
};

bool form_range(const Equation& e, const Box& b, const Arc* v, FormRange& r) {
  const PolyForm& f = e.poly;
  for (std::uint8_t i = 0; i < f.nchecks; ++i)
    if (on_arc(v[f.checks[i]], 0)) return false;
  std::int64_t a[max_atoms][2];
  for (int k = 0; k < f.natoms; ++k) {
    const Arc at = v[f.atoms[k].value];
    if (is_full(at)) return false;
    a[k][0] = at.lo;
    a[k][1] = at.hi;
  }
  centre_poly(f, b, r.c);
  if (r.c.span == UINT64_MAX) return false;
  if (f.natoms > 0) {
    if (!atom_terms(f, b, a, r.tlo, r.thi)) return false;
    if (static_cast<std::uint64_t>(r.thi) - static_cast<std::uint64_t>(r.tlo) >=
        static_cast<std::uint64_t>(circle))
      return false;                      // lo <= hi; as wide as the circle, the terms say nothing
    const std::int64_t m = r.tlo >> 32;  // floor(tlo / 2^32): tlo - m 2^32 in [0, 2^32)
    r.tlo -= m * circle;
    r.thi -= m * circle;
  }
  // |P0's range| < 2^33 + its span, the terms' below 2^33: no overflow.
  r.lo = r.c.lo + r.tlo;
  r.span = r.c.span + static_cast<std::uint64_t>(r.thi - r.tlo);
  if (r.span < r.c.span) r.span = UINT64_MAX;  // the sum wrapped: far past the circle
  return true;
}

// What the form says over b, given the arcs v of the program's values there;
// in spread its span (no_spread where the form does not hold). With a span
// below 2^32 - 1, the arc from lo holds every wrapped difference (form_range).
// A point passes only when its difference is congruent to a number of one
// of passing_ranges, in [lo, lo + span]; so P0 there, that number less the
// atoms' terms, lies in the range widened by [tlo, thi]: a box where no line
// of P0 meets the widened ranges holds no passing point.
// The arcs being narrow already (narrow), only a box poly_hits may decide is
// worth the form of a polynomial program (as measured on the stock figures);
// a program with atoms whose form cancelled a term is asked all the same,
// since no arc sees that (y - y, x%7 - x%7); without a cancellation its
// form is the arcs' difference again, at the cost of the Taylor shifts (its
// lines, widened by the atoms' terms, decided next to nothing of the stock
// figures' at the default window for a share of its time). Where P0 is a
// constant, its lines are the atoms' terms alone, which the arcs bound
// already.
Verdict poly_on(const Equation& e, const Box& b, const Arc* v, bool narrow, std::uint64_t& spread) {
  spread = no_spread;
  const PolyForm& pf = e.poly;
  const bool cancelled = pf.atomic && pf.cancels;
  const bool flat = pf.natoms > 0 && pf.dx == 0 && pf.dy == 0;  // no line to solve
  if (!has_form(pf)) return Verdict::some;
  const bool lines = !narrow || solvable(b);  // whether poly_hits is worth its cost
  if (narrow && !cancelled && (pf.atomic || !lines)) return Verdict::some;
  FormRange f;
  if (!form_range(e, b, v, f)) return Verdict::some;
  if (f.span >= static_cast<std::uint64_t>(circle - 1)) {
    spread = f.span < narrow_enough ? f.span : wide_spread;
    return Verdict::some;
  }
  spread = f.span;
  const std::int64_t hi = f.lo + static_cast<std::int64_t>(f.span);
  const Verdict r = arc_verdict(e, make_arc(f.lo, hi));
  if (r != Verdict::some || flat || !lines) return r;
  std::int64_t w[6][2];
  const int n = passing_ranges(e, f.lo, hi, w);
  if (e.poly.natoms > 0)
    for (int k = 0; k < n; ++k) {
      w[k][0] -= f.thi;
      w[k][1] -= f.tlo;
    }
  bool known = false;
  if (!poly_hits(f.c, w, n, known) && known) return Verdict::none;
  return Verdict::some;
}

}  // namespace

Verdict blur_verdict(const Equation& e, Arc l, Arc r) {
  std::uint64_t spread = 0;
  return verdict_spread(e, l, r, spread);
}

Verdict poly_verdict(const Equation& e, const Box& b) {
  if (e.never) return Verdict::none;
  if (e.limit == INT32_MAX) return Verdict::all;
  Arc v[max_values];
  bound_values(e.prog, b, v);
  std::uint64_t spread = 0;
  return poly_on(e, b, v, false, spread);
}

Verdict bound_box(const Equation& e, const Box& b) {
  std::uint64_t spread = 0;
  return bound_box(e, b, spread);
}

Verdict bound_box(const Equation& e, const Box& b, std::uint64_t& spread) {
  spread = 0;
  if (e.never) return Verdict::none;
  Arc v[max_values];
  bound_values(e.prog, b, v);
  const Verdict arcs = verdict_spread(e, v[e.prog.lval], v[e.prog.rval], spread);
  // The form costs a Taylor shift and its bound: asked only when the arcs
  // leave the box open.
  if (arcs != Verdict::some || !has_form(e.poly)) return arcs;
  const bool narrow = spread < static_cast<std::uint64_t>(circle - 1);
  std::uint64_t ps = 0;
  const Verdict form = poly_on(e, b, v, narrow, ps);
  if (ps != no_spread) spread = narrow ? std::min(spread, ps) : ps;
  return form;
}

}  // namespace eq
