// Interval bounds; see bounds.h. Every rule follows pair_value and calc case
// by case: a divisor range is cut at 0 (where the operator is dropped or
// the pair gives its first operand) into a negative and a positive piece,
// on which each operator is monotone enough that its corners bound it.
#include "eqn/bounds.h"

#include <algorithm>
#include <cassert>

namespace eq {

namespace {

constexpr std::int64_t lo32 = INT32_MIN, hi32 = INT32_MAX;

// The range [lo, hi] when it lies within 32 bits; else some values wrapped,
// and the whole range is the only safe bound.
Range fit(std::int64_t lo, std::int64_t hi) {
  if (lo < lo32 || hi > hi32) return full_range;
  return Range{lo, hi};
}

Range hull(Range a, Range b) {
  return Range{std::min(a.lo, b.lo), std::max(a.hi, b.hi)};
}

bool holds(Range r, std::int64_t v) {
  return r.lo <= v && v <= r.hi;
}

std::int64_t abs64(std::int64_t v) {
  return v < 0 ? -v : v;
}

Range corners(std::int64_t p, std::int64_t q, std::int64_t r, std::int64_t s) {
  return fit(std::min({p, q, r, s}), std::max({p, q, r, s}));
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
// an even exponent, 0 too when a spans it). Only exponents up to 31 can keep
// a base of 2 or more within 32 bits; -1, 0 and 1 repeat with period 2.
Range pow_piece(Range a, std::int64_t p, std::int64_t q) {
  const std::int64_t amax = std::max(abs64(a.lo), abs64(a.hi));
  if (amax >= 2 && q >= 32) return full_range;
  if (amax <= 1) {
    const std::int64_t first = p % 2 == 1 ? 1 : 2;
    q = q > p ? first + 1 : first;
    p = first;
  }
  Range out{hi32, lo32};
  if (holds(a, 0)) out = Range{0, 0};
  std::int64_t pl = 1, ph = 1;  // a.lo^e and a.hi^e
  for (std::int64_t e = 1; e <= q; ++e) {
    pl *= a.lo;
    ph *= a.hi;
    if (abs64(pl) > -lo32 || abs64(ph) > -lo32)
      return full_range;  // the next product would not fit
    if (e >= p) out = hull(out, Range{std::min(pl, ph), std::max(pl, ph)});
  }
  return fit(out.lo, out.hi);
}

// calc(a, b, op) for b in a range of one sign that holds no 0.
Range calc_piece(Range a, Range b, char op) {
  switch (op) {
    case '+':
      return fit(a.lo + b.lo, a.hi + b.hi);
    case '-':
      return fit(a.lo - b.hi, a.hi - b.lo);
    case '*':
      return corners(a.lo * b.lo, a.lo * b.hi, a.hi * b.lo, a.hi * b.hi);
    case '/':  // truncation is monotone in each operand on one sign of b
      return corners(a.lo / b.lo, a.lo / b.hi, a.hi / b.lo, a.hi / b.hi);
    case '%':
      return rem_piece(a, b);
    case '^':
      return b.hi <= 0 ? Range{1, 1} : pow_piece(a, b.lo, b.hi);
    default:  // no operator, b not 0
      return Range{0, 0};
  }
}

// pair_value(a, a, op): one value on both sides.
Range same_pair(Range a, char op) {
  switch (op) {
    case '*': {
      const std::int64_t l = a.lo * a.lo, h = a.hi * a.hi;
      return fit(holds(a, 0) ? 0 : std::min(l, h), std::max(l, h));
    }
    case '+':
      return fit(2 * a.lo, 2 * a.hi);
    case '/':  // 1, or 0 / 0 = 0
      return Range{holds(a, 0) ? 0 : 1, a.lo == 0 && a.hi == 0 ? 0 : 1};
    case '^':
      return bound_pair(a, a, op, false);
    default:  // a - a, a % a and two operands without an operator are 0
      return Range{0, 0};
  }
}

}  // namespace

Range bound_pair(Range a, Range b, char op, bool same) {
  if (same) return same_pair(a, op);
  Range out{hi32, lo32};  // empty
  if (holds(b, 0)) {
    // pair_value drops the operator and gives a, except at a = 0, where
    // calc(0, 0, op) is 0 for every operator but "^" (0^0 is 1).
    out = a;
    if (op == '^' && holds(a, 0))
      out = Range{a.lo == 0 ? 1 : a.lo, std::max<std::int64_t>(a.hi, 1)};
  }
  if (b.lo <= -1) out = hull(out, calc_piece(a, Range{b.lo, std::min<std::int64_t>(b.hi, -1)}, op));
  if (b.hi >= 1) out = hull(out, calc_piece(a, Range{std::max<std::int64_t>(b.lo, 1), b.hi}, op));
  return out;
}

void bound_values(const Program& p, const Block& b, Range* out) {
  assert(b.x0 <= b.x1 && b.y0 <= b.y1 && "a block holds at least one point");
  out[0] = Range{b.x0, b.x1};
  out[1] = Range{b.y0, b.y1};
  for (std::uint8_t i = 2; i < p.count; ++i)
    if (p.dep[i] == Dep::konst) out[i] = Range{p.init[i], p.init[i]};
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

Verdict verdict_spread(const Equation& e, Range l, Range r, std::uint64_t& spread) {
  spread = 0;
  if (e.never) return Verdict::none;
  if (e.limit == INT32_MAX) return Verdict::all;  // every |difference| is at most that
  const std::int64_t dlo = l.lo - r.hi, dhi = l.hi - r.lo;
  spread = static_cast<std::uint64_t>(dhi - dlo);
  if (dlo < lo32 || dhi > hi32) return Verdict::some;  // the difference may wrap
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

}  // namespace

Verdict blur_verdict(const Equation& e, Range l, Range r) {
  std::uint64_t spread = 0;
  return verdict_spread(e, l, r, spread);
}

Verdict bound_block(const Equation& e, const Block& b) {
  std::uint64_t spread = 0;
  return bound_block(e, b, spread);
}

Verdict bound_block(const Equation& e, const Block& b, std::uint64_t& spread) {
  spread = 0;
  if (e.never) return Verdict::none;
  Range v[max_values];
  bound_values(e.prog, b, v);
  return verdict_spread(e, v[e.prog.lval], v[e.prog.rval], spread);
}

}  // namespace eq
