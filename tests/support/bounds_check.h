// The brute-force side of the bounds tests and the bounds fuzzer: runs the
// compiled program of an equation at every point of a box and checks each
// value against its bound, and the box's verdict against every point.
#pragma once

#include <cstdint>
#include <string>

#include "eqn/analysis.h"
#include "eqn/bounds.h"
#include "eqn/equation.h"

namespace eq {

// The bounds as ranges of signed values, for tests that state what they
// expect as plain intervals: the whole range where an arc reaches across
// the seam (its signed hull).
Range signed_hull(Arc a);
Range bound_pair(Range ra, Range rb, char op, bool same);
void bound_values(const Program& p, const Box& b, Range* out);
Verdict blur_verdict(const Equation& e, Range l, Range r);

// Every value of the program at (x, y), out[i] for i < p.count.
void run_program(const Program& p, std::int32_t x, std::int32_t y, std::int32_t* out);

// Empty when every value at every point of b lies within its bound (its
// range of signed values and its arc), the two side values agree with
// run_side, the verdict (and the polynomial's alone) holds at every point,
// the differences of the sides lie on the arc of the spread bound_box tells,
// where the polynomial form holds it is congruent to left - right at every
// point and its range holds them, and, for a periodic
// program over a box where its conditions hold, points a period apart
// pass alike; otherwise what failed first, and where. Points visited: at
// most max_points, sampled evenly when the box holds more.
std::string check_box(const Equation& e, const Box& b, std::uint64_t max_points = 1u << 14);

}  // namespace eq
