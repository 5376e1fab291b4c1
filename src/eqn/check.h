// Whether an equation text can ever be drawn, told before it is stored: the
// text goes through the same compile the figure view runs, so a text that
// passes here never meets the view's syntax errors. Pure: no platform.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "eqn/eval.h"

namespace eq {

// The side where a fault lies: whole means neither side alone has it.
enum class FaultSide : std::uint8_t { left, right, whole };

struct EqnCheck {
  Fault fault = Fault::none;  // what compiling the equation met first
  FaultSide side = FaultSide::whole;
  bool has_equals = true;
};

EqnCheck check_equation(std::string_view text);

// The one line (no line feeds) that refuses a text whose check found a fault:
// it names the fault and the side and shows the forms to type; blanks says
// the text was typed with blanks that cut it short.
std::string refusal_line(const EqnCheck& k, bool blanks = false);

}  // namespace eq
