// Interval bounds over a compiled equation: for a box of world points, a
// range that holds every value the program takes anywhere in the box, and
// from the ranges of the two sides whether no point, every point or some
// points of the box pass. Values are bounded by arcs of the circle of
// 32-bit values: +, - and * wrap modulo 2^32, so their results are carried
// exactly however often the true values wrap, as long as the arc stays
// shorter than the whole circle. The other operators and the blur test take
// an arc as one or two ranges of signed values (two where it reaches across
// the seam between 2^31 - 1 and -2^31). A bound is never wrong, only
// sometimes loose.
#pragma once

#include <cstdint>

#include "eqn/equation.h"

namespace eq {

// Every 32-bit value v with lo <= v <= hi. Plain data, left unset when
// declared: the bounds fill arrays of them for every box they bound.
struct Range {
  std::int64_t lo, hi;
};
constexpr Range full_range{INT32_MIN, INT32_MAX};

// Every 32-bit value congruent modulo 2^32 to some w with lo <= w <= hi.
// lo is a 32-bit value and hi - lo < 2^32 - 1, or the arc is full_arc, the
// whole circle. A Range is an arc that does not reach across the seam.
struct Arc {
  std::int64_t lo, hi;
};
constexpr Arc full_arc{INT32_MIN, INT32_MAX};

// Whether v lies on a.
bool on_arc(Arc a, std::int32_t v);

// Whether a is the whole circle: it holds every one of the 2^32 values.
inline bool is_full(Arc a) {
  return a.hi - a.lo >= (std::int64_t{1} << 32) - 1;
}

// The world points x0 <= x <= x1, y0 <= y <= y1.
struct Box {
  std::int32_t x0, x1, y0, y1;
};

enum class Verdict : std::uint8_t { none, all, some };  // some: not proved either way

// An arc of every pair_value(a, b, op) with a on ra and b on rb; same says
// that both operands are one value (as in x*x), which is then never a pair
// of different points.
Arc bound_pair(Arc ra, Arc rb, char op, bool same);

// out[i] bounds value i of the program over the box, for i < p.count.
void bound_values(const Program& p, const Box& b, Arc* out);

// What the arcs of the two sides say about the blur test (passes()).
Verdict blur_verdict(const Equation& e, Arc l, Arc r);

// The verdict for a whole box; allocates nothing. Where the arcs leave it
// open and left - right has a form (Equation::poly: a polynomial in x, y and
// atoms) whose conditions hold over the box, the form decides it as well.
Verdict bound_box(const Equation& e, const Box& b);
// The same, and in spread the length of an arc that holds every wrapped
// left - right over the box: of the arcs' difference, from l.lo - r.hi on,
// or of the polynomial's values where that is shorter (0 when the blur alone
// decides). 2^32 - 1 or more when neither is shorter than the whole circle;
// then the polynomial's true span where it is below 2^35, else one value of
// 2^63. A spread that does not narrow as boxes get smaller tells that
// bounding smaller boxes will not decide them either.
Verdict bound_box(const Equation& e, const Box& b, std::uint64_t& spread);

// The form's verdict alone (some where the form does not hold over b), for
// the tests that check it against every point.
Verdict poly_verdict(const Equation& e, const Box& b);

}  // namespace eq
