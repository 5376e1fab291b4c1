// Bounds of how an explicit figure's centre (explicit_centre) moves from one
// world column to the next over a block of columns: where no value of the
// program wraps anywhere in the block, each value is a plain integer
// function of x, and its step v(x + 1) - v(x) is bounded by the rules of
// differences (of a sum, a product, a quotient by a constant). A walk that
// knows the centre moves one way by at most a row group's height a column
// reads the rows a block of columns passes from its two end columns alone.
#pragma once

#include <cstdint>

#include "eqn/equation.h"

namespace eq {

// The centres of an explicit figure (e.prog.ysign is not 0) at x0 and x1,
// when over the columns x0 <= x <= x1 (x0 < x1) no value of the program
// wraps and the centre moves monotonically by at most `most` a column:
// then every centre of the block lies between the two, and every stretch of
// `most` rows between them holds one. False when that is not proved.
bool centre_run(const Equation& e, std::int32_t x0, std::int32_t x1, std::int64_t most,
                std::int32_t& c0, std::int32_t& c1);

// The bounds behind centre_run: lo <= c(x + 1) - c(x) <= hi for every x0 <=
// x < x1, where c is the centre; false when some value may wrap or an
// operation has no rule.
bool centre_steps(const Program& p, std::int32_t x0, std::int32_t x1, std::int64_t& lo,
                  std::int64_t& hi);

// The range of a value v free of y over the columns x0 <= x <= x1 (x0 <
// x1), lo <= v(x) <= hi, and of its step, dlo <= v(x + 1) - v(x) <= dhi for
// x0 <= x < x1, all as plain integers; false when v or a value it is made
// of may wrap or an operation has no rule.
struct Moves {
  std::int64_t lo, hi, dlo, dhi;
};
bool value_moves(const Program& p, std::uint8_t v, std::int32_t x0, std::int32_t x1, Moves& out);

}  // namespace eq
