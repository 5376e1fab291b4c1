// Compiling an equation: the split at the first "=", both sides, the blur as
// an integer threshold, and the flat program of the column test, with the
// constant pairs folded and the pairs sorted by what they depend on.
#include "eqn/equation.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "eqn/analysis.h"
#include "eqn/wrap.h"

namespace eq {

namespace {

constexpr std::uint8_t value_x = 0, value_y = 1;

// A step adds at most three values: its two operands, when they are literals,
// and its result. With x and y, the largest program of two sides fits.
constexpr int max_step_values = 3;
static_assert(2 + 2 * max_pairs * max_step_values <= max_values,
              "the values of the largest program fit");

std::uint8_t new_value(Program& p, Dep d, std::int32_t v) {
  const std::uint8_t i = p.count++;
  p.dep[i] = d;
  p.init[i] = v;
  if (d == Dep::y) p.row[i] = p.rows++;
  return i;
}

std::uint8_t operand_index(Program& p, const Operand& o, const std::uint8_t* pair_index) {
  switch (o.src) {
    case Src::lit:
      return new_value(p, Dep::konst, o.lit);
    case Src::x:
      return value_x;
    case Src::y:
      return value_y;
    case Src::pair:
      return pair_index[o.pair];
  }
  return value_x;
}

// Appends one side's pairs to the program and sets out to the value of the
// side; false, with the program unusable, should the values not fit.
bool add_side(Program& p, const Side& s, std::uint8_t& out) {
  std::uint8_t pair_index[max_pairs] = {};
  for (std::uint8_t k = 0; k < s.steps; ++k) {
    if (p.count + max_step_values > max_values) return false;
    const int i = s.order[k];
    const Pair& pr = s.pairs[i];
    if (!pr.used) {
      pair_index[i] = new_value(p, Dep::konst, 0);
      continue;
    }
    const std::uint8_t a = operand_index(p, pr.a, pair_index);
    const std::uint8_t b = operand_index(p, pr.b, pair_index);
    const Dep d = std::max(p.dep[a], p.dep[b]);
    if (d == Dep::konst) {
      pair_index[i] = new_value(p, d, pair_value(p.init[a], p.init[b], pr.op));
      continue;
    }
    const std::uint8_t dst = new_value(p, d, 0);
    const Step st{pr.op, a, b, dst};
    if (d == Dep::x) {
      p.xsteps[p.nx++] = st;
    } else {
      // A constant divisor's reciprocal is worked out here, once.
      const std::int32_t v = p.init[b];
      if ((pr.op == '/' || pr.op == '%') && p.dep[b] == Dep::konst && v != 0 && v != 1 && v != -1)
        p.magic[p.ny] = signed_magic(v);
      p.ysteps[p.ny++] = st;
    }
    pair_index[i] = dst;
  }
  out = pair_index[0];
  return true;
}

// x for y and y for x in every operand of s.
void swap_xy(Side& s) {
  for (Pair& pr : s.pairs)
    for (Operand* o : {&pr.a, &pr.b}) {
      if (o->src == Src::x)
        o->src = Src::y;
      else if (o->src == Src::y)
        o->src = Src::x;
    }
}

// mirror: also work out xsign, from the program of the sides with x and y
// swapped.
bool compile_program(Program& p, const Side& left, const Side& right, bool mirror) {
  p = Program{};
  new_value(p, Dep::x, 0);
  new_value(p, Dep::y, 0);
  if (!add_side(p, left, p.lval) || !add_side(p, right, p.rval)) return false;
  p.ysign = explicit_sign(p);
  if (mirror) {
    Side l = left, r = right;
    swap_xy(l);
    swap_xy(r);
    Program t;
    if (compile_program(t, l, r, false)) p.xsign = t.ysign;
  }
  return true;
}

// The threshold of a blur: an integer difference d is not greater than the
// blur exactly when d <= floor(blur). NaN and everything from 2^31 - 1 up
// pass every difference; below -2^31 none passes.
void set_limit(Equation& e, float blur) {
  const double b = blur;  // exact
  e.never = false;
  if (std::isnan(b) || b >= 2147483647.0) {
    e.limit = INT32_MAX;
  } else if (b < -2147483648.0) {
    e.never = true;
    e.limit = INT32_MIN;
  } else {
    e.limit = static_cast<std::int32_t>(std::floor(b));  // in range by the tests above
  }
}

}  // namespace

// The standard construction for signed 32-bit division by a constant, in
// wrapping unsigned arithmetic.
Magic signed_magic(std::int32_t d) {
  const std::uint32_t two31 = 0x80000000u;
  const std::uint32_t ad = d < 0 ? 0u - to_u(d) : to_u(d);
  const std::uint32_t t = two31 + (to_u(d) >> 31);
  const std::uint32_t anc = t - 1 - t % ad;  // |nc|, the largest multiple-minus-one below t
  int p = 31;
  std::uint32_t q1 = two31 / anc, r1 = two31 - q1 * anc;
  std::uint32_t q2 = two31 / ad, r2 = two31 - q2 * ad;
  std::uint32_t delta = 0;
  do {
    ++p;
    q1 *= 2;
    r1 *= 2;
    if (r1 >= anc) {
      ++q1;
      r1 -= anc;
    }
    q2 *= 2;
    r2 *= 2;
    if (r2 >= ad) {
      ++q2;
      r2 -= ad;
    }
    delta = ad - r2;
  } while (q1 < delta || (q1 == delta && r1 == 0));
  const std::uint32_t m = d < 0 ? 0u - (q2 + 1) : q2 + 1;
  return Magic{to_s(m), p - 32};
}

SideTexts split_equation(std::string_view text) {
  text = text.substr(0, std::min(text.size(), max_text));
  text = text.substr(0, std::min(text.size(), text.find('\0')));
  const std::size_t eq_at = text.find('=');
  if (eq_at == text.npos) return SideTexts{text, {}, false};
  return SideTexts{text.substr(0, eq_at), text.substr(eq_at + 1), true};
}

Fault compile_equation(std::string_view text, float blur, Equation& out) {
  const SideTexts t = split_equation(text);
  if (Fault f = compile_side(t.left, out.left); f != Fault::none) return f;
  if (Fault f = compile_side(t.right, out.right); f != Fault::none) return f;
  set_limit(out, blur);
  if (!compile_program(out.prog, out.left, out.right, true)) {
    // Cannot happen (see the static_assert); should the sides ever grow, the
    // equation is refused as having too many brackets rather than written
    // past the program's arrays.
    assert(false && "the program's values fit");
    return Fault::too_many_brackets;
  }
  out.poly = poly_of(out.prog);
  out.sep = separable_of(out.poly);
  out.kernel = best_kernel();
  return Fault::none;
}

bool transpose_equation(const Equation& e, Equation& out) {
  out = e;
  swap_xy(out.left);
  swap_xy(out.right);
  out.poly = PolyForm{};  // e's form is in e's x and y: none rather than a wrong one
  out.sep = Separable{};
  return compile_program(out.prog, out.left, out.right, true);
}

bool passes(const Equation& e, std::int32_t l, std::int32_t r) {
  return !e.never && wrap_abs(wrap_sub(l, r)) <= e.limit;
}

bool test_point(const Equation& e, std::int32_t x, std::int32_t y) {
  return passes(e, run_side(e.left, x, y), run_side(e.right, x, y));
}

std::int32_t explicit_centre(const Equation& e, std::int32_t x) {
  // left - right = ysign * y + d0: with ysign 1 that is y - (-d0), with -1
  // it is -(y - d0), and the wrapped |v| is |-v| for every v.
  const std::int32_t d0 = wrap_sub(run_side(e.left, x, 0), run_side(e.right, x, 0));
  return e.prog.ysign > 0 ? wrap_neg(d0) : d0;
}

}  // namespace eq
