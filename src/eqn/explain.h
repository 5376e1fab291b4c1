// How an equation text is read, told to a person: each side's bracket pairs
// in the order they are evaluated, what each one computes, the characters
// that take no part, and a hint for each reading that commonly surprises.
// Everything comes from the evaluator's own compile. Pure: no platform.
#pragma once

#include <string>
#include <string_view>

namespace eq {

// Shows a piece of the text in a message (eqtool escapes it, the menu shows
// what was typed as it is).
using Quote = std::string (*)(std::string_view);
inline std::string as_typed(std::string_view s) {
  return std::string(s);
}

struct Explained {
  std::string text;       // lines, each ending in a line feed
  bool drawable = false;  // the figure view can draw the equation
};

Explained explain_equation(std::string_view text, Quote quote);

// True when the figure view can draw the text and every character of both
// sides takes part in its value: nothing typed is passed over, and no pair
// holds two operands with no operator between them.
bool every_char_counts(std::string_view text);

// The hints for the text on one line (no line feed), "" when none applies.
std::string hint_line(std::string_view text, Quote quote);

}  // namespace eq
