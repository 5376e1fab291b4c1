// The check of an equation text before it is stored, and the words that
// refuse it, shared by the menu and eqtool.
#include "eqn/check.h"

#include "eqn/equation.h"

namespace eq {

namespace {

// A word typed with blanks in it reaches here cut at its first blank: then
// the blanks are the thing to tell.
constexpr std::string_view blanks_hint = "; type it without blanks, e.g. ((x*x)+(y*y))=(2500)";
constexpr std::string_view hint = "; type it e.g. as x^2+y^2=2500 or ((x*x)+(y*y))=(2500)";

// What a side has wrong, or "" for a fault that is not about one side.
std::string side_fault(Fault f) {
  if (f == Fault::no_brackets) return "has no brackets";
  if (f == Fault::too_many_brackets)
    return "has more than " + std::to_string(max_pairs) + " bracket pairs";
  return "";
}

}  // namespace

EqnCheck check_equation(std::string_view text) {
  EqnCheck k;
  Equation e;
  k.fault = compile_equation(text, 0.0f, e);
  const SideTexts t = split_equation(text);
  k.has_equals = t.has_equals;
  if (k.fault == Fault::none) return k;
  Side s;
  if (compile_side(t.left, s) != Fault::none) {
    k.side = FaultSide::left;
  } else if (compile_side(t.right, s) != Fault::none) {
    k.side = FaultSide::right;
  }
  return k;
}

std::string refusal_line(const EqnCheck& k, bool blanks) {
  std::string why;
  const std::string what = side_fault(k.fault);
  if (!k.has_equals) {
    // The right side is empty then: the missing "=" is the thing to say.
    why = "it has no \"=\"";
    if (k.side == FaultSide::left && !what.empty()) why += " and its left side " + what;
  } else if (k.side != FaultSide::whole && !what.empty()) {
    why = std::string(k.side == FaultSide::left ? "its left side " : "its right side ") + what;
  } else {
    why = std::string(fault_message(k.fault));
  }
  return "This Eqn cannot be drawn: " + why + std::string(blanks ? blanks_hint : hint);
}

}  // namespace eq
