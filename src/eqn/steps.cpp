// See steps.h. Each value v of the program is carried as the range of v(x)
// over the block's columns and the range of its step v(x + 1) - v(x), both
// as plain integers in 64 bits; y is 0, where the centre is read. A value
// whose range leaves (-2^31, 2^31) may have wrapped, and then nothing is
// proved. Steps are kept within +-2^31, so no product of a step and a value
// leaves 64 bits.
#include "eqn/steps.h"

#include <algorithm>

namespace eq {

namespace {

struct Span {
  std::int64_t lo, hi;
};

// A value and its step.
struct Moving {
  Span v, d;
};

constexpr std::int64_t value_most = (std::int64_t{1} << 31) - 1;  // -2^31 is left out too
constexpr std::int64_t step_most = std::int64_t{1} << 31;

bool fits(const Moving& m) {
  return m.v.lo >= -value_most && m.v.hi <= value_most && m.d.lo >= -step_most &&
         m.d.hi <= step_most;
}

Span add(Span a, Span b) {
  return {a.lo + b.lo, a.hi + b.hi};
}
Span sub(Span a, Span b) {
  return {a.lo - b.hi, a.hi - b.lo};
}
// Both factors are within 2^31 in size, so no corner leaves 64 bits.
Span mul(Span a, Span b) {
  const std::int64_t c[] = {a.lo * b.lo, a.lo * b.hi, a.hi * b.lo, a.hi * b.hi};
  return {*std::min_element(c, c + 4), *std::max_element(c, c + 4)};
}
bool has_zero(Span a) {
  return a.lo <= 0 && 0 <= a.hi;
}

// a * b and its step: a(x+1) b(x+1) - a(x) b(x) = da b(x) + a(x+1) db, where
// a(x+1) lies in a's range too. same: both factors are one value (x * x),
// whose square is never negative.
Moving product(const Moving& a, const Moving& b, bool same) {
  Span v = mul(a.v, b.v);
  if (same) v.lo = has_zero(a.v) ? 0 : std::min(a.v.lo * a.v.lo, a.v.hi * a.v.hi);
  return {v, add(mul(a.d, b.v), mul(a.v, b.d))};
}

// trunc(a / m) for m >= 2 and its step: the quotient never falls as a grows
// and grows by at most floor(da / m) + 1 (one more where it crosses a
// multiple of m); trunc toward zero is odd, so a falling a is the mirror.
Moving quotient(const Moving& a, std::int64_t m) {
  auto q = [m](std::int64_t v) { return v / m; };  // C++ divides toward zero
  const Span d{a.d.lo >= 0 ? 0 : -((-a.d.lo) / m + 1), a.d.hi <= 0 ? 0 : a.d.hi / m + 1};
  return {{q(a.v.lo), q(a.v.hi)}, d};
}

Moving negated(const Moving& a) {
  return {{-a.v.hi, -a.v.lo}, {-a.d.hi, -a.d.lo}};
}

// One step of the program: false when no rule bounds it. pair_value drops the
// operator where the second operand is 0 and the first is not, so a factor or
// divisor that may be 0 has no rule.
bool step(const Program& p, const Step& s, Moving* m) {
  const Moving& a = m[s.a];
  const Moving& b = m[s.b];
  const bool b_konst = p.dep[s.b] == Dep::konst;
  const std::int64_t k = p.init[s.b];
  Moving& out = m[s.dst];
  switch (s.op) {
    case '+':
      out = {add(a.v, b.v), add(a.d, b.d)};
      break;
    case '-':
      out = {sub(a.v, b.v), sub(a.d, b.d)};
      break;
    case '*':  // x * x never drops its operator: its operands are 0 together
      if (s.a != s.b && has_zero(b.v)) return false;
      out = product(a, b, s.a == s.b);
      break;
    case '/':
      if (!b_konst || k == 0) return false;
      if (k == 1) {
        out = a;
      } else if (k == -1) {
        out = negated(a);
      } else {
        out = quotient(a, k < 0 ? -k : k);
        if (k < 0) out = negated(out);
      }
      break;
    case '^': {
      if (!b_konst || k <= 0 || k > 8) return false;  // a ^ 0 is a, by the dropped operator
      Moving r = a;
      for (std::int64_t i = 1; i < k; ++i) {
        r = product(r, a, false);
        if (!fits(r)) return false;
      }
      out = r;
      break;
    }
    case 0:  // one operand, or two without an operator: a where the second is 0, else 0
      if (b_konst && k == 0) {
        out = a;
      } else {
        if (has_zero(b.v)) return false;
        out = {{0, 0}, {0, 0}};
      }
      break;
    default:  // remainders
      return false;
  }
  return fits(out);
}

}  // namespace

bool centre_steps(const Program& p, std::int32_t x0, std::int32_t x1, std::int64_t& lo,
                  std::int64_t& hi) {
  if (p.ysign == 0 || x0 >= x1) return false;
  Moving m[max_values];
  for (std::uint8_t i = 0; i < p.count; ++i) m[i] = {{p.init[i], p.init[i]}, {0, 0}};
  m[0] = {{x0, x1}, {1, 1}};  // x
  m[1] = {{0, 0}, {0, 0}};    // y, where the centre is read
  if (!fits(m[0])) return false;
  for (std::uint8_t k = 0; k < p.nx; ++k)
    if (!step(p, p.xsteps[k], m)) return false;
  for (std::uint8_t k = 0; k < p.ny; ++k)
    if (!step(p, p.ysteps[k], m)) return false;
  // The centre is -(left - right) at y = 0 for ysign 1, else left - right.
  Moving d{sub(m[p.lval].v, m[p.rval].v), sub(m[p.lval].d, m[p.rval].d)};
  if (!fits(d)) return false;
  if (p.ysign > 0) d = negated(d);
  lo = d.d.lo;
  hi = d.d.hi;
  return true;
}

bool centre_run(const Equation& e, std::int32_t x0, std::int32_t x1, std::int64_t most,
                std::int32_t& c0, std::int32_t& c1) {
  std::int64_t lo = 0, hi = 0;
  if (!centre_steps(e.prog, x0, x1, lo, hi)) return false;
  if (!((lo >= 0 && hi <= most) || (hi <= 0 && lo >= -most))) return false;
  c0 = explicit_centre(e, x0);
  c1 = explicit_centre(e, x1);
  return true;
}

bool value_moves(const Program& p, std::uint8_t v, std::int32_t x0, std::int32_t x1, Moves& out) {
  if (x0 >= x1 || p.dep[v] == Dep::y) return false;
  Moving m[max_values];
  bool ok[max_values];  // whether a rule bounds the value
  for (std::uint8_t i = 0; i < p.count; ++i) {
    m[i] = {{p.init[i], p.init[i]}, {0, 0}};
    ok[i] = true;
  }
  m[0] = {{x0, x1}, {1, 1}};  // x
  if (!fits(m[0])) return false;
  // A value without a rule spoils only the values made of it.
  for (std::uint8_t k = 0; k < p.nx; ++k) {
    const Step& s = p.xsteps[k];
    ok[s.dst] = ok[s.a] && ok[s.b] && step(p, s, m);
  }
  if (!ok[v]) return false;
  out = {m[v].v.lo, m[v].v.hi, m[v].d.lo, m[v].d.hi};
  return true;
}

}  // namespace eq
