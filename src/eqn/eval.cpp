// The side compiler and its scalar runner. Compiling does both passes of the
// evaluator over the text once: pass 1 pairs the brackets, pass 2 scans every
// pair, but records where each operand comes from instead of its value, since
// the scan's course depends only on the characters. Running then needs only
// the operand values and the operator rule of each pair.
#include "eqn/eval.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "eqn/equation.h"
#include "eqn/wrap.h"

namespace eq {

namespace {

struct Bracket {
  std::int32_t open = 0;
  std::int32_t close = 0;  // 0 while the pair is not closed
};

bool is_op(char c) {
  return c == '+' || c == '-' || c == '/' || c == '*' || c == '%' || c == '^';
}

// Pass 1. A ")" closes the highest-numbered open pair above pair 0, else pair
// 0 (again, when it was closed already); one before the first "(" is ignored.
Fault pair_brackets(std::string_view t, Bracket (&br)[max_pairs], int& n) {
  n = 0;
  for (std::size_t p = 0; p < t.size(); ++p) {
    if (t[p] == '(') {
      if (n == max_pairs) return Fault::too_many_brackets;
      br[n] = Bracket{static_cast<std::int32_t>(p), 0};
      ++n;
    } else if (t[p] == ')' && n > 0) {
      int i = n - 1;
      while (i >= 1 && br[i].close != 0) --i;
      br[i].close = static_cast<std::int32_t>(p);  // i is 0 when none above it is open
    }
  }
  return n == 0 ? Fault::no_brackets : Fault::none;
}

// Puts an operand in the first place while it is free, else in the second.
void take(Operand v, bool& f1, bool& f2, Operand& op1, Operand& op2) {
  if (!f1) {
    op1 = v;
    f1 = true;
  } else {
    op2 = v;
    f2 = true;
  }
}

void append_digit(Operand& o, char c) {
  assert(o.src == Src::lit && "digits only gather into a literal");
  o.lit = wrap_add(wrap_mul(o.lit, 10), c - '0');
}

// Pass 2 for pair i: the scan of the pair's characters, its own ")" included,
// stopping once two operands are complete.
Pair scan_pair(std::string_view t, const Bracket (&br)[max_pairs], int n, int i, PairTrace& tr) {
  Pair out;
  Operand op1, op2;
  bool f1 = false, f2 = false, numflag = false;
  char sign = 0;
  tr.open = br[i].open;
  tr.close = br[i].close;
  const auto took = [&](Operand v, std::int32_t from, std::int32_t to) {
    (f1 ? tr.b : tr.a) = TextSpan{from, to};
    take(v, f1, f2, op1, op2);
  };
  for (std::int32_t j = br[i].open + 1; j <= br[i].close; ++j) {
    char c = t[static_cast<std::size_t>(j)];
    if (c >= '0' && c <= '9') {
      TextSpan& digits = f1 ? tr.b : tr.a;
      if (!numflag) digits.from = j;
      digits.to = j + 1;
      numflag = true;
      append_digit(f1 ? op2 : op1, c);
    } else if (numflag) {
      if (!f1) {  // the literal just read is complete
        f1 = true;
      } else {
        f2 = true;
      }
      numflag = false;
    }
    if (is_op(c)) {
      sign = c;
      tr.op_at = j;
      ++tr.ops;
    }
    if (c == '(') {
      int k = i + 1;
      while (k < n && br[k].open != j) ++k;
      assert(k < n && "every ( of a pair's range opens a later pair");
      took(Operand{Src::pair, static_cast<std::uint8_t>(k), 0}, j, std::max(j, br[k].close) + 1);
      j = br[k].close;  // the nested pair's characters are not seen here
      c = t[static_cast<std::size_t>(j)];
    }
    if (c == 'x' || c == 'X') took(Operand{Src::x, 0, 0}, j, j + 1);
    if (c == 'y' || c == 'Y') took(Operand{Src::y, 0, 0}, j, j + 1);
    tr.last = j;
    if (f1 && f2) break;
  }
  out.used = f1;
  out.op = sign;
  out.a = op1;
  out.b = op2;
  return out;
}

std::int32_t operand_value(const Operand& o, const std::int32_t* ans, std::int32_t x,
                           std::int32_t y) {
  switch (o.src) {
    case Src::lit:
      return o.lit;
    case Src::x:
      return x;
    case Src::y:
      return y;
    case Src::pair:
      return ans[o.pair];
  }
  return 0;
}

}  // namespace

std::int32_t calc(std::int32_t a, std::int32_t b, char ch) {
  if (b == 0 && ch == 0) return a;
  switch (ch) {
    case '+':
      return wrap_add(a, b);
    case '-':
      return wrap_sub(a, b);
    case '*':
      return wrap_mul(a, b);
    case '/':
      return wrap_div(a, b);
    case '%':
      return wrap_rem(a, b);
    case '^':
      return wrap_pow(a, b);
    default:
      return 0;
  }
}

std::int32_t pair_value(std::int32_t a, std::int32_t b, char ch) {
  if (b == 0 && a != 0) ch = 0;
  return calc(a, b, ch);
}

Fault compile_side(std::string_view text, Side& out, SideTrace* trace) {
  out = Side{};
  text = text.substr(0, std::min(text.size(), max_side));
  text = text.substr(0, std::min(text.size(), text.find('\0')));
  Bracket br[max_pairs];
  int n = 0;
  if (Fault f = pair_brackets(text, br, n); f != Fault::none) return f;
  out.n = static_cast<std::uint8_t>(n);
  SideTrace untraced;
  SideTrace& tr = trace ? *trace : untraced;
  tr = SideTrace{};
  for (int i = 0; i < n; ++i) out.pairs[i] = scan_pair(text, br, n, i, tr.pairs[i]);

  // Only pair 0 and what it uses give the value; the other pairs cannot
  // change it, so they are not run.
  bool needed[max_pairs] = {true};
  for (int i = 0; i < n; ++i) {
    if (!needed[i] || !out.pairs[i].used) continue;
    for (const Operand* o : {&out.pairs[i].a, &out.pairs[i].b})
      if (o->src == Src::pair) needed[o->pair] = true;
  }
  for (int i = n - 1; i >= 0; --i)
    if (needed[i]) out.order[out.steps++] = static_cast<std::uint8_t>(i);
  return Fault::none;
}

std::int32_t run_side(const Side& s, std::int32_t x, std::int32_t y) {
  std::int32_t ans[max_pairs] = {};
  for (std::uint8_t k = 0; k < s.steps; ++k) {
    const int i = s.order[k];
    const Pair& p = s.pairs[i];
    if (!p.used) continue;  // no operand: the pair's value stays 0
    ans[i] = pair_value(operand_value(p.a, ans, x, y), operand_value(p.b, ans, x, y), p.op);
  }
  return ans[0];
}

std::string_view fault_message(Fault f) {
  switch (f) {
    case Fault::too_many_brackets:
      return "Sorry It is very Complex (Too Many Brackets...);)";
    case Fault::no_brackets:
      return "SYNTAX ERROR : No Brackets Found...";
    case Fault::none:
      break;
  }
  return "";
}

std::int32_t fn(const char* s, std::int32_t x, std::int32_t y, Fault* fault) {
  Side side;
  if (Fault f = compile_side(std::string_view(s, strnlen(s, max_side)), side); f != Fault::none) {
    if (fault) *fault = f;
    return 0;
  }
  return run_side(side, x, y);
}

std::int16_t evaluateeqn(const char* s, std::int32_t x, std::int32_t y, float blur, Fault* fault) {
  Equation e;
  if (Fault f = compile_equation(std::string_view(s, strnlen(s, max_text)), blur, e);
      f != Fault::none) {
    if (fault) *fault = f;
    return 0;
  }
  return test_point(e, x, y) ? 1 : 0;
}

}  // namespace eq
