// What the shape of a compiled program allows the walk to skip. Each
// property is read off the program's steps once, when a figure is compiled
// or walked, and each says beside it what must hold of a box of points for
// the shortcut it allows to give exactly the pixels of testing every point.
// A property that needs a condition over the box (periodic_over) is checked
// there, by the bounds; the others hold for every point of the plane.
#pragma once

#include <cstdint>

#include "eqn/bounds.h"
#include "eqn/equation.h"

namespace eq {

// The sign of y in left - right when that is ysign * y plus a value that
// does not depend on y (Program::ysign), else 0.
// Obligation: none over a box. The form holds at every point, wrapping
// included (each rule of linear_step agrees with pair_value, also where the
// second operand is 0 and the operator is dropped), so the rows that pass a
// column follow from its centre (explicit_centre) and need no test.
std::int8_t explicit_sign(const Program& p);

// Whether no value of the program depends on x: it has no step of x alone,
// and no step of y reads x itself.
// Obligation: none over a box. Every world column then passes the same rows,
// so one column tested tells every column of a run.
bool free_of_x(const Program& p);

// Whether neither side's value depends on y.
// Obligation: none over a box. Every world row then passes the same columns.
bool free_of_y(const Program& p);

// A program whose sides depend on x and y only through remainders, by
// constants, of polynomials in x and y (made with +, -, * and powers by
// constants), so that whether a point passes depends only on x and y modulo
// the period, a common multiple of the divisors.
// Obligation (periodic_over): over the box each such polynomial keeps one
// sign and its arc does not reach across the seam (so that its values are
// those of one polynomial with integer coefficients), and no factor of a
// product that follows x or y is 0 (which would drop the operator) or
// reaches across the seam. Then points of the box a period apart pass
// alike, and a table of one period decides every cell of the box.
inline constexpr std::int32_t max_period = 128;
// The same conditions over a box one world column wide make points of it
// rows apart pass alike (at one x every value of x alone is one value, so
// only the divisors of remainders of values that read y count): a table of
// rows consecutive rows decides the column.
struct Periodic {
  std::int32_t period = 0;  // 0: the program is not of this kind
  std::int32_t rows = 0;    // the period down one column; 0: none
  struct Check {
    std::uint8_t value;
    bool factor;  // not 0 anywhere; else of one sign (both: not across the seam)
  };
  Check checks[2 * max_pairs];
  std::uint8_t nchecks = 0;
};
Periodic periodic_of(const Program& p);

// Whether the conditions of q hold over b.
bool periodic_over(const Program& p, const Periodic& q, const Box& b);

// A program one of whose sides is a value u free of y divided by y itself
// (y perhaps passed through pairs that add, take or multiply 0 and so keep
// it), the other side free of y: at column x, left - right is then
// +-(q - r) with q = pair_value(u, y, '/') and u and r values of x alone.
// Obligation: none over a box. The form holds at every point: a pair of y
// with a second operand 0 drops its operator where y is not 0 and gives 0
// where it is (for every operator but '^', which is not taken), so the
// divisor is y everywhere; and the blur test is the same for q - r and
// r - q.
struct Quotient {
  bool ok = false;
  bool left = true;        // the quotient is the left side's value
  std::uint8_t num = 0;    // the value u, free of y
  std::uint8_t other = 0;  // the other side's value r, free of y
};
Quotient quotient_of(const Program& p);

// The divisors of the program's remainders by constants, at most
// max_moduli of them. Where a value is taken modulo m, points whose x and y
// are both multiples of m often pass (a lattice, or a pattern of remainders
// of sums of powers).
// Obligation: none. A modulus only chooses which point of a cell is tested
// first; that point is tested, and a cell is lit only by a point that
// passes, so a wrong guess costs a test and never a pixel.
inline constexpr int max_moduli = 4;
struct Moduli {
  std::int64_t m[max_moduli];
  int n = 0;
};
Moduli moduli_of(const Program& p);

}  // namespace eq
