// What becomes of an equation as it was typed: stored as it is when the
// evaluator reads every character of it, else read as ordinary arithmetic
// and stored in its bracket form, else refused. Shared by the menu and
// eqtool; pure: no platform.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "eqn/explain.h"
#include "eqn/infix.h"

namespace eq {

enum class How : std::uint8_t { as_typed, read_as, refused };

struct Typed {
  How how = How::refused;
  std::string text;     // as_typed, read_as: what is stored
  std::string refusal;  // refused: the line that says why (no line feed)
  std::string hint;     // read_as: where the bracket form's arithmetic surprises;
                        // refused: what was read wrong; "Hint: ..." or ""
};

// blanks: the text was typed with blanks after it that the word read left
// out (the menu's word ends at a blank).
Typed read_typed(std::string_view text, Superscripts sup, Quote quote, bool blanks = false);

// "Read as ((x^2)+(y^2))=(100)"
std::string read_as_line(const Typed& t, Quote quote);

}  // namespace eq
