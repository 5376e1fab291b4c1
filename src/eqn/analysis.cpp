// The shape analyses of a compiled program; see analysis.h. Each reads the
// flat program's steps in order, x steps before y steps, as the column test
// runs them, so what it finds of a value holds of the value the test uses.
#include "eqn/analysis.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace eq {

namespace {

constexpr std::uint8_t value_y = 1;

// Whether step s moves a value that is sign * y plus something that does not
// depend on y by something else that does not, and so keeps that form: the
// sign it leaves (0: the form is lost). pair_value drops the operator where
// the second operand is 0, which each rule below agrees with.
int linear_step(const Program& p, const Step& s, const std::int8_t* sign) {
  const bool b_free = p.dep[s.b] != Dep::y, a_free = p.dep[s.a] != Dep::y;
  const bool b_const = p.dep[s.b] == Dep::konst;
  const std::int32_t b = p.init[s.b];
  if (sign[s.a] != 0 && b_free) {
    switch (s.op) {
      case '+':
      case '-':
        return sign[s.a];
      case '*':
      case '/':  // by 0 or 1 it is a, by -1 its wrapped negation
        if (b_const && (b == 0 || b == 1)) return sign[s.a];
        if (b_const && b == -1) return -sign[s.a];
        return 0;
      case '%':  // a % 0 is a
        return b_const && b == 0 ? sign[s.a] : 0;
      case '^':  // a ^ 1 is a (a ^ 0 is not: 0 ^ 0 is 1)
        return b_const && b == 1 ? sign[s.a] : 0;
      case 0:  // two operands without an operator: a where the second is 0
        return b_const && b == 0 ? sign[s.a] : 0;
      default:
        return 0;
    }
  }
  if (sign[s.b] != 0 && a_free) {
    if (s.op == '+') return sign[s.b];
    if (s.op == '-') return -sign[s.b];
  }
  return 0;
}

}  // namespace

std::int8_t explicit_sign(const Program& p) {
  std::int8_t sign[max_values] = {};
  sign[value_y] = 1;
  for (std::uint8_t k = 0; k < p.ny; ++k) {
    const Step& s = p.ysteps[k];
    sign[s.dst] = static_cast<std::int8_t>(linear_step(p, s, sign));
  }
  if (sign[p.lval] != 0 && p.dep[p.rval] != Dep::y) return sign[p.lval];
  if (sign[p.rval] != 0 && p.dep[p.lval] != Dep::y) return static_cast<std::int8_t>(-sign[p.rval]);
  return 0;
}

namespace {

enum class Kind : std::uint8_t { konst, poly, periodic, other };

std::int64_t gcd64(std::int64_t a, std::int64_t b) {
  while (b != 0) {
    const std::int64_t t = a % b;
    a = b;
    b = t;
  }
  return a;
}

}  // namespace

Periodic periodic_of(const Program& p) {
  Periodic out;
  Kind kind[max_values];
  for (std::uint8_t i = 0; i < p.count; ++i) kind[i] = Kind::konst;
  kind[0] = kind[1] = Kind::poly;
  std::int64_t period = 1, rows = 1;
  auto step = [&](const Step& s) {
    const Kind a = kind[s.a], b = kind[s.b];
    Kind& r = kind[s.dst];
    if (a == Kind::other || b == Kind::other) {
      r = Kind::other;
    } else if (a != Kind::poly && b != Kind::poly) {
      r = Kind::periodic;  // a function of remainders and constants
    } else if (a == Kind::periodic || b == Kind::periodic) {
      r = Kind::other;
    } else if (s.op == '+' || s.op == '-') {
      r = Kind::poly;  // b = 0 drops the operator, which gives a, as a + 0 does
    } else if (s.op == '*') {
      r = Kind::poly;
      if (s.a != s.b && b == Kind::poly) out.checks[out.nchecks++] = {s.b, true};
    } else if (s.op == '^' && b == Kind::konst && p.init[s.b] >= 1) {
      r = Kind::poly;
    } else if (s.op == '%' && b == Kind::konst && a == Kind::poly &&
               std::abs(std::int64_t{p.init[s.b]}) >= 2) {
      const std::int64_t d = std::abs(std::int64_t{p.init[s.b]});
      period = period / gcd64(period, d) * d;
      if (period > max_period) period = max_period + 1;
      // At one x a remainder of a value of x alone is one value.
      if (p.dep[s.a] == Dep::y) rows = rows / gcd64(rows, d) * d;
      if (rows > max_period) rows = max_period + 1;
      out.checks[out.nchecks++] = {s.a, false};
      r = Kind::periodic;
    } else {
      r = Kind::other;
    }
  };
  for (std::uint8_t k = 0; k < p.nx; ++k) step(p.xsteps[k]);
  for (std::uint8_t k = 0; k < p.ny; ++k) step(p.ysteps[k]);
  for (std::uint8_t v : {p.lval, p.rval})
    if (kind[v] == Kind::poly || kind[v] == Kind::other) return Periodic{};
  const bool both = period <= max_period && period >= 2;
  const bool down = rows <= max_period && rows >= 2;
  if (!both && !down) return Periodic{};
  out.period = both ? static_cast<std::int32_t>(period) : 0;
  out.rows = down ? static_cast<std::int32_t>(rows) : 0;
  return out;
}

// Why the conditions suffice. Over a box, every value the bounds carry as
// an arc [lo, hi] that is not the whole circle is, at each point, the
// wrapped value of r(x, y), where r is one polynomial with integer
// coefficients whose values all lie in [lo, hi]: the rules for +, - and *
// (and powers by constants) add and multiply such representatives and then
// shift the result by one multiple of 2^32 for the whole box. So:
// - a remainder's dividend whose arc stays within the signed values (not
//   across the seam) is r itself, the shift being the same at every point;
//   with one sign, r % d depends only on r modulo d, and r(x + d, y) = r(x, y)
//   modulo d for integer coefficients: residues of x and y modulo the period
//   decide the remainder;
// - a product follows pair_value's rule only where its second factor is not
//   0 (a factor of 0 drops the operator and gives the first); a factor arc
//   that does not hold 0 is not 0 at any point. The factor must also lie on
//   one side of the seam: not needed for the argument above, but it keeps
//   the factor a representative r itself, so that nothing here rests on how
//   an arc across the seam wraps.
// A check that fails gives up the shortcut for that box; the walk then
// tests its points.
bool periodic_over(const Program& p, const Periodic& q, const Box& b) {
  Arc v[max_values];
  bound_values(p, b, v);
  for (std::uint8_t i = 0; i < q.nchecks; ++i) {
    const Arc a = v[q.checks[i].value];
    if (is_full(a) || a.hi > INT32_MAX) return false;  // across the seam, or the whole circle
    if (q.checks[i].factor ? on_arc(a, 0) : a.lo < 0 && a.hi > 0) return false;
  }
  return true;
}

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

// Value 0 is x.
bool free_of_x(const Program& p) {
  bool free = p.nx == 0;
  for (std::uint8_t k = 0; k < p.ny && free; ++k) free = p.ysteps[k].a != 0 && p.ysteps[k].b != 0;
  return free;
}

bool free_of_y(const Program& p) {
  return p.dep[p.lval] != Dep::y && p.dep[p.rval] != Dep::y;
}

Quotient quotient_of(const Program& p) {
  Quotient q;
  if (p.ny == 0) return q;
  std::uint8_t divisor = value_y;
  for (std::uint8_t k = 0; k + 1 < p.ny; ++k) {
    const Step& s = p.ysteps[k];
    // y op 0 is y for every y but with '^' (0^0 is 1).
    if (s.a != divisor || p.dep[s.b] != Dep::konst || p.init[s.b] != 0 || s.op == '^') return q;
    divisor = s.dst;
  }
  const Step& d = p.ysteps[p.ny - 1];
  if (d.op != '/' || d.b != divisor || p.dep[d.a] == Dep::y) return q;
  if (d.dst == p.lval && p.dep[p.rval] != Dep::y) {
    q.ok = true;
    q.other = p.rval;
  } else if (d.dst == p.rval && p.dep[p.lval] != Dep::y) {
    q.ok = true;
    q.left = false;
    q.other = p.lval;
  }
  q.num = d.a;
  return q;
}

}  // namespace eq
