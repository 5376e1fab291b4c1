// A literal reference of the evaluator and of the equation test: the two
// passes over fixed tables and calc, one step at a time in their plain order,
// rereading the text at every point. Slow on purpose; the fast paths are
// compared against it. Faults are returned instead of ending the program.
#pragma once

#include <cstdint>

#include "eqn/eval.h"

namespace eq {

// calc, one case after another in their order.
std::int32_t ref_calc(std::int32_t a, std::int32_t b, char ch);
// The value of the side s (up to its NUL, at most 200 characters) at (x, y).
// On a syntax error returns 0 and sets *fault; otherwise *fault is none.
std::int32_t ref_fn(const char* s, std::int32_t x, std::int32_t y, Fault* fault);
// 1 when the equation s (up to its NUL, at most 201 bytes read, 200 used)
// holds at (x, y) within blur, else 0. The left side's fault comes first.
int ref_evaluateeqn(const char* s, std::int32_t x, std::int32_t y, float blur, Fault* fault);

}  // namespace eq
