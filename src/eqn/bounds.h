// Interval bounds over a compiled equation: for a block of world points, a
// range that holds every value the program takes anywhere in the block, and
// from the ranges of the two sides whether no point, every point or some
// points of the block pass. Ranges are worked out in 64 bits; a value whose
// true range could leave the 32-bit range (and so wrap) gets the whole range,
// so a bound is never wrong, only sometimes loose.
#pragma once

#include <cstdint>

#include "eqn/equation.h"

namespace eq {

// Every 32-bit value v with lo <= v <= hi.
struct Range {
  std::int64_t lo = INT32_MIN, hi = INT32_MAX;
};
constexpr Range full_range{INT32_MIN, INT32_MAX};

// The world points x0 <= x <= x1, y0 <= y <= y1.
struct Block {
  std::int32_t x0, x1, y0, y1;
};

enum class Verdict : std::uint8_t { none, all, some };  // some: not proved either way

// A range of every pair_value(a, b, op) with a in ra and b in rb; same says
// that both operands are one value (as in x*x), which is then never a pair
// of different points.
Range bound_pair(Range ra, Range rb, char op, bool same);

// out[i] bounds value i of the program over the block, for i < p.count.
void bound_values(const Program& p, const Block& b, Range* out);

// What the ranges of the two sides say about the blur test (passes()).
Verdict blur_verdict(const Equation& e, Range l, Range r);

// The verdict for a whole block; allocates nothing.
Verdict bound_block(const Equation& e, const Block& b);
// The same, and in spread how far apart the bounds of left - right are, as
// 64-bit numbers before any wrap (0 when the blur alone decides):
// a spread that does not narrow as blocks get smaller tells that bounding
// smaller blocks will not decide them either.
Verdict bound_block(const Equation& e, const Block& b, std::uint64_t& spread);

}  // namespace eq
