// The shape analyses of a compiled program: which figures read no x or no
// y, and which constant divisors the lattice walk tries. A figure taken as
// free of an axis must pass alike all along it, at every point of the
// plane, since the walk then tests one line of a run for all of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "eqn/analysis.h"
#include "eqn/equation.h"
#include "eqn/wrap.h"
#include "support/gen_eqn.h"

namespace eq {
namespace {

Equation compiled(const std::string& text) {
  Equation e;
  EXPECT_EQ(compile_equation(text, 0.0f, e), Fault::none) << text;
  return e;
}

TEST(AnalysisTest, FreeOfAnAxisByWhatTheSidesRead) {
  const struct {
    const char* text;
    bool free_x, free_y;
  } cases[] = {
      {"(y)=(5)", true, false},
      {"(x)=(5)", false, true},
      {"(5)=(7)", true, true},
      {"((y*y)+(3))=(y%(4))", true, false},
      {"((x*x)+(3))=(x%(4))", false, true},
      {"(y+x)=(0)", false, false},  // a y step that reads x
      {"(y)=((x*2)+(1))", false, false},
      {"((x*0)+(y))=(1)", false, false},  // x * 0 drops "*": it is x
      {"((x-x)+(y))=(1)", false, false},  // 0 everywhere, but a step of x all the same
      {"(x*y)=(5)", false, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    const Equation e = compiled(k.text);
    EXPECT_EQ(free_of_x(e.prog), k.free_x);
    EXPECT_EQ(free_of_y(e.prog), k.free_y);
  }
}

// Random figures whose texts name only one axis: each must be found free of
// the other, and must pass alike at points that differ only along it.
TEST(AnalysisTest, AFigureFreeOfAnAxisPassesAlikeAlongIt) {
  Gen g{4242};
  int checked[2] = {0, 0};
  for (int trial = 0; trial < 3000; ++trial) {
    std::string text = gen_equation(g);
    const bool drop_x = trial % 2 == 0;
    for (char& ch : text) {
      if (ch == 'x' || ch == 'X') ch = drop_x ? 'y' : ch;
      if (ch == 'y' || ch == 'Y') ch = drop_x ? ch : 'x';
    }
    Equation e;
    if (compile_equation(text, static_cast<float>(gen_int(g, 0, 40)), e) != Fault::none) continue;
    SCOPED_TRACE(text);
    ASSERT_TRUE(drop_x ? free_of_x(e.prog) : free_of_y(e.prog));
    ++checked[drop_x ? 0 : 1];
    for (int t = 0; t < 20; ++t) {
      const std::int32_t a = gen_coord(g), b = gen_coord(g), c = gen_coord(g);
      if (drop_x)
        ASSERT_EQ(test_point(e, a, c), test_point(e, b, c)) << "x " << a << ", " << b << " y " << c;
      else
        ASSERT_EQ(test_point(e, c, a), test_point(e, c, b)) << "y " << a << ", " << b << " x " << c;
    }
  }
  EXPECT_GT(checked[0], 300);
  EXPECT_GT(checked[1], 300);
}

TEST(AnalysisTest, ModuliAreTheConstantDivisorsOfRemainders) {
  const struct {
    const char* text;
    std::vector<std::int64_t> want;  // in any order
  } cases[] = {
      {"((x*x)%(7))=(0)", {7}},
      {"((x%(0-5))+(y%(5)))=(0)", {5}},  // one modulus for -5 and 5
      {"((x%(3))+(y%(4)))=(1)", {3, 4}},
      {"(x%(1))=(0)", {}},  // remainders by 1, 0 and -1 make no lattice
      {"(x%(0))=(0)", {}},
      {"(x%(0-1))=(0)", {}},
      {"(x%(y))=(0)", {}},  // not a constant
      {"(x%(x))=(0)", {}},  // one value on both sides: 0 everywhere
      {"((x/(7))+(y))=(0)", {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    const Moduli m = moduli_of(compiled(k.text).prog);
    std::vector<std::int64_t> got(m.m, m.m + m.n);
    std::vector<std::int64_t> want = k.want;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
  }
}

// Five divisors: as many as the walk keeps, each one of the five, none twice.
TEST(AnalysisTest, AtMostMaxModuliAreKept) {
  const Moduli m = moduli_of(compiled("(((x%2)+(y%3))+(x%5))=((y%7)+(x%11))").prog);
  ASSERT_EQ(m.n, max_moduli);
  std::vector<std::int64_t> got(m.m, m.m + m.n);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(std::adjacent_find(got.begin(), got.end()), got.end()) << "kept twice";
  for (const std::int64_t v : got)
    EXPECT_TRUE(v == 2 || v == 3 || v == 5 || v == 7 || v == 11) << v;
}

// A quotient by y is taken only where the divisor is y at every point, the
// dividend and the other side read no y; and then every point passes as
// wrap_abs(pair_value(u, y, '/') - r) <= limit says, u being the side's
// value at y = 1 and r the other side's.
TEST(AnalysisTest, AQuotientByYIsOneWhoseDivisorIsYEverywhere) {
  const struct {
    const char* text;
    bool ok, left;
  } cases[] = {
      {"((x*x)/(y))=(3745)", true, true},
      {"(3)=((x*x)/(y))", true, false},
      {"((x)/(y))=((x*3)-(7))", true, true},
      {"((x*x)/((y+0)))=(1)", true, true},
      {"((x*x)/((y*0)-0))=(1)", true, true},  // y * 0 is y, and 0 * 0 is 0
      {"((x*x)/(y^0))=(1)", false, false},    // 0 ^ 0 is 1
      {"((x*x)/(y+1))=(1)", false, false},
      {"((x*x)/(y))=(y)", false, false},  // the other side reads y
      {"((x*y)/(y))=(1)", false, false},  // so does the dividend
      {"((y)/(x))=(1)", false, false},
      {"((x*x)%(y))=(1)", false, false},
      {"(((x*x)/(y))+(1))=(5)", false, false},  // the quotient is not a side's value
  };
  const std::int32_t xs[] = {0, 1, -1, 7, -46341, 65536, INT32_MIN, INT32_MAX};
  const std::int32_t ys[] = {0, 1, -1, 2, -2, 3, 1000, INT32_MIN, INT32_MAX};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    Equation e;
    ASSERT_EQ(compile_equation(k.text, 2.0f, e), Fault::none);
    const Quotient q = quotient_of(e.prog);
    EXPECT_EQ(q.ok, k.ok);
    if (!q.ok) continue;
    EXPECT_EQ(q.left, k.left);
    for (std::int32_t x : xs)
      for (std::int32_t y : ys) {
        const std::int32_t u = run_side(q.left ? e.left : e.right, x, 1);
        const std::int32_t r = run_side(q.left ? e.right : e.left, x, 0);
        EXPECT_EQ(test_point(e, x, y), wrap_abs(wrap_sub(pair_value(u, y, '/'), r)) <= e.limit)
            << x << " " << y;
      }
  }
}

}  // namespace
}  // namespace eq
