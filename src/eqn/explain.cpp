// The explanation of an equation text: the sides compiled with a trace of
// where each pair found its operands and operator, read back in words.
#include "eqn/explain.h"

#include <algorithm>
#include <vector>

#include "eqn/check.h"
#include "eqn/equation.h"

namespace eq {

namespace {

bool is_op(char c) {
  return c == '+' || c == '-' || c == '/' || c == '*' || c == '%' || c == '^';
}

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_var(char c) {
  return c == 'x' || c == 'X' || c == 'y' || c == 'Y';
}

// One side as compiled, with its place in the equation text.
struct SideRead {
  const char* name;
  std::string_view text;   // what compile_side reads of it
  std::size_t offset = 0;  // where it starts in the equation text
  Side side;
  SideTrace tr;
  Fault fault = Fault::none;
  std::vector<bool> part;  // per character: it takes part in the value
};

std::string_view piece(const SideRead& s, std::int32_t from, std::int32_t to) {
  return s.text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

// The pair's text, its brackets included (to the side's end when never closed).
std::string_view pair_text(const SideRead& s, int k) {
  const PairTrace& t = s.tr.pairs[k];
  const std::int32_t end =
      t.close > t.open ? t.close + 1 : static_cast<std::int32_t>(s.text.size());
  return piece(s, t.open, end);
}

std::string operand_name(const Operand& o) {
  switch (o.src) {
    case Src::lit:
      return std::to_string(o.lit);
    case Src::x:
      return "x";
    case Src::y:
      return "y";
    case Src::pair:
      return std::string(1, 'p').append(std::to_string(o.pair + 1));
  }
  return "";
}

bool same_source(const Operand& a, const Operand& b) {
  return a.src == b.src && (a.src != Src::pair || a.pair == b.pair) &&
         (a.src != Src::lit || a.lit == b.lit);
}

// The operators whose value a second operand of 0 changes: after a first
// operand that is not 0 the pair gives the first one, whatever the operator
// (so x / 0 is x, and no error); with both 0 the operator acts, and only "^"
// then gives other than 0 (0 ^ 0 is 1).
bool zero_drops(char op) {
  return op == '*' || op == '/' || op == '%' || op == '^';
}

bool may_be_zero(const Operand& o) {
  return o.src != Src::lit || o.lit == 0;
}

// What the pair gives when its second operand is 0.
std::string with_zero(const Pair& p, const std::string& a) {
  if (p.op != '^' || !may_be_zero(p.a)) return a;
  if (p.a.src == Src::lit) return "1";
  return a + " (1 where " + a + " is 0)";
}

// What the pair computes, in the evaluator's own terms: a second operand of
// 0 after a non-zero first one drops the operator, and two operands with no
// operator give 0 unless the second is 0.
std::string formula(const Pair& p, const PairTrace& t) {
  if (!p.used) return "0 (it holds no operand)";
  const std::string a = operand_name(p.a);
  if (t.b.from < 0) return p.op == '^' ? a + " ^ 0, which is " + with_zero(p, a) : a;
  const std::string b = operand_name(p.b);
  const bool b_lit = p.b.src == Src::lit;
  if (p.op == 0) {
    if (b_lit) return p.b.lit == 0 ? a : "0 (" + a + " and " + b + " with no operator)";
    return "0 where " + b + " is not 0, else " + a + " (" + a + " and " + b + " with no operator)";
  }
  std::string f = a + " " + p.op + " " + b;
  if (zero_drops(p.op)) {
    if (b_lit && p.b.lit == 0) return f + ", which is " + with_zero(p, a);
    if (!b_lit && !same_source(p.a, p.b)) {
      f += " (" + a + " where " + b + " is 0";
      if (p.op == '^' && may_be_zero(p.a)) f += ", 1 where " + a + " is 0 too";
      f += ")";
    }
  }
  return f;
}

// A literal of more digits than 32 bits hold, as written, or "" when it fits.
std::string_view wrapped_literal(std::string_view digits) {
  std::string_view d = digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
  const bool fits = d.size() < 10 || (d.size() == 10 && d <= "2147483647");
  return fits ? std::string_view() : digits;
}

bool evaluated(const Side& s, int k) {
  return std::find(s.order, s.order + s.steps, static_cast<std::uint8_t>(k)) != s.order + s.steps;
}

void mark(std::vector<bool>& part, TextSpan sp) {
  for (std::int32_t i = std::max(sp.from, 0); i < sp.to; ++i)
    part[static_cast<std::size_t>(i)] = true;
}

// Which characters the side's value depends on: the brackets of the pairs
// it evaluates, their operands and the operators they apply.
void mark_parts(SideRead& s) {
  s.part.assign(s.text.size(), false);
  for (std::uint8_t i = 0; i < s.side.steps; ++i) {
    const int k = s.side.order[i];
    const Pair& p = s.side.pairs[k];
    const PairTrace& t = s.tr.pairs[k];
    s.part[static_cast<std::size_t>(t.open)] = true;
    if (t.close > t.open) s.part[static_cast<std::size_t>(t.close)] = true;
    if (!p.used) continue;
    const bool applied = t.b.from >= 0 ? p.op != 0 : p.op == '^';
    if (applied && t.op_at >= 0) s.part[static_cast<std::size_t>(t.op_at)] = true;
    if (p.a.src != Src::pair) mark(s.part, t.a);
    if (t.b.from >= 0 && p.b.src != Src::pair) mark(s.part, t.b);
  }
}

void add_hint(std::vector<std::string>& hints, std::string h) {
  if (std::find(hints.begin(), hints.end(), h) == hints.end()) hints.push_back(std::move(h));
}

// What the hints are for: a text being explained, or one refused as typed.
// A word typed with blanks reaches a refusal cut at its first blank, so
// there its brackets that are never closed are no surprise to tell.
enum class For : std::uint8_t { explain, refusal };

bool closed(const SideRead& s, int k) {
  return s.tr.pairs[k].close > s.tr.pairs[k].open;
}

// The surprises of one evaluated pair.
void pair_hints(const SideRead& s, int k, Quote q, For use, std::vector<std::string>& hints) {
  const Pair& p = s.side.pairs[k];
  const PairTrace& t = s.tr.pairs[k];
  const std::string whole = q(pair_text(s, k));
  if (!closed(s, k)) {
    if (use == For::explain)
      add_hint(hints, "a \"(\" without its \")\" holds nothing, so " + whole + " is 0");
    return;
  }
  if (!p.used) return;
  if (t.b.from < 0 && p.op == '-' && t.op_at < t.a.from) {
    const std::string a = q(piece(s, t.a.from, t.a.to));
    add_hint(hints,
             "there are no negative numbers: " + whole + " is " + a + "; write (0-" + a + ")");
  }
  if (t.b.from >= 0 && p.op == 0)
    add_hint(hints,
             "two operands with no operator between them give 0 (the first one where the "
             "second is 0): " +
                 whole);
  const bool a_zero = p.a.src == Src::lit && p.a.lit == 0;  // then the operator acts
  if (t.b.from >= 0 && p.b.src == Src::lit && p.b.lit == 0 && zero_drops(p.op) && !a_zero)
    add_hint(hints, "a second operand of 0 drops the operator: " + whole + " is " +
                        with_zero(p, operand_name(p.a)));
  if (t.b.from >= 0 && p.op == '^' && p.b.src == Src::pair) {
    // (0-n) is the only way to write a negative exponent, and "^" gives 1
    // for every exponent below 1.
    const Pair& e = s.side.pairs[p.b.pair];
    const bool negative = e.used && e.op == '-' && e.a.src == Src::lit && e.a.lit == 0 &&
                          e.b.src == Src::lit && e.b.lit > 0 && s.tr.pairs[p.b.pair].b.from >= 0;
    if (negative) add_hint(hints, "an exponent below 0 gives 1: " + whole + " is 1");
  }
  for (const auto& [o, sp] : {std::pair{p.a, t.a}, std::pair{p.b, t.b}}) {
    if (o.src != Src::lit || sp.from < 0) continue;
    if (const std::string_view w = wrapped_literal(piece(s, sp.from, sp.to)); !w.empty())
      add_hint(hints,
               "numbers wrap around at 32 bits: " + q(w) + " reads as " + std::to_string(o.lit));
  }
  if (t.ops > 1)
    add_hint(hints, "one operator per bracket pair: of those read in " + whole + " the last, \"" +
                        std::string(1, p.op) + "\", is used");
  if (t.b.from >= 0 && t.last + 1 < t.close) {
    const std::string_view head = piece(s, t.open + 1, t.last + 1);
    const std::string_view rest = piece(s, t.last + 1, t.close);
    std::string h = "one operator per bracket pair: " + whole + " ends after " + q(head) +
                    ", so \"" + q(rest) + "\" is not read";
    const bool one_more = rest.size() > 1 && is_op(rest[0]) &&
                          std::none_of(rest.begin() + 1, rest.end(),
                                       [](char c) { return is_op(c) || c == '(' || c == ')'; });
    if (one_more) {
      h += "; write ((" + q(head) + ")" + q(rest) + ")";
    } else {
      h += "; give each operator a pair of its own";
    }
    add_hint(hints, h);
  }
}

// The surprises of the side as a whole: letters, fractions, pairs that are
// never evaluated.
void side_hints(const SideRead& s, Quote q, For use, std::vector<std::string>& hints) {
  for (int i = s.side.steps - 1; i >= 0; --i) pair_hints(s, s.side.order[i], q, use, hints);
  std::string letters;
  for (std::size_t i = 0; i < s.text.size(); ++i) {
    if (!is_letter(s.text[i]) || is_var(s.text[i])) continue;
    std::size_t e = i;
    while (e < s.text.size() && is_letter(s.text[e]) && !is_var(s.text[e])) ++e;
    if (!letters.empty()) letters += ", ";
    letters += '"';
    letters += q(s.text.substr(i, e - i));
    letters += '"';
    i = e;
  }
  if (!letters.empty()) add_hint(hints, "letters other than x and y take no part: " + letters);
  for (std::size_t i = 1; i < s.text.size(); ++i) {
    const bool digit_before = s.text[i - 1] >= '0' && s.text[i - 1] <= '9';
    if ((s.text[i] == '.' || s.text[i] == ',') && digit_before) {
      add_hint(hints, "whole numbers only: \"" + std::string(1, s.text[i]) +
                          "\" ends a number and takes no part");
      break;
    }
  }
  for (std::size_t i = 0; i + 1 < s.text.size(); ++i) {
    // A number that a variable right after it replaced as the operand.
    const auto d = static_cast<unsigned char>(s.text[i] - '0');
    if (d > 9 || s.part[i] || !is_var(s.text[i + 1]) || !s.part[i + 1]) continue;
    std::size_t b = i;
    while (b > 0 && s.text[b - 1] >= '0' && s.text[b - 1] <= '9' && !s.part[b - 1]) --b;
    const std::string num = q(s.text.substr(b, i + 1 - b));
    const std::string var(1, s.text[i + 1]);
    add_hint(hints, "nothing is multiplied unless written: \"" + num + var + "\" reads as " + var +
                        "; write (" + num + "*" + var + ")");
  }
  std::string skipped;
  for (int k = 0; k < s.side.n; ++k)
    if (!evaluated(s.side, k) && (use == For::explain || closed(s, k))) {
      if (!skipped.empty()) skipped += ", ";
      skipped += q(pair_text(s, k));
    }
  if (!skipped.empty())
    add_hint(hints, "only a side's first bracket pair and the pairs inside it count: " + skipped +
                        (skipped.find(", ") == std::string::npos ? " is" : " are") +
                        " not evaluated");
}

std::vector<SideRead> read_sides(std::string_view text) {
  const SideTexts t = split_equation(text);
  std::vector<SideRead> sides(2);
  sides[0].name = "left side";
  sides[0].text = t.left;
  sides[1].name = "right side";
  sides[1].text = t.right;
  for (SideRead& s : sides) {
    s.text = s.text.substr(0, std::min(s.text.size(), max_side));
    s.text = s.text.substr(0, std::min(s.text.size(), s.text.find('\0')));
    s.offset = s.text.empty() && s.text.data() == nullptr
                   ? text.size()
                   : static_cast<std::size_t>(s.text.data() - text.data());
    s.fault = compile_side(s.text, s.side, &s.tr);
    if (s.fault == Fault::none) mark_parts(s);
  }
  return sides;
}

// The runs of characters that take no part, as "TEXT" at their positions
// (from 1) in the equation.
std::string no_part(const SideRead& s, Quote q) {
  std::string out;
  for (std::size_t i = 0; i < s.text.size(); ++i) {
    if (s.part[i]) continue;
    std::size_t e = i;
    while (e < s.text.size() && !s.part[e]) ++e;
    const std::size_t from = s.offset + i + 1, to = s.offset + e;
    if (!out.empty()) out += ", ";
    out += '"';
    out += q(s.text.substr(i, e - i));
    out += "\" at ";
    out += std::to_string(from);
    if (to > from) {
      out += '-';
      out += std::to_string(to);
    }
    i = e;
  }
  return out;
}

std::string fault_words(Fault f) {
  if (f == Fault::no_brackets) return "it has no brackets";
  return "it has more than " + std::to_string(max_pairs) + " bracket pairs";
}

}  // namespace

Explained explain_equation(std::string_view text, Quote quote) {
  text = text.substr(0, std::min(text.size(), text.find('\0')));
  Explained out;
  std::string& o = out.text;
  const std::vector<SideRead> sides = read_sides(text);
  if (!split_equation(text).has_equals) o += "no \"=\": all of it is the left side\n";
  std::vector<std::string> hints;
  for (const SideRead& s : sides) {
    o += s.name;
    o += s.text.empty() ? " is empty" : ": " + quote(s.text);
    if (s.fault != Fault::none) {
      o += ": " + fault_words(s.fault) + "\n";
      continue;
    }
    o += "\n  its pairs in the order they are evaluated:\n";
    for (std::uint8_t i = 0; i < s.side.steps; ++i) {
      const int k = s.side.order[i];
      o += "    p" + std::to_string(k + 1) + " " + quote(pair_text(s, k)) + " = " +
           formula(s.side.pairs[k], s.tr.pairs[k]) + "\n";
    }
    if (const std::string np = no_part(s, quote); !np.empty()) o += "  no part: " + np + "\n";
    side_hints(s, quote, For::explain, hints);
  }
  if (text.find_first_of(" \t\n\v\f\r") != std::string_view::npos)
    add_hint(hints,
             "a blank ends the equation where it is typed at choice 1, unless all of the line "
             "reads as arithmetic: type it without blanks");
  for (const std::string& h : hints) o += "hint: " + h + "\n";
  const EqnCheck k = check_equation(text);
  out.drawable = k.fault == Fault::none;
  if (out.drawable) {
    o += "a point is drawn where |left - right| <= the blur\n";
  } else {
    o += refusal_line(k) + "\n";
  }
  return out;
}

bool every_char_counts(std::string_view text) {
  if (text.size() > max_text || text.find('\0') != std::string_view::npos) return false;
  if (check_equation(text).fault != Fault::none) return false;
  for (const SideRead& s : read_sides(text)) {
    if (s.fault != Fault::none || std::find(s.part.begin(), s.part.end(), false) != s.part.end())
      return false;
    // Two operands side by side take part only to give 0: (2x) is no product.
    for (std::uint8_t i = 0; i < s.side.steps; ++i) {
      const int k = s.side.order[i];
      if (s.side.pairs[k].used && s.tr.pairs[k].b.from >= 0 && s.side.pairs[k].op == 0)
        return false;
    }
  }
  return true;
}

std::string hint_line(std::string_view text, Quote quote) {
  std::vector<std::string> hints;
  for (const SideRead& s : read_sides(text))
    if (s.fault == Fault::none) side_hints(s, quote, For::refusal, hints);
  std::string line;
  for (const std::string& h : hints) {
    if (!line.empty()) line += ' ';
    line += "Hint: ";
    line += h;
    line += '.';
  }
  return line;
}

}  // namespace eq
