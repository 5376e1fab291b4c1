// The column test a byte a row, as the tests and benchmarks compare it with
// reference evaluators point by point; the program itself reads the bits of
// test_column_bits.
#pragma once

#include <cstdint>

#include "eqn/equation.h"

namespace eq {

// out[i] = 1 when the equation holds at (x, ytop - i) (the subtraction wraps
// in 32 bits), else 0, for i in [0, n): test_column_bits spread out.
void test_column(const Equation& e, std::int32_t x, std::int32_t ytop, std::uint32_t n,
                 std::uint8_t* out);

}  // namespace eq
