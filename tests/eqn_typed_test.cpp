// Texts as people type them: which are stored as typed, which are read as
// ordinary arithmetic and into what bracket form, and which are refused; and
// a differential check of the bracket form's values against ordinary
// arithmetic in 32 bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "eqn/infix.h"
#include "eqn/typed.h"
#include "support/ref_eval.h"

namespace {

using eq::How;
using eq::Superscripts;

struct Case {
  const char* text;
  How how;
  const char* stored;  // as_typed, read_as: the text stored; refused: ""
};

TEST(Typed, EachTextIsStoredAsTypedReadAsArithmeticOrRefused) {
  const Case cases[] = {
      {"x^2+y^2=100", How::read_as, "((x^2)+(y^2))=(100)"},
      {"(x^2)+(y^2)=(100)", How::read_as, "((x^2)+(y^2))=(100)"},
      {"(y)=(2x)", How::read_as, "(y)=(2*x)"},
      {"y=2x+1", How::read_as, "(y)=((2*x)+1)"},
      {"y=-x^2", How::read_as, "(y)=(0-(x^2))"},
      {"(x*x)+(y*y)=(100)", How::read_as, "((x*x)+(y*y))=(100)"},
      {"x*y=5000", How::read_as, "(x*y)=(5000)"},
      {"x^2+2y^2=20000", How::read_as, "((x^2)+(2*(y^2)))=(20000)"},
      {"y=x/0", How::read_as, "(y)=(x/0)"},
      {"y=2^-1", How::read_as, "(y)=(2^(0-1))"},
      {"y = 3(x+1) - x%7", How::read_as, "(y)=((3*(x+1))-(x%7))"},
      {"x^2^3=y", How::read_as, "(x^(2^3))=(y)"},  // to the right
      {"x-y-1=0", How::read_as, "((x-y)-1)=(0)"},  // to the left
      {"x/y*2=1", How::read_as, "((x/y)*2)=(1)"},
      {"--x=y", How::read_as, "(0-(0-x))=(y)"},
      {"(((((((((((x)))))))))))=(y)", How::read_as, "(x)=(y)"},
      {"((x*x)+(y*y))=(40000)", How::as_typed, "((x*x)+(y*y))=(40000)"},
      {"(y)=(x)", How::as_typed, "(y)=(x)"},
      {"(x^0)=(y)", How::as_typed, "(x^0)=(y)"},    // every character counts, however it reads
      {"(x)(y)=(1)", How::as_typed, "(x)(y)=(1)"},  // no arithmetic, but drawable: as always
      {"(sin(x))=(y)", How::as_typed, "(sin(x))=(y)"},
      {"x=", How::refused, ""},
      {"x^2+y^2==100", How::refused, ""},
      {"x^2+y^2", How::refused, ""},
      {"(x=y", How::refused, ""},
      {"x+y+x+y+x+y+x+y+x+y+x+y=0", How::refused, ""},  // eleven pairs on the left
      {"x+y+x+y+x+y+x+y+x+y+x=0", How::read_as,         // ten are fine
       "((((((((((x+y)+x)+y)+x)+y)+x)+y)+x)+y)+x)=(0)"},
  };
  for (const Case& k : cases) {
    for (const Superscripts s : {Superscripts::cp437, Superscripts::utf8}) {
      SCOPED_TRACE(k.text);
      const eq::Typed t = eq::read_typed(k.text, s, eq::as_typed);
      EXPECT_EQ(t.how, k.how);
      EXPECT_EQ(t.how == How::refused ? std::string() : t.text, k.stored);
      EXPECT_EQ(t.how == How::refused, !t.refusal.empty());
    }
  }
}

TEST(Typed, SuperscriptsAreReadInTheConsolesCodePageOrInUtf8) {
  struct Sup {
    std::string text;
    Superscripts sup;
    How how;
    std::string stored;
  };
  const Sup cases[] = {
      {"((x\xFD)+(y\xFD))=(100)", Superscripts::cp437, How::read_as, "((x^2)+(y^2))=(100)"},
      {"x\xFD+y\xFD=100", Superscripts::cp437, How::read_as, "((x^2)+(y^2))=(100)"},
      {"2x\xFD=y", Superscripts::cp437, How::read_as, "(2*(x^2))=(y)"},
      {"x\xC2\xB2+y\xC2\xB3=100", Superscripts::utf8, How::read_as, "((x^2)+(y^3))=(100)"},
      {"-x\xC2\xB2=y", Superscripts::utf8, How::read_as, "(0-(x^2))=(y)"},
      // Each reader takes its own form only: the other is a byte that fits nowhere.
      {"x\xC2\xB2=y", Superscripts::cp437, How::refused, ""},
      {"x\xFD=y", Superscripts::utf8, How::refused, ""},
      {"x\xC2=y", Superscripts::utf8, How::refused, ""},
  };
  for (const Sup& k : cases) {
    SCOPED_TRACE(k.stored);
    const eq::Typed t = eq::read_typed(k.text, k.sup, eq::as_typed);
    EXPECT_EQ(t.how, k.how);
    if (k.how != How::refused) {
      EXPECT_EQ(t.text, k.stored);
    }
  }
}

TEST(Typed, WhereTheProgramsArithmeticDiffersTheHintSaysSo) {
  struct Hint {
    const char* text;
    const char* hint;
  };
  const Hint cases[] = {
      {"y=x/0", "Hint: a second operand of 0 drops the operator: (x/0) is x."},
      {"y=2^-1", "Hint: an exponent below 0 gives 1: (2^(0-1)) is 1."},
      {"y=x^-(1+1)", "Hint: an exponent below 0 gives 1: (x^(0-(1+1))) is 1."},
      {"y=x^2", ""},
      {"y=3000000000x", "Hint: numbers wrap around at 32 bits: 3000000000 reads as -1294967296."},
  };
  for (const Hint& k : cases) {
    SCOPED_TRACE(k.text);
    const eq::Typed t = eq::read_typed(k.text, Superscripts::utf8, eq::as_typed);
    ASSERT_EQ(t.how, How::read_as);
    EXPECT_EQ(t.hint, k.hint);
  }
}

TEST(Typed, ARefusalNamesBlanksOnlyWhenThereWereBlanks) {
  const eq::Typed cut = eq::read_typed("x=", Superscripts::cp437, eq::as_typed, true);
  const eq::Typed whole = eq::read_typed("x=", Superscripts::cp437, eq::as_typed, false);
  EXPECT_EQ(cut.refusal,
            "This Eqn cannot be drawn: its left side has no brackets; type it without blanks, "
            "e.g. ((x*x)+(y*y))=(2500)");
  EXPECT_EQ(whole.refusal,
            "This Eqn cannot be drawn: its left side has no brackets; type it e.g. as "
            "x^2+y^2=2500 or ((x*x)+(y*y))=(2500)");
  const eq::Typed many =
      eq::read_typed("x+y+x+y+x+y+x+y+x+y+x+y=0", Superscripts::cp437, eq::as_typed);
  EXPECT_EQ(many.refusal.rfind("This Eqn cannot be drawn: as arithmetic, its left side needs more "
                               "than 10 bracket pairs: ",
                               0),
            0u)
      << many.refusal;
}

// A text kept as typed is one a record holds whole: one longer than that is
// refused, though the figure view would draw what a record keeps of it.
TEST(Typed, ATextKeptAsTypedFitsARecord) {
  struct Long {
    std::string text;
    bool fits;
  };
  const Long cases[] = {
      // A drawable bracket form in its first 200 characters, whose arithmetic
      // stops at "1(": 206 characters, then 200.
      {"(1(x))=(y)" + std::string(195, ' ') + "(", false},
      {"(1(x))=(y)" + std::string(189, ' ') + "(", true},
  };
  for (const Long& c : cases) {
    const eq::Typed t = eq::read_typed(c.text, Superscripts::cp437, eq::as_typed);
    if (c.fits) {
      EXPECT_EQ(t.how, eq::How::as_typed) << c.text.size();
      EXPECT_EQ(t.text, c.text);
    } else {
      EXPECT_EQ(t.how, eq::How::refused) << c.text.size();
      EXPECT_EQ(t.refusal,
                "This Eqn has " + std::to_string(c.text.size()) + " characters: at most 200 fit");
    }
  }
}

TEST(Infix, StopsWhereTheArithmeticEnds) {
  struct Stop {
    const char* text;
    eq::Stop stop;
    std::size_t at;
  };
  const Stop cases[] = {
      {"x^2", eq::Stop::no_equals, 3},   {"x=", eq::Stop::early_end, 2},
      {"x==1", eq::Stop::unexpected, 2}, {"x=1 2", eq::Stop::unexpected, 4},
      {"(x=1", eq::Stop::unexpected, 2}, {"x=y)", eq::Stop::unexpected, 3},
      {"x=+y", eq::Stop::unexpected, 2}, {"x=)", eq::Stop::unexpected, 2},
  };
  for (const Stop& k : cases) {
    SCOPED_TRACE(k.text);
    const eq::Infix r = eq::read_infix(k.text, Superscripts::utf8);
    EXPECT_EQ(r.stop, k.stop);
    EXPECT_EQ(r.at, k.at);
    EXPECT_EQ(r.text, "");
  }
  // Nesting far past any record is refused, not followed down the stack.
  const std::string deep = std::string(100000, '(') + "x" + std::string(100000, ')') + "=y";
  EXPECT_EQ(eq::read_infix(deep, Superscripts::utf8).stop, eq::Stop::nested);
  EXPECT_EQ(eq::read_infix(std::string(100000, '-') + "x=y", Superscripts::utf8).stop,
            eq::Stop::nested);
}

// An ordinary expression, written out with the usual precedence and valued
// in 32-bit wrapping arithmetic as a school would, apart from wrapping.
struct Expr {
  char op = 0;            // 0: a leaf; '~': a leading minus
  std::int64_t lit = -1;  // a leaf: the number, or -1 for x, -2 for y
  std::unique_ptr<Expr> a, b;
};

int prec(const Expr& e) {
  if (e.op == 0) return 4;
  if (e.op == '^') return 3;
  if (e.op == '~') return 2;  // below "^": -x^2 is -(x^2)
  if (e.op == '*') return 1;
  return 0;
}

std::unique_ptr<Expr> gen(std::mt19937_64& r, int ops, int& used) {
  auto e = std::make_unique<Expr>();
  if (used >= ops || r() % 3 == 0) {
    const int k = static_cast<int>(r() % 4);
    e->lit = k == 0 ? static_cast<std::int64_t>(r() % 100000) : k == 1 ? -2 : -1;
    return e;
  }
  ++used;
  const char ops_of[] = {'+', '-', '*', '^', '~', '+', '*'};
  e->op = ops_of[r() % 7];
  if (e->op == '^') {  // small exponents above 0: the program's "^" agrees there
    e->a = gen(r, ops, used);
    e->b = std::make_unique<Expr>();
    e->b->lit = static_cast<std::int64_t>(1 + r() % 3);
    return e;
  }
  e->a = gen(r, ops, used);
  if (e->op != '~') e->b = gen(r, ops, used);
  return e;
}

// The text, with brackets only where precedence needs them (and now and then
// where it does not), blanks here and there, and 2x for 2*x.
std::string write(const Expr& e, std::mt19937_64& r) {
  std::string out;
  if (e.op == 0) {
    out = e.lit == -1 ? "x" : e.lit == -2 ? "y" : std::to_string(e.lit);
    return out;
  }
  auto sub = [&](const Expr& s, bool wrap) {
    std::string t;
    if (wrap || r() % 7 == 0) {
      t.push_back('(');
      t.append(write(s, r));
      t.push_back(')');
    } else {
      t = write(s, r);
    }
    return t;
  };
  if (e.op == '~') {
    out.push_back('-');
    out.append(sub(*e.a, prec(*e.a) < 2));
    return out;
  }
  const int p = prec(e);
  // Left operands of the left-associative operators may stand at the same
  // level; right operands need brackets there. "^" is the other way round.
  const bool right_assoc = e.op == '^';
  const std::string a = sub(*e.a, right_assoc ? prec(*e.a) <= p : prec(*e.a) < p);
  const std::string b = sub(*e.b, right_assoc ? prec(*e.b) < p : prec(*e.b) <= p);
  const bool implicit = e.op == '*' && e.a->op == 0 && e.a->lit >= 0 && a.back() != ')' &&
                        (b[0] == 'x' || b[0] == 'y' || b[0] == '(') && r() % 2 == 0;
  out.append(a);
  if (!implicit) {
    if (r() % 5 == 0) out.push_back(' ');
    out.push_back(e.op);
    if (r() % 5 == 0) out.push_back(' ');
  }
  out.append(b);
  return out;
}

// The value in wrapping 32-bit arithmetic; zero is set when a "*" or "^"
// meets a second operand of 0 after a first that is not, where the bracket
// form's pair gives its first operand instead (a rule of the program's own).
std::uint32_t value(const Expr& e, std::uint32_t x, std::uint32_t y, bool& zero) {
  if (e.op == 0) return e.lit == -1 ? x : e.lit == -2 ? y : static_cast<std::uint32_t>(e.lit);
  const std::uint32_t a = value(*e.a, x, y, zero);
  if (e.op == '~') return 0u - a;
  const std::uint32_t b = value(*e.b, x, y, zero);
  if ((e.op == '*' || e.op == '^') && b == 0 && a != 0) zero = true;
  switch (e.op) {
    case '+':
      return a + b;
    case '-':
      return a - b;
    case '*':
      return a * b;
    default: {
      std::uint32_t p = 1;
      for (std::uint32_t i = 0; i < b; ++i) p *= a;
      return p;
    }
  }
}

TEST(Typed, TheBracketFormValuesOrdinaryArithmeticAtRandomPoints) {
  std::mt19937_64 r(21);
  int compared = 0, skipped = 0, texts = 0;
  for (int n = 0; n < 3000; ++n) {
    int used_l = 0, used_r = 0;
    const auto l = gen(r, 1 + static_cast<int>(r() % 6), used_l);
    const auto rt = gen(r, 1 + static_cast<int>(r() % 4), used_r);
    const std::string text = write(*l, r) + "=" + write(*rt, r);
    const eq::Typed t = eq::read_typed(text, Superscripts::utf8, eq::as_typed);
    SCOPED_TRACE(text);
    ASSERT_NE(t.how, How::refused) << t.refusal;
    ++texts;
    const std::size_t eq_at = t.text.find('=');
    const std::string ls = t.text.substr(0, eq_at), rs = t.text.substr(eq_at + 1);
    for (int p = 0; p < 20; ++p) {
      const auto x = static_cast<std::uint32_t>(p < 4 ? p - 2 : r());
      const auto y = static_cast<std::uint32_t>(p < 4 ? 1 - p : r() % 2000);
      bool zero = false;
      const std::uint32_t want_l = value(*l, x, y, zero), want_r = value(*rt, x, y, zero);
      if (zero) {
        ++skipped;
        continue;
      }
      eq::Fault f{};
      const auto xi = static_cast<std::int32_t>(x), yi = static_cast<std::int32_t>(y);
      EXPECT_EQ(static_cast<std::uint32_t>(eq::ref_fn(ls.c_str(), xi, yi, &f)), want_l)
          << t.text << " at " << xi << "," << yi;
      EXPECT_EQ(static_cast<std::uint32_t>(eq::ref_fn(rs.c_str(), xi, yi, &f)), want_r)
          << t.text << " at " << xi << "," << yi;
      ++compared;
    }
  }
  EXPECT_EQ(texts, 3000);
  EXPECT_GT(compared, 20 * skipped);  // the points the program's rule takes out are few
}

}  // namespace
