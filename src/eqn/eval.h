// The value of one side of an equation at a point. A side is compiled once
// into a small program (one entry per bracket pair: where its two operands
// come from, its operator, whether it held an operand) and run at many
// points; fn is compile-then-run. Pure arithmetic: a syntax error comes back
// as a value, and what the user is told of it is the menu's business.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace eq {

constexpr int max_pairs = 10;          // an eleventh "(" is an error
constexpr std::size_t max_side = 200;  // characters of a side that are read
constexpr std::size_t max_text = 200;  // characters of an equation that are read

// One operator applied to two operands, wrapping in 32 bits. "/" and "%" with
// b = 0 give a.
std::int32_t calc(std::int32_t a, std::int32_t b, char ch);

// The value of a pair whose scan ended with operands a, b and pending
// operator ch: a zero second operand after a non-zero first one drops the
// operator.
std::int32_t pair_value(std::int32_t a, std::int32_t b, char ch);

enum class Fault : std::uint8_t { none, too_many_brackets, no_brackets };

// Where an operand of a pair comes from.
enum class Src : std::uint8_t { lit, x, y, pair };
struct Operand {
  Src src = Src::lit;
  std::uint8_t pair = 0;  // for Src::pair: the pair whose value it is
  std::int32_t lit = 0;   // for Src::lit: the literal, wrapped (0 when none)
};
struct Pair {
  bool used = false;  // the pair held at least one operand
  char op = 0;        // the pending operator when its scan ended, 0 for none
  Operand a, b;
};

// One side compiled: every recorded pair, and the order in which the pairs
// that pair 0 depends on are evaluated (deepest first, pair 0 last).
struct Side {
  Pair pairs[max_pairs];
  std::uint8_t n = 0;
  std::uint8_t order[max_pairs] = {};
  std::uint8_t steps = 0;
};

// Where the scan of a pair found what it used, as positions in the side's
// text: for telling a person how the text was read, not for running it.
struct TextSpan {
  std::int32_t from = -1, to = -1;  // [from, to); -1 when there is none
};
struct PairTrace {
  std::int32_t open = 0, close = 0;  // close is 0 when the pair was never closed
  std::int32_t op_at = -1;           // the pending operator when the scan ended
  TextSpan a, b;                     // the operands (a pair: its brackets and all)
  std::int32_t last = -1;            // the last character the scan read
  std::uint8_t ops = 0;              // operators the scan read
};
struct SideTrace {
  PairTrace pairs[max_pairs];
};

// Compiles the text up to its first NUL, at most max_side characters; with a
// trace, also says where each pair found its parts.
Fault compile_side(std::string_view text, Side& out, SideTrace* trace = nullptr);
std::int32_t run_side(const Side& s, std::int32_t x, std::int32_t y);

// The message of a syntax error, as one line.
std::string_view fault_message(Fault f);

// The value of the side s at (x, y). On a syntax error the result is 0 and
// the fault is stored in *fault (when given); otherwise *fault is left alone.
std::int32_t fn(const char* s, std::int32_t x, std::int32_t y, Fault* fault = nullptr);
// 1 when the equation s holds at (x, y) within blur, else 0; a syntax error
// gives 0 and is stored in *fault as for fn.
std::int16_t evaluateeqn(const char* s, std::int32_t x, std::int32_t y, float blur,
                         Fault* fault = nullptr);

}  // namespace eq
