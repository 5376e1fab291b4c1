// The value of one side of an equation at a point. A side is compiled once
// into a small program (one entry per bracket pair: where its two operands
// come from, its operator, whether it held an operand) and run at many
// points; fn is compile-then-run. Pure arithmetic, no platform needed except
// for reporting the two syntax errors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/console.h"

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

// The message of a syntax error, as the user sees it.
std::string_view fault_message(Fault f);
// Prints the message of the fault, waits for a key and ends the program with
// status 0; a text without brackets also leaves graphics first.
[[noreturn]] void report_fault(Ctx& c, Fault f);

// The value of the side s at (x, y); a syntax error ends the program.
std::int32_t fn(Ctx& c, const char* s, std::int32_t x, std::int32_t y);
// 1 when the equation s holds at (x, y) within blur, else 0.
std::int16_t evaluateeqn(Ctx& c, const char* s, std::int32_t x, std::int32_t y, float blur);

}  // namespace eq
