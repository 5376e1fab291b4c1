// The reader of ordinary arithmetic: a recursive descent over the typed
// bytes that writes each operation as a pair of its own, so the evaluator's
// rule of two operands and one operator a pair reads it as intended.
#include "eqn/infix.h"

#include "eqn/eval.h"

namespace eq {

namespace {

constexpr int max_depth = 256;  // far past what 200 characters can nest

// One operand as written in the bracket form: a bare number or variable, or
// a whole pair; with its value when it does not depend on x or y.
struct Node {
  std::string t;
  bool pair = false;
  bool konst = false;
  std::int32_t v = 0;
};

struct Reader {
  std::string_view s;
  Superscripts sup;
  std::size_t i = 0;
  int depth = 0;
  bool after_number = false;  // the last token read was a number
  Infix out;

  bool failed() const { return out.stop != Stop::none; }
  void fail(Stop why, std::size_t at) {
    if (failed()) return;
    out.stop = why;
    out.at = at;
  }

  void skip_blanks() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\v' ||
                            s[i] == '\f' || s[i] == '\r'))
      ++i;
  }
  char peek() {
    skip_blanks();
    return i < s.size() ? s[i] : '\0';
  }
  bool at_end() {
    skip_blanks();
    return i >= s.size();
  }
  // The exponent of a superscript at i (2 or 3) and its length, or 0.
  int superscript(std::size_t& len) {
    skip_blanks();
    len = 0;
    if (i >= s.size()) return 0;
    if (sup == Superscripts::cp437) {
      if (static_cast<unsigned char>(s[i]) != 0xFD) return 0;
      len = 1;
      return 2;
    }
    if (i + 1 >= s.size() || static_cast<unsigned char>(s[i]) != 0xC2) return 0;
    const auto b = static_cast<unsigned char>(s[i + 1]);
    if (b != 0xB2 && b != 0xB3) return 0;
    len = 2;
    return b == 0xB2 ? 2 : 3;
  }

  static Node literal(std::string t, std::int32_t v) { return Node{std::move(t), false, true, v}; }

  Node bin(const Node& a, char op, const Node& b) {
    Node n;
    n.t.reserve(a.t.size() + b.t.size() + 3);
    n.t += '(';
    n.t += a.t;
    n.t += op;
    n.t += b.t;
    n.t += ')';
    n.pair = true;
    n.konst = a.konst && b.konst;
    if (n.konst) n.v = pair_value(a.v, b.v, op);  // the evaluator's arithmetic
    if (op == '^' && b.konst && b.v < 0 && out.exponent.empty()) out.exponent = n.t;
    return n;
  }

  Node primary() {
    const char c = peek();
    after_number = false;
    if (c >= '0' && c <= '9') {
      const std::size_t from = i;
      std::uint32_t v = 0;
      while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        v = v * 10u +
            static_cast<std::uint32_t>(s[i++] - '0');  // wraps as the evaluator's literals
      after_number = true;
      return literal(std::string(s.substr(from, i - from)), static_cast<std::int32_t>(v));
    }
    if (c == 'x' || c == 'X' || c == 'y' || c == 'Y') {
      ++i;
      return Node{std::string(1, c)};
    }
    if (c == '(') {
      if (++depth > max_depth) {
        fail(Stop::nested, i);
        return {};
      }
      ++i;
      Node e = expr();
      if (!failed() && peek() != ')') fail(at_end() ? Stop::early_end : Stop::unexpected, i);
      if (failed()) return {};
      ++i;
      --depth;
      after_number = false;
      return e;
    }
    fail(at_end() ? Stop::early_end : Stop::unexpected, i);
    return {};
  }

  Node power() {
    Node b = primary();
    std::size_t len = 0;
    for (int e; !failed() && (e = superscript(len)) != 0;) {
      i += len;
      after_number = false;
      b = bin(b, '^', literal(std::to_string(e), e));
    }
    if (failed() || peek() != '^') return b;
    ++i;
    const Node e = unary();  // to the right: x^2^3 is x^(2^3), and 2^-1 reads
    if (failed()) return {};
    return bin(b, '^', e);
  }

  Node unary() {
    if (peek() != '-') return power();
    if (++depth > max_depth) {
      fail(Stop::nested, i);
      return {};
    }
    ++i;
    const Node a = unary();
    --depth;
    if (failed()) return {};
    return bin(literal("0", 0), '-', a);
  }

  Node term() {
    Node l = unary();
    while (!failed()) {
      const char c = peek();
      char op = 0;
      if (c == '*' || c == '/' || c == '%') {
        op = c;
        ++i;
      } else if (after_number && (c == 'x' || c == 'X' || c == 'y' || c == 'Y' || c == '(')) {
        op = '*';  // 2x, 3(x+1)
      } else {
        break;
      }
      const Node r = unary();
      if (failed()) return {};
      l = bin(l, op, r);
    }
    return l;
  }

  Node expr() {
    Node l = term();
    while (!failed() && (peek() == '+' || peek() == '-')) {
      const char op = s[i++];
      const Node r = term();
      if (failed()) return {};
      l = bin(l, op, r);
    }
    return l;
  }

  // A side always stands in a pair of its own: a lone operand gets one.
  std::string side() {
    Node e = expr();
    if (failed()) return {};
    return e.pair ? e.t : "(" + e.t + ")";
  }
};

}  // namespace

Infix read_infix(std::string_view text, Superscripts sup) {
  Reader r{text, sup, 0, 0, false, Infix{}};
  const std::string left = r.side();
  if (!r.failed() && r.peek() != '=') r.fail(r.at_end() ? Stop::no_equals : Stop::unexpected, r.i);
  if (!r.failed()) ++r.i;
  const std::string right = r.failed() ? std::string() : r.side();
  if (!r.failed() && !r.at_end()) r.fail(Stop::unexpected, r.i);
  if (r.failed()) {
    r.out.text.clear();
    r.out.exponent.clear();
    return r.out;
  }
  r.out.text = left + "=" + right;
  return r.out;
}

}  // namespace eq
