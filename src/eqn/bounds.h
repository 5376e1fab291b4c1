// Interval bounds over a compiled equation: for a block of world points, a
// range that holds every value the program takes anywhere in the block, and
// from the ranges of the two sides whether no point, every point or some
// points of the block pass. Values are bounded by arcs of the circle of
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
// declared: the bounds fill arrays of them for every block they bound.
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

// The world points x0 <= x <= x1, y0 <= y <= y1.
struct Block {
  std::int32_t x0, x1, y0, y1;
};

enum class Verdict : std::uint8_t { none, all, some };  // some: not proved either way

// A range of every pair_value(a, b, op) with a in ra and b in rb; same says
// that both operands are one value (as in x*x), which is then never a pair
// of different points.
Range bound_pair(Range ra, Range rb, char op, bool same);
// The same over arcs.
Arc bound_pair(Arc ra, Arc rb, char op, bool same);

// out[i] bounds value i of the program over the block, for i < p.count.
void bound_values(const Program& p, const Block& b, Arc* out);
// The same as ranges of signed values (the whole range where an arc reaches
// across the seam).
void bound_values(const Program& p, const Block& b, Range* out);

// What the ranges of the two sides say about the blur test (passes()).
Verdict blur_verdict(const Equation& e, Arc l, Arc r);
Verdict blur_verdict(const Equation& e, Range l, Range r);

// The verdict for a whole block; allocates nothing.
Verdict bound_block(const Equation& e, const Block& b);
// The same, and in spread the length of the arc of left - right, from
// l.lo - r.hi on (0 when the blur alone decides; 2^32 - 1 or more when the
// arc is the whole circle):
// a spread that does not narrow as blocks get smaller tells that bounding
// smaller blocks will not decide them either.
Verdict bound_block(const Equation& e, const Block& b, std::uint64_t& spread);

// A program whose sides depend on x and y only through remainders, by
// constants, of polynomials in x and y (made with +, -, * and powers by
// constants): over a block where each such polynomial keeps one sign and
// its arc does not reach across the seam (so that its values are those of
// one polynomial with integer coefficients), and where no factor of a
// product that follows x or y is 0 (which would drop the operator) or
// reaches across the seam, whether
// a point passes depends only on x and y modulo the period, a common
// multiple of the divisors.
inline constexpr std::int32_t max_period = 128;
struct Periodic {
  std::int32_t period = 0;  // 0: the program is not of this kind
  struct Check {
    std::uint8_t value;
    bool factor;  // not 0 anywhere; else of one sign (both: not across the seam)
  };
  Check checks[2 * max_pairs];
  std::uint8_t nchecks = 0;
};
Periodic periodic_of(const Program& p);

// Whether the conditions of q hold over b.
bool periodic_over(const Program& p, const Periodic& q, const Block& b);

}  // namespace eq
