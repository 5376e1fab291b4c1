// Ordinary arithmetic as people type it, "x^2+y^2=100", turned into the
// bracket form the evaluator reads, one pair for each operation:
// "((x^2)+(y^2))=(100)". Total on any bytes; pure: no platform.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace eq {

// How the superscripts two and three arrive: as the console's code page 437
// byte (which has a two, 0xFD, and no three), or as UTF-8 (U+00B2, U+00B3).
enum class Superscripts : std::uint8_t { cp437, utf8 };

// What stopped a reading: a character where none of its kind fits, the end
// where an operand was due, a missing "=", or brackets and minus signs
// nested deeper than any equation that fits a record.
enum class Stop : std::uint8_t { none, unexpected, early_end, no_equals, nested };

struct Infix {
  Stop stop = Stop::none;  // none: the text is ordinary arithmetic
  std::string text;        // its bracket form
  std::size_t at = 0;      // where the reading stopped (0-based)
  std::string exponent;    // a pair whose exponent is a constant below 0, or ""
};

// `+ - * / % ^` with the usual precedence (`^` tightest and to the right,
// then `* / %`, then `+ -`, left to right), parentheses, a leading minus as
// (0-a), a number right before a letter or "(" as a product, superscripts as
// ^2 and ^3, blanks anywhere between. Exactly one "=".
Infix read_infix(std::string_view text, Superscripts sup);

}  // namespace eq
