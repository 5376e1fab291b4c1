// Brute-force checks of the interval bounds; see bounds_check.h.
#include "support/bounds_check.h"

#include <sstream>
#include <utility>

#include "eqn/poly.h"

namespace eq {

// Checks the interval, polynomial and period claims made for an equation by evaluating it at
// points of a box. The adapters at the top turn arcs into signed ranges and back, an arc that is
// full or runs past INT32_MAX becoming the full range. The point evaluator gives the true value of
// each program slot, and the box check holds those values against the bounds, then tests the
// verdicts and the period. It stops at the first mismatch and returns it as text, so an empty
// string means that nothing failed at the points tried.
Range signed_hull(Arc a) {
  return is_full(a) || a.hi > INT32_MAX ? full_range : Range{a.lo, a.hi};
}

Range bound_pair(Range ra, Range rb, char op, bool same) {
  return signed_hull(bound_pair(Arc{ra.lo, ra.hi}, Arc{rb.lo, rb.hi}, op, same));
}

void bound_values(const Program& p, const Box& b, Range* out) {
  Arc a[max_values];
  bound_values(p, b, a);
  for (std::uint8_t i = 0; i < p.count; ++i) out[i] = signed_hull(a[i]);
}

Verdict blur_verdict(const Equation& e, Range l, Range r) {
  return blur_verdict(e, Arc{l.lo, l.hi}, Arc{r.lo, r.hi});
}

// Fills out[0] to out[count - 1] for one point. The inits go in first because slots 0 and 1 are
// then overwritten by x and y, and steps may read any slot already set, so the x steps must run
// before the y steps.
void run_program(const Program& p, std::int32_t x, std::int32_t y, std::int32_t* out) {
  for (std::uint8_t i = 0; i < p.count; ++i) out[i] = p.init[i];
  out[0] = x;
  out[1] = y;
  for (std::uint8_t k = 0; k < p.nx; ++k) {
    const Step& s = p.xsteps[k];
    out[s.dst] = pair_value(out[s.a], out[s.b], s.op);
  }
  for (std::uint8_t k = 0; k < p.ny; ++k) {
    const Step& s = p.ysteps[k];
    out[s.dst] = pair_value(out[s.a], out[s.b], s.op);
  }
}

namespace {

// The n-th of m points spread evenly over [lo, hi], both ends included.
std::int32_t spread(std::int32_t lo, std::int32_t hi, std::uint64_t n, std::uint64_t m) {
  // The width is taken in 64 bits, as a full int32 interval is 4294967295 wide.
  const std::uint64_t w = static_cast<std::uint64_t>(std::int64_t{hi} - lo);
  if (m <= 1) return lo;
  // Multiplying before dividing makes n = m - 1 land exactly on hi. For [-10, 10] with m = 5, n =
  // 2 gives 20 * 2 / 4 = 10, which is the point 0.
  return static_cast<std::int32_t>(lo + static_cast<std::int64_t>(w * n / (m - 1)));
}

}  // namespace

// max_points must be at least 1: the halving below rounds up, so a side never drops under one
// point.
std::string check_box(const Equation& e, const Box& b, std::uint64_t max_points) {
  Range r[max_values];
  bound_values(e.prog, b, r);
  Arc arcs[max_values];
  bound_values(e.prog, b, arcs);
  std::uint64_t width = 0;
  const Verdict v = bound_box(e, b, width);
  if (v != bound_box(e, b)) return "the verdict depends on whether the spread is asked for";
  const std::uint64_t w = static_cast<std::uint64_t>(std::int64_t{b.x1} - b.x0) + 1;
  const std::uint64_t h = static_cast<std::uint64_t>(std::int64_t{b.y1} - b.y0) + 1;
  std::uint64_t nx = w, ny = h;
  // Halves the longer side until the grid fits. A 100 by 10 box with max_points 100 goes through
  // 50, 25 and 13 to 7 columns, 70 points in all. Testing each side first matters because two
  // sides of 2^32 would multiply to 0.
  while (nx > max_points || ny > max_points || nx * ny > max_points) {
    if (nx >= ny)
      nx = (nx + 1) / 2;
    else
      ny = (ny + 1) / 2;
  }
  // The polynomial form, where its conditions hold over the box: its value
  // must be congruent to left - right at every point, and lie in its range.
  // With atoms, their terms must lie on the arc of [tlo, thi] atom_terms
  // gives from the atoms' arcs, and P0 plus them be congruent to left - right.
  const PolyForm& f = e.poly;
  bool form = has_form(f);
  // A listed value whose arc contains 0 rules the polynomial form out for this box.
  for (std::uint8_t k = 0; form && k < f.nchecks; ++k) form = !on_arc(arcs[f.checks[k]], 0);
  std::int64_t a[max_atoms][2];
  for (int k = 0; form && k < f.natoms; ++k) {
    const Arc at = arcs[f.atoms[k].value];
    form = !is_full(at);
    a[k][0] = at.lo;
    a[k][1] = at.hi;
  }
  std::int64_t tlo = 0, thi = 0;
  // A span of 2^32 or more would cover every 32-bit value, so there would be nothing to test.
  const bool terms =
      form && f.natoms > 0 && atom_terms(f, b, a, tlo, thi) &&
      static_cast<std::uint64_t>(thi) - static_cast<std::uint64_t>(tlo) < (std::uint64_t{1} << 32);
  // Zeroed so that the offsets computed below are defined even when there is no form.
  Centred c{};
  if (form) centre_poly(f, b, c);
  // The spread told may be that of P0 and the terms together.
  const std::uint32_t form_lo = static_cast<std::uint32_t>(c.lo) + static_cast<std::uint32_t>(tlo);
  const Verdict pv = poly_verdict(e, b);
  // Chosen so that u = x - xc equals c.ul at the box's low edge: with x0 = 10 and ul = -5, xc is
  // 15 and u starts at -5.
  const std::int64_t xc = b.x0 - c.ul, yc = b.y0 - c.vl;
  std::int32_t val[max_values];
  for (std::uint64_t i = 0; i < nx; ++i) {
    const std::int32_t x = nx == w ? static_cast<std::int32_t>(b.x0 + static_cast<std::int64_t>(i))
                                   : spread(b.x0, b.x1, i, nx);
    for (std::uint64_t j = 0; j < ny; ++j) {
      const std::int32_t y = ny == h
                                 ? static_cast<std::int32_t>(b.y0 + static_cast<std::int64_t>(j))
                                 : spread(b.y0, b.y1, j, ny);
      run_program(e.prog, x, y, val);
      auto where = [&] {
        std::ostringstream m;
        m << " at (" << x << ", " << y << ") in x [" << b.x0 << ", " << b.x1 << "] y [" << b.y0
          << ", " << b.y1 << "]";
        return m.str();
      };
      for (std::uint8_t k = 0; k < e.prog.count; ++k)
        if (val[k] < r[k].lo || val[k] > r[k].hi) {
          std::ostringstream m;
          m << "value " << int{k} << " = " << val[k] << " outside [" << r[k].lo << ", " << r[k].hi
            << "]" << where();
          return m.str();
        }
      // Still has force where the signed range was widened to the full one, since the arc itself
      // may be narrower.
      for (std::uint8_t k = 0; k < e.prog.count; ++k)
        if (!on_arc(arcs[k], val[k])) {
          std::ostringstream m;
          m << "value " << int{k} << " = " << val[k] << " off the arc [" << arcs[k].lo << ", "
            << arcs[k].hi << "] modulo 2^32" << where();
          return m.str();
        }
      if (val[e.prog.lval] != run_side(e.left, x, y) || val[e.prog.rval] != run_side(e.right, x, y))
        return "the program's sides differ from run_side" + where();
      // The wrapped difference lies on the arc of the spread's length from
      // the lowest difference of the sides' arcs, or from the lowest value of
      // the polynomial.
      const std::uint32_t diff = static_cast<std::uint32_t>(val[e.prog.lval]) -
                                 static_cast<std::uint32_t>(val[e.prog.rval]);
      // With sides on [5, 9] and [1, 3] the lowest difference is 2, so a difference of 6 lies 4
      // along, while 1 wraps to 4294967295 and fails any smaller width.
      const std::uint32_t from_low =
          diff - static_cast<std::uint32_t>(arcs[e.prog.lval].lo - arcs[e.prog.rval].hi);
      const std::uint32_t from_poly = diff - form_lo;
      // The spread may be measured from either start, so with a form a point fails only when it is
      // off both.
      if (!e.never && e.limit != INT32_MAX && from_low > width && (!form || from_poly > width))
        return "left - right lies off the arc of the spread told" + where();
      // The atoms' terms at this point, modulo 2^32.
      std::uint32_t term = 0;
      // Each atom adds its value times a polynomial in x and y, with q[ti][tj] the coefficient of
      // x^ti * y^tj. Unsigned arithmetic gives the wrap modulo 2^32.
      for (int k = 0; form && k < f.natoms; ++k) {
        const Atom& t = f.atoms[k];
        std::uint32_t q = 0, xp = 1;
        for (int ti = 0; ti <= t.dx; ++ti, xp *= static_cast<std::uint32_t>(x)) {
          std::uint32_t yp = 1;
          for (int tj = 0; tj <= t.dy; ++tj, yp *= static_cast<std::uint32_t>(y))
            q += t.q[ti][tj] * xp * yp;
        }
        term += q * static_cast<std::uint32_t>(val[t.value]);
      }
      if (terms && term - static_cast<std::uint32_t>(tlo) >
                       static_cast<std::uint64_t>(thi) - static_cast<std::uint64_t>(tlo))
        return "the atoms' terms lie off their range" + where();
      if (form) {
        // The centred polynomial at this point, modulo 2^32.
        const std::uint32_t u = static_cast<std::uint32_t>(x - xc),
                            w2 = static_cast<std::uint32_t>(y - yc);
        std::uint32_t at = 0;
        // Horner's rule from the highest powers down, the inner loop in w2 and the outer in u.
        for (int k = c.dx; k >= 0; --k) {
          std::uint32_t row = 0;
          for (int l = c.dy; l >= 0; --l) row = row * w2 + static_cast<std::uint32_t>(c.s[k][l]);
          at = at * u + row;
        }
        if (at + term != diff) return "the polynomial differs from left - right" + where();
        // A span of UINT64_MAX skips the range test. Taking term off diff leaves the polynomial's
        // own part.
        if (c.span < UINT64_MAX && diff - term - static_cast<std::uint32_t>(c.lo) > c.span)
          return "left - right lies off the polynomial's range" + where();
      }
      // Only none and all make a claim about each point; any other verdict accepts both outcomes.
      const bool pass = test_point(e, x, y);
      if ((v == Verdict::none && pass) || (v == Verdict::all && !pass))
        return std::string(v == Verdict::none ? "verdict none, but a point passes"
                                              : "verdict all, but a point fails") +
               where();
      if ((pv == Verdict::none && pass) || (pv == Verdict::all && !pass))
        return std::string(pv == Verdict::none ? "polynomial verdict none, but a point passes"
                                               : "polynomial verdict all, but a point fails") +
               where();
    }
  }
  // A periodic program over a box where its conditions hold: points a
  // period apart pass alike.
  const Periodic q = periodic_of(e.prog);
  if (q.period > 0 && periodic_over(e.prog, q, b)) {
    const std::int64_t m = q.period;
    for (std::uint64_t i = 0; i < nx; ++i)
      for (std::uint64_t j = 0; j < ny; ++j) {
        // Kept in 64 bits so that adding the period cannot overflow before the comparison with the
        // box's edge.
        const std::int64_t x =
            nx == w ? b.x0 + static_cast<std::int64_t>(i) : spread(b.x0, b.x1, i, nx);
        const std::int64_t y =
            ny == h ? b.y0 + static_cast<std::int64_t>(j) : spread(b.y0, b.y1, j, ny);
        const bool here = test_point(e, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
        for (const auto& [dx, dy] :
             {std::pair{m, std::int64_t{0}}, std::pair{std::int64_t{0}, m}}) {
          // The conditions were established for this box only, so a partner point outside it is
          // not compared.
          if (x + dx > b.x1 || y + dy > b.y1) continue;
          if (test_point(e, static_cast<std::int32_t>(x + dx), static_cast<std::int32_t>(y + dy)) !=
              here) {
            std::ostringstream msg;
            msg << "periodic with period " << m << ", but (" << x << ", " << y << ") and ("
                << x + dx << ", " << y + dy << ") differ in x [" << b.x0 << ", " << b.x1 << "] y ["
                << b.y0 << ", " << b.y1 << "]";
            return msg.str();
          }
        }
      }
  }
  return {};
}

}  // namespace eq
