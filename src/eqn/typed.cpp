// The choice between a text as typed and its reading as arithmetic. The
// evaluator's own reading decides: only a text with characters it passes
// over, or one it cannot draw, is read again as arithmetic.
#include "eqn/typed.h"

#include "eqn/check.h"
#include "eqn/eval.h"

namespace eq {

namespace {

void add(std::string& line, const std::string& h) {
  if (h.empty()) return;
  if (!line.empty()) line += ' ';
  line += h;
}

}  // namespace

Typed read_typed(std::string_view text, Superscripts sup, Quote quote, bool blanks) {
  Typed t;
  // A text is kept as typed only where a record holds it whole: its
  // characters past max_text would be lost, and the figure view never reads them.
  const auto as_typed_if_it_fits = [&] {
    if (text.size() > max_text) {
      t.refusal = "This Eqn has " + std::to_string(text.size()) + " characters: at most " +
                  std::to_string(max_text) + " fit";
      return t;
    }
    t.how = How::as_typed;
    t.text = std::string(text);
    return t;
  };
  if (every_char_counts(text)) return as_typed_if_it_fits();
  const Infix r = read_infix(text, sup);
  const EqnCheck k = check_equation(text);
  if (r.stop != Stop::none) {
    if (k.fault == Fault::none)  // drawable, and no arithmetic: kept as it always was
      return as_typed_if_it_fits();
    t.refusal = refusal_line(k, blanks);
    t.hint = hint_line(text, quote);  // what a refusal always said
    return t;
  }
  if (r.text.size() > max_text) {
    t.refusal = "This Eqn reads as " + std::to_string(r.text.size()) +
                " characters in brackets: at most " + std::to_string(max_text) + " fit";
    return t;
  }
  // The bracket form goes through the same check as a typed one: past ten
  // pairs a side it is refused as the figure view would refuse it.
  if (const EqnCheck rk = check_equation(r.text); rk.fault != Fault::none) {
    t.refusal = std::string("This Eqn cannot be drawn: as arithmetic, its ") +
                (rk.side == FaultSide::right ? "right" : "left") + " side needs more than " +
                std::to_string(max_pairs) + " bracket pairs: " + quote(r.text);
    return t;
  }
  t.how = How::read_as;
  t.text = r.text;
  t.hint = hint_line(r.text, quote);
  if (!r.exponent.empty() && t.hint.find("an exponent below 0") == std::string::npos)
    add(t.hint, "Hint: an exponent below 0 gives 1: " + quote(r.exponent) + " is 1.");
  return t;
}

std::string read_as_line(const Typed& t, Quote quote) {
  return "Read as " + quote(t.text);
}

}  // namespace eq
