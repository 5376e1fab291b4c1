// An equation compiled once for the rasteriser: both sides, the blur as an
// integer threshold, and a flat program split into what is constant, what
// depends on x only (done once per column) and what depends on y (done for
// many rows at once in 32-bit vector lanes). A compiled Equation is read-only
// and can be tested from several threads at once.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "eqn/eval.h"
#include "eqn/poly.h"
#include "eqn/separable.h"

namespace eq {

constexpr int max_values = 64;  // x, y, every literal operand, every pair of both sides

// One pair of the flat program: values[dst] = pair_value(values[a], values[b], op).
struct Step {
  char op = 0;
  std::uint8_t a = 0, b = 0, dst = 0;
  bool operator==(const Step&) const = default;
};

enum class Dep : std::uint8_t { konst, x, y };  // what a value depends on, at most

// The multiplier m and shift s that divide by d (|d| >= 2) as
// (hi32(a * m) [+-a]) >> s, rounded toward zero.
struct Magic {
  std::int32_t m = 0;
  int s = 0;
  bool operator==(const Magic&) const = default;
};
Magic signed_magic(std::int32_t d);

struct Program {
  std::int32_t init[max_values] = {};  // the constant values, folded
  Dep dep[max_values] = {};
  std::uint8_t count = 0;  // values in use
  Step xsteps[2 * max_pairs];
  std::uint8_t nx = 0;
  Step ysteps[2 * max_pairs];
  std::uint8_t ny = 0;
  Magic magic[2 * max_pairs];         // for a y step dividing by a constant of 2 or more across
  std::uint8_t lval = 0, rval = 0;    // the values of the two sides
  std::uint8_t row[max_values] = {};  // for y-dependent values: their row of the block
  std::uint8_t rows = 0;              // y-dependent values, y itself included
  // +1 or -1 when left - right is ysign * y plus a value that does not
  // depend on y, for every x and y (one side is y moved by sums and
  // differences of values that do not depend on y, the other side does not
  // depend on y: the explicit figures, such as (y)=(f(x))); else 0.
  std::int8_t ysign = 0;
  // The same for x: left - right is xsign * x plus a value that does not
  // depend on x (the mirrored explicit figures, such as (x)=(f(y))); else 0.
  std::int8_t xsign = 0;
  bool operator==(const Program&) const = default;
};

// The builds of the column test's lane code, each instruction set holding the
// ones before it: the baseline in 8 lanes, AVX2 in 8 and AVX-512 in 16.
enum class Kernel : std::uint8_t { portable, avx2, avx512 };

struct Equation {
  Side left, right;
  std::int32_t limit = 0;  // a point passes when |left - right| <= limit (wrapped)
  bool never = false;      // no point passes (the blur is below -2^31)
  Program prog;
  PolyForm poly;                     // left - right as a polynomial, for the bounds
  Separable sep;                     // the same as g(x) + h(y), where it is one
  Kernel kernel = Kernel::portable;  // the vector code test_column_bits runs
};

// The two sides of an equation text: the stored field up to its NUL, at most
// max_text characters, split at its first "=" (no "=": all of it is the left
// side, and the right side is empty).
struct SideTexts {
  std::string_view left, right;
  bool has_equals = false;
};
SideTexts split_equation(std::string_view text);

// Compiles the sides of split_equation. Returns the fault of the left side
// first, then of the right side; out is usable only when the result is
// Fault::none.
Fault compile_equation(std::string_view text, float blur, Equation& out);

// The kernel test_column_bits uses on this machine.
Kernel best_kernel();
// Every kernel this machine can run, from Kernel::portable up to best_kernel().
std::span<const Kernel> usable_kernels();

// e with x and y swapped in both sides: out passes at (y, x) exactly where e
// passes at (x, y). False, with out unusable, should its program not fit.
bool transpose_equation(const Equation& e, Equation& out);

// Whether sides of values l and r are close enough.
bool passes(const Equation& e, std::int32_t l, std::int32_t r);

bool test_point(const Equation& e, std::int32_t x, std::int32_t y);

// Whether the equation holds at (x, ytop - i) (the subtraction wraps in 32
// bits) for i in [0, n), a bit each: row i is bit i % 64 of out[i / 64]. The
// last word's bits from n on are 0; no word past it is written. Returns
// whether any row passes. Allocates nothing.
bool test_column_bits(const Equation& e, std::int32_t x, std::int32_t ytop, std::uint32_t n,
                      std::uint64_t* out);

// For an explicit figure (prog.ysign is not 0): the value c at column x
// such that (x, y) passes exactly when passes(e, y, c), for every y; so the
// rows that pass a column are found without testing any.
std::int32_t explicit_centre(const Equation& e, std::int32_t x);

}  // namespace eq
