// The polynomial of left - right; see poly.h. Coefficients are kept modulo
// 2^32 in uint32_t, where the ring operations wrap as the evaluator does; a
// box takes signed residues of them after moving the polynomial to its
// centre, and bounds that integer polynomial in 64 bits with every step
// checked for overflow (an overflow only leaves the box open).
#include "eqn/poly.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "eqn/bounds.h"
#include "eqn/equation.h"
#include "eqn/wrap.h"

namespace eq {

namespace {

constexpr int n = poly_deg + 1;

struct Poly {
  std::uint32_t c[n][n] = {};
  int dx = 0, dy = 0;
};

// The degrees actually taken, so that x - x is 0 and (x - x) * y stays low.
void trim(Poly& p) {
  int dx = 0, dy = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (p.c[i][j] != 0) {
        dx = std::max(dx, i);
        dy = std::max(dy, j);
      }
  p.dx = dx;
  p.dy = dy;
}

Poly konst(std::uint32_t v) {
  Poly p;
  p.c[0][0] = v;
  return p;
}

// a + k * b; cancels is set when a term of both is 0 in the sum.
Poly add(const Poly& a, const Poly& b, std::uint32_t k, bool& cancels) {
  Poly r = a;
  for (int i = 0; i <= b.dx; ++i)
    for (int j = 0; j <= b.dy; ++j) {
      r.c[i][j] += k * b.c[i][j];
      cancels |= r.c[i][j] == 0 && a.c[i][j] != 0 && b.c[i][j] != 0;
    }
  trim(r);
  return r;
}

bool mul(const Poly& a, const Poly& b, Poly& r) {
  if (a.dx + b.dx > poly_deg || a.dy + b.dy > poly_deg) return false;
  r = Poly{};
  for (int i = 0; i <= a.dx; ++i)
    for (int j = 0; j <= a.dy; ++j)
      for (int k = 0; k <= b.dx; ++k)
        for (int l = 0; l <= b.dy; ++l) r.c[i + k][j + l] += a.c[i][j] * b.c[k][l];
  trim(r);
  return true;
}

bool is_zero(const Poly& p) {
  return p.dx == 0 && p.dy == 0 && p.c[0][0] == 0;
}

// P0 + sum q[k] * (the value key[k]): the form of one value of the program;
// cancels: a term of P0 or of an atom went to 0 in a sum on the way, which
// the arcs of the values alone cannot see.
struct ValueForm {
  Poly p;
  std::uint8_t na = 0;
  std::uint8_t key[max_atoms] = {};
  Poly q[max_atoms];
  bool cancels = false;
};

bool is_const(const ValueForm& f) {
  return f.na == 0 && f.p.dx == 0 && f.p.dy == 0;
}

// The setters and copies below touch only the atoms in use: a form is a
// kilobyte, most of it atoms a polynomial program never has, and the form
// of each equation is made again on every redraw that compiles it.
void set_konst(ValueForm& f, std::uint32_t v) {
  f.p = konst(v);
  f.na = 0;
  f.cancels = false;
}

void set_atom(ValueForm& f, std::uint8_t value) {
  f.p = konst(0);
  f.na = 1;
  f.key[0] = value;
  f.q[0] = konst(1);
  f.cancels = false;
}

void assign(ValueForm& r, const ValueForm& a) {
  r.p = a.p;
  r.na = a.na;
  for (int i = 0; i < a.na; ++i) {
    r.key[i] = a.key[i];
    r.q[i] = a.q[i];
  }
  r.cancels = a.cancels;
}

// a + k * b, the atoms merged by their value; false when more atoms remain
// than a form holds.
bool add(const ValueForm& a, const ValueForm& b, std::uint32_t k, ValueForm& r) {
  assert(&r != &b && "the sum is written over its first operand at most");
  if (&r != &a) assign(r, a);
  r.cancels = a.cancels || b.cancels;
  r.p = add(a.p, b.p, k, r.cancels);
  for (int i = 0; i < b.na; ++i) {
    int at = 0;
    while (at < r.na && r.key[at] != b.key[i]) ++at;
    if (at == r.na) {
      if (r.na == max_atoms) return false;
      r.key[r.na] = b.key[i];
      r.q[r.na++] = Poly{};
    }
    r.q[at] = add(r.q[at], b.q[i], k, r.cancels);
  }
  std::uint8_t kept = 0;  // atoms that cancel leave the form: x%7 - x%7 is 0
  for (int i = 0; i < r.na; ++i)
    if (!is_zero(r.q[i])) {
      r.key[kept] = r.key[i];
      r.q[kept++] = r.q[i];
    }
  r.na = kept;
  return true;
}

// a * b while one of them has no atom, so that the atoms stay linear.
bool mul(const ValueForm& a, const ValueForm& b, ValueForm& r) {
  if (a.na > 0 && b.na > 0) return false;
  const ValueForm& plain = a.na == 0 ? a : b;
  const ValueForm& other = a.na == 0 ? b : a;
  r.cancels = a.cancels || b.cancels;
  if (!mul(plain.p, other.p, r.p)) return false;
  r.na = other.na;
  for (int i = 0; i < other.na; ++i) {
    r.key[i] = other.key[i];
    if (!mul(plain.p, other.q[i], r.q[i])) return false;
  }
  return true;
}

// Whether a is 0 modulo 2^32 wherever b is: b is x - x* (or y - y*) times
// +-1, and a with x* (y*) put in has every coefficient 0. Then pair_value's
// dropped operator gives a = 0 where a * b would give 0: the same.
bool vanishes_with(const ValueForm& fa, const ValueForm& fb) {
  const Poly &a = fa.p, &b = fb.p;
  if (fa.na == 0 && is_zero(a)) return true;
  if (fa.na > 0 || fb.na > 0) return false;
  const std::uint32_t one = 1, minus = ~0u;
  for (int axis = 0; axis < 2; ++axis) {
    std::uint32_t lin = 0;
    bool only = true;  // b is k + lin * (x or y) and nothing else
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const bool linear = axis == 0 ? i == 1 && j == 0 : i == 0 && j == 1;
        if (linear)
          lin = b.c[i][j];
        else if ((i != 0 || j != 0) && b.c[i][j] != 0)
          only = false;
      }
    if (!only || (lin != one && lin != minus)) continue;
    const std::uint32_t root = lin == one ? 0u - b.c[0][0] : b.c[0][0];
    bool zero = true;
    for (int j = 0; j < n && zero; ++j) {  // the coefficient of each power of the other variable
      std::uint32_t sum = 0, pw = 1;
      for (int i = 0; i < n; ++i) {
        sum += (axis == 0 ? a.c[i][j] : a.c[j][i]) * pw;
        pw *= root;
      }
      zero = sum == 0;
    }
    if (zero) return true;
  }
  return false;
}

// The first value computed the same way as value i: the same constant, or
// the same operator on the same first values. Equal at every point, so one
// atom stands for both and (x%7)+y - (y+(x%7)) cancels.
void number_values(const Program& p, std::uint8_t (&first)[max_values]) {
  for (std::uint8_t i = 0; i < p.count; ++i) {
    first[i] = i;
    if (i < 2 || p.dep[i] != Dep::konst) continue;
    for (std::uint8_t j = 2; j < i; ++j)
      if (p.dep[j] == Dep::konst && p.init[j] == p.init[i]) {
        first[i] = j;
        break;
      }
  }
  const Step* seen[2 * 2 * max_pairs];
  int nseen = 0;
  auto step = [&](const Step& s) {
    for (int k = 0; k < nseen; ++k) {
      const Step& t = *seen[k];
      if (t.op == s.op && first[t.a] == first[s.a] && first[t.b] == first[s.b]) {
        first[s.dst] = first[t.dst];
        return;
      }
    }
    seen[nseen++] = &s;
  };
  for (std::uint8_t k = 0; k < p.nx; ++k) step(p.xsteps[k]);
  for (std::uint8_t k = 0; k < p.ny; ++k) step(p.ysteps[k]);
}

}  // namespace

// Each rule below gives the form that pair_value's result is congruent to at
// every point, given that the values in checks are not 0 there: a second
// operand of 0 after a non-zero first drops the operator and gives the
// first, so + and - agree everywhere (a + 0 = a - 0 = a), a product only
// where its second factor is not 0 or its first is 0 too, a power by a
// constant e >= 1 everywhere (wrap_pow multiplies modulo 2^32), by e <= -1 it
// is 1, by 0 it is a where a is not 0. The other operators are polynomial
// only by some constants: / by 0 or 1 gives a, by -1 its wrapped negation;
// % by 0 gives a, by +-1 it is 0; no operator gives a by 0, else 0. Two
// operands of one value (the same first value) are one value on both sides.
// Any other value, and one whose form would pass the degrees or the atoms a
// form holds, is the atom of itself: its own value, which is congruent to
// itself at every point with no condition at all.
PolyForm poly_of(const Program& p) {
  PolyForm out;
  std::uint8_t first[max_values];
  number_values(p, first);
  std::vector<ValueForm> v(p.count);  // a kilobyte a value, once an equation: not on the stack
  for (std::uint8_t i = 0; i < p.count; ++i)
    if (p.dep[i] == Dep::konst) set_konst(v[i], to_u(p.init[i]));
  v[0].p.c[1][0] = 1;
  v[0].p.dx = 1;
  v[1].p.c[0][1] = 1;
  v[1].p.dy = 1;
  // Lists value k as a check, with its polynomial while there is room and it
  // has one: the zeros of a check whose form holds an atom are no polynomial's,
  // and then fewer zeros than checks are kept.
  auto check = [&](std::uint8_t k) {
    out.checks[out.nchecks++] = k;
    if (out.nzeros == max_check_forms || v[k].na > 0) return;
    Form& z = out.zeros[out.nzeros++];
    z.dx = static_cast<std::uint8_t>(v[k].p.dx);
    z.dy = static_cast<std::uint8_t>(v[k].p.dy);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) z.c[i][j] = v[k].p.c[i][j];
  };
  auto rule = [&](const Step& s, ValueForm& r) {
    const ValueForm &a = v[s.a], &b = v[s.b];
    const bool kb = p.dep[s.b] == Dep::konst;
    const std::int32_t bk = p.init[s.b];
    if (first[s.a] == first[s.b]) {
      switch (s.op) {
        case '*':
          return mul(a, a, r);
        case '+':
          return add(a, a, 1, r);
        case '-':
        case '%':
        case 0:
          set_konst(r, 0);
          return true;
        default:
          return false;
      }
    }
    switch (s.op) {
      case '+':
        return add(a, b, 1, r);
      case '-':
        return add(a, b, ~0u, r);
      case '*':
        if (kb && bk == 0) {
          assign(r, a);
          return true;
        }
        if (!mul(a, b, r)) return false;
        if (!kb && !vanishes_with(a, b)) check(s.b);
        return true;
      case '^':
        if (!kb) return false;
        if (bk < 0) {
          set_konst(r, 1);
        } else if (bk == 0) {
          assign(r, a);
          check(s.a);
        } else if (is_const(a)) {
          set_konst(r, to_u(wrap_pow(to_s(a.p.c[0][0]), bk)));
        } else {
          if (bk > poly_deg) return false;  // a holds x, y or an atom: past poly_deg or nonlinear
          ValueForm acc = a;
          for (std::int32_t e = 1; e < bk; ++e) {
            ValueForm next;
            if (!mul(acc, a, next)) return false;
            acc = next;
          }
          assign(r, acc);
        }
        return true;
      case '/':
        if (!kb || (bk != 0 && bk != 1 && bk != -1)) return false;
        if (bk == -1) return add(ValueForm{}, a, ~0u, r);
        assign(r, a);
        return true;
      case '%':
        if (!kb || (bk != 0 && bk != 1 && bk != -1)) return false;
        if (bk == 0)
          assign(r, a);
        else
          set_konst(r, 0);
        return true;
      case 0:
        if (!kb) return false;
        if (bk == 0)
          assign(r, a);
        else
          set_konst(r, 0);
        return true;
      default:
        return false;
    }
  };
  auto step = [&](const Step& s) {
    if (first[s.dst] != s.dst) {
      assign(v[s.dst], v[first[s.dst]]);  // one value computed twice: its checks are listed already
      return;
    }
    const std::uint8_t had = out.nchecks, had_zeros = out.nzeros;
    if (rule(s, v[s.dst])) return;  // dst is neither operand: written in place
    out.nchecks = had;              // an atom holds without the conditions of a rule given up
    out.nzeros = had_zeros;
    set_atom(v[s.dst], s.dst);
    out.atomic = true;
  };
  for (std::uint8_t k = 0; k < p.nx; ++k) step(p.xsteps[k]);
  for (std::uint8_t k = 0; k < p.ny; ++k) step(p.ysteps[k]);
  ValueForm d;
  if (!add(v[p.lval], v[p.rval], ~0u, d)) return PolyForm{};
  out.ok = d.na == 0;
  out.dx = static_cast<std::uint8_t>(d.p.dx);
  out.dy = static_cast<std::uint8_t>(d.p.dy);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) out.c[i][j] = d.p.c[i][j];
  out.natoms = d.na;
  out.cancels = d.cancels;
  for (int k = 0; k < d.na; ++k) {
    Atom& a = out.atoms[k];
    a.value = d.key[k];
    a.dx = static_cast<std::uint8_t>(d.q[k].dx);
    a.dy = static_cast<std::uint8_t>(d.q[k].dy);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) a.q[i][j] = d.q[k].c[i][j];
  }
  return out;
}

namespace {

struct Span {
  std::int64_t lo = 0, hi = 0;
};

bool wmul(std::int64_t a, std::int64_t b, std::int64_t& r) {
  return !__builtin_mul_overflow(a, b, &r);
}

// The values t^k for t in [l, h], l <= 0 <= h is not assumed.
bool power_span(std::int64_t l, std::int64_t h, int k, Span& out) {
  std::int64_t pl = 1, ph = 1;
  for (int e = 0; e < k; ++e)
    if (!wmul(pl, l, pl) || !wmul(ph, h, ph)) return false;
  out = Span{std::min(pl, ph), std::max(pl, ph)};
  if (k > 0 && k % 2 == 0 && l < 0 && h > 0) out.lo = 0;  // an even power reaches 0 between them
  return true;
}

bool span_mul(const Span& a, const Span& b, Span& out) {
  std::int64_t c[4];
  if (!wmul(a.lo, b.lo, c[0]) || !wmul(a.lo, b.hi, c[1]) || !wmul(a.hi, b.lo, c[2]) ||
      !wmul(a.hi, b.hi, c[3]))
    return false;
  out = Span{std::min({c[0], c[1], c[2], c[3]}), std::max({c[0], c[1], c[2], c[3]})};
  return true;
}

// The values of sum s[i][j] u^i v^j over the integer box, term by term: each
// term's range is exact (u and v are independent), their sum holds every
// value. False should any step leave 64 bits.
bool bound_sum(const std::int64_t (&s)[n][n], int dx, int dy, std::int64_t ul, std::int64_t uh,
               std::int64_t vl, std::int64_t vh, Span& out) {
  Span pu[n], pv[n];
  for (int i = 0; i <= dx; ++i)
    if (!power_span(ul, uh, i, pu[i])) return false;
  for (int j = 0; j <= dy; ++j)
    if (!power_span(vl, vh, j, pv[j])) return false;
  out = Span{};
  for (int i = 0; i <= dx; ++i)
    for (int j = 0; j <= dy; ++j) {
      if (s[i][j] == 0) continue;
      Span t;
      if (!span_mul(pu[i], pv[j], t) || !span_mul(t, Span{s[i][j], s[i][j]}, t)) return false;
      if (__builtin_add_overflow(out.lo, t.lo, &out.lo) ||
          __builtin_add_overflow(out.hi, t.hi, &out.hi))
        return false;
    }
  return true;
}

}  // namespace

namespace {

// c(xc + u, yc + v) by the Taylor shift: repeated synthetic division by
// (u - xc), modulo 2^32, where it agrees with the integer shift; each
// coefficient then taken as its signed residue.
inline void shift(const std::uint32_t (&c)[n][n], int dx, int dy, std::int64_t xc, std::int64_t yc,
                  std::int64_t (&out)[n][n]) {
  std::uint32_t t[n][n];
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) t[i][j] = c[i][j];
  const std::uint32_t xs = static_cast<std::uint32_t>(xc), ys = static_cast<std::uint32_t>(yc);
  for (int j = 0; j <= dy; ++j)
    for (int k = 0; k < dx; ++k)
      for (int i = dx - 1; i >= k; --i) t[i][j] += xs * t[i + 1][j];
  for (int i = 0; i <= dx; ++i)
    for (int k = 0; k < dy; ++k)
      for (int j = dy - 1; j >= k; --j) t[i][j] += ys * t[i][j + 1];
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) out[i][j] = to_s(t[i][j]);
}

std::int64_t centre_of(std::int32_t lo, std::int32_t hi) {
  return lo + (std::int64_t{hi} - lo) / 2;
}

}  // namespace

void centre_poly(const PolyForm& f, const Box& b, Centred& out) {
  assert(has_form(f) && "a polynomial form is moved only where the program has one");
  const std::int64_t xc = centre_of(b.x0, b.x1), yc = centre_of(b.y0, b.y1);
  out.dx = f.dx;
  out.dy = f.dy;
  out.ul = b.x0 - xc;
  out.uh = b.x1 - xc;
  out.vl = b.y0 - yc;
  out.vh = b.y1 - yc;
  shift(f.c, f.dx, f.dy, xc, yc, out.s);
  Span r;
  if (!bound_sum(out.s, out.dx, out.dy, out.ul, out.uh, out.vl, out.vh, r)) {
    out.lo = 0;
    out.span = UINT64_MAX;
    return;
  }
  out.lo = r.lo;
  out.span = static_cast<std::uint64_t>(r.hi) - static_cast<std::uint64_t>(r.lo);  // lo <= hi
}

// Each Q_k over the box is congruent to its shifted integer polynomial and
// within that one's bound; each A_k to a number in a[k]: the product of any
// two numbers congruent to Q_k and A_k is congruent to Q_k A_k, and the
// corners of the two ranges bound those products.
bool atom_terms(const PolyForm& f, const Box& b, const std::int64_t (*a)[2], std::int64_t& lo,
                std::int64_t& hi) {
  const std::int64_t xc = centre_of(b.x0, b.x1), yc = centre_of(b.y0, b.y1);
  Span sum;
  for (int k = 0; k < f.natoms; ++k) {
    const Atom& t = f.atoms[k];
    std::int64_t s[n][n];
    shift(t.q, t.dx, t.dy, xc, yc, s);
    Span q, term;
    if (!bound_sum(s, t.dx, t.dy, b.x0 - xc, b.x1 - xc, b.y0 - yc, b.y1 - yc, q) ||
        !span_mul(q, Span{a[k][0], a[k][1]}, term) ||
        __builtin_add_overflow(sum.lo, term.lo, &sum.lo) ||
        __builtin_add_overflow(sum.hi, term.hi, &sum.hi))
      return false;
  }
  lo = sum.lo;
  hi = sum.hi;
  return true;
}

namespace {

// The polynomial's step along v (along u when along_u): p(u, v + 1) - p(u, v)
// expanded in integers (the binomial coefficients of (v + 1)^k), and whether
// it keeps one sign over the box: +1 never falling, -1 never rising, 0 not
// known. A box one line thick along that axis has no step and is monotone.
int monotone(const Centred& c, bool along_u) {
  const std::int64_t lo = along_u ? c.ul : c.vl, hi = along_u ? c.uh : c.vh;
  if (lo == hi) return 1;
  std::int64_t q[n][n] = {};
  static constexpr std::int64_t binom[n][n] = {{1},
                                               {1, 1},
                                               {1, 2, 1},
                                               {1, 3, 3, 1},
                                               {1, 4, 6, 4, 1},
                                               {1, 5, 10, 10, 5, 1},
                                               {1, 6, 15, 20, 15, 6, 1}};
  for (int i = 0; i <= c.dx; ++i)
    for (int j = 0; j <= c.dy; ++j) {
      const int k = along_u ? i : j;  // the power along the axis of the step
      for (int m = 0; m < k; ++m) {
        const std::int64_t term = c.s[i][j] * binom[k][m];  // |s| < 2^31, binom <= 20
        (along_u ? q[m][j] : q[i][m]) += term;              // at most 6 terms: no overflow
      }
    }
  Span r;
  const bool ok = along_u ? bound_sum(q, c.dx, c.dy, c.ul, c.uh - 1, c.vl, c.vh, r)
                          : bound_sum(q, c.dx, c.dy, c.ul, c.uh, c.vl, c.vh - 1, r);
  if (!ok) return 0;
  if (r.lo >= 0) return 1;
  if (r.hi <= 0) return -1;
  return 0;
}

// The values of the polynomial along one line: at u = at (along v), or at
// v = at (along u), as a polynomial in the other coordinate. In 64 bits: the
// box holds u = v = 0, so every term's range over it holds 0 and is no wider
// than the span, below 2^32; each term, each coefficient of the line and each
// partial sum of Horner's rule at a point of the box is then below 2^39.
struct Line {
  std::int64_t q[n];
  int d;
  std::int64_t at(std::int64_t t) const {
    std::int64_t r = 0;
    for (int k = d; k >= 0; --k) r = r * t + q[k];
    return r;
  }
};

Line line_of(const Centred& c, bool along_u, std::int64_t at) {
  Line l{{}, along_u ? c.dx : c.dy};
  for (int k = 0; k <= l.d; ++k) {
    std::int64_t r = 0;
    for (int e = along_u ? c.dy : c.dx; e >= 0; --e) r = r * at + (along_u ? c.s[k][e] : c.s[e][k]);
    l.q[k] = r;
  }
  return l;
}

// Whether some t in [lo, hi] has wl <= line(t) <= wh, the line never falling
// (dir 1) or never rising (dir -1): the first t past the near end of the
// window is found by halving, and the window holds a value exactly when it
// holds that one.
bool line_hits(const Line& l, int dir, std::int64_t lo, std::int64_t hi, std::int64_t wl,
               std::int64_t wh) {
  const std::int64_t a = l.at(lo), b = l.at(hi);
  if (std::max(a, b) < wl || std::min(a, b) > wh) return false;
  auto past = [&](std::int64_t t) {  // t is at or beyond the window's near end
    const std::int64_t v = l.at(t);
    return dir > 0 ? v >= wl : v <= wh;
  };
  std::int64_t first = lo, last = hi;  // past(last) holds: the ends straddle the window
  // A line of degree 1 or 2 crosses the near end where its real root does:
  // the first t past it is that root rounded up, taken only once past(t)
  // holds and past(t - 1) does not (or t is lo), which makes it the one the
  // halving would find; else, off by a rounding, the halving goes on from
  // the side of t it shows.
  if (l.d >= 1 && l.d <= 2 && first < last) {
    const double c = static_cast<double>(l.q[0] - (dir > 0 ? wl : wh));
    const double b1 = static_cast<double>(l.q[1]);
    double r = static_cast<double>(lo);
    if (l.d == 1 || l.q[2] == 0) {
      if (b1 != 0) r = -c / b1;
    } else {
      const double a2 = static_cast<double>(l.q[2]);
      const double disc = b1 * b1 - 4 * a2 * c;
      // Of the two roots, the one nearer the middle: a line monotone over
      // [lo, hi] crosses a value there once at most.
      const double sq = disc > 0 ? std::sqrt(disc) : 0;
      const double r1 = (-b1 - sq) / (2 * a2), r2 = (-b1 + sq) / (2 * a2);
      const double mid = 0.5 * (static_cast<double>(lo) + static_cast<double>(hi));
      r = std::abs(r1 - mid) <= std::abs(r2 - mid) ? r1 : r2;
    }
    if (r > static_cast<double>(lo) && r < static_cast<double>(hi)) {
      const std::int64_t t = std::clamp(static_cast<std::int64_t>(std::ceil(r)), lo, hi);
      if (!past(t))
        first = t + 1;
      else if (t == lo || !past(t - 1))
        first = last = t;
      else
        last = t;
    }
  }
  while (first < last) {
    const std::int64_t mid = first + (last - first) / 2;
    if (past(mid))
      last = mid;
    else
      first = mid + 1;
  }
  const std::int64_t v = l.at(first);
  return wl <= v && v <= wh;
}

}  // namespace

bool solvable(const Box& b) {
  const std::int64_t w = std::int64_t{b.x1} - b.x0 + 1, h = std::int64_t{b.y1} - b.y0 + 1;
  return (w <= max_lines && h >= least_line) || (h <= max_lines && w >= least_line);
}

// Why it is exact: along a line where the step between neighbours keeps one
// sign the values never turn back, so the values in a window are those of
// one run of neighbours, and the first point past the window's near end
// starts that run if there is one.
bool poly_hits(const Centred& c, const std::int64_t (*w)[2], int nw, bool& known) {
  assert(c.span < UINT64_MAX && "the values of a bounded polynomial fit: none of them overflows");
  known = false;
  const std::int64_t cols = c.uh - c.ul + 1, rows = c.vh - c.vl + 1;
  // Lines along v are the columns, one for each u; along u, the rows.
  const int dv = cols <= max_lines && rows >= least_line ? monotone(c, false) : 0;
  const int du =
      rows <= max_lines && cols >= least_line && (dv == 0 || rows < cols) ? monotone(c, true) : 0;
  if (dv == 0 && du == 0) return false;
  known = true;
  const bool along_u = du != 0;
  const int dir = along_u ? du : dv;
  const std::int64_t from = along_u ? c.vl : c.ul, to = along_u ? c.vh : c.uh;
  const std::int64_t lo = along_u ? c.ul : c.vl, hi = along_u ? c.uh : c.vh;
  for (std::int64_t at = from; at <= to; ++at) {
    const Line l = line_of(c, along_u, at);
    for (int k = 0; k < nw; ++k)
      if (line_hits(l, dir, lo, hi, w[k][0], w[k][1])) return true;
  }
  return false;
}

}  // namespace eq
