// Separable forms: which figures are a sum g(x) + h(y) and which checks read
// one variable alone, and that the sum is the wrapped left - right at every
// point where no check is 0; and the arcs of differences the blur test
// passes, against the test itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "eqn/equation.h"
#include "eqn/separable.h"
#include "eqn/wrap.h"

namespace eq {
namespace {

struct SepCase {
  const char* eqn;
  bool ok;
  int nx, ny;  // checks of x alone, of y alone
};

const SepCase sep_cases[] = {
    {"((x*x)+(y*y))=(40000)", true, 0, 0},
    {"((x^2)+((y^2)*2))=(20000)", true, 0, 0},
    {"((x*x)-(y*y))=(3600)", true, 0, 0},
    {"(((x*x)*x)-((7*(y*y))*y))=(11)", true, 0, 1},  // 7 * (y*y) drops where y*y is 0
    {"((x*(x-5))+(y*y))=(3)", true, 1, 0},           // x * (x - 5) is x at x = 5
    {"((y*(y*65536))-(x*x))=(9)", true, 0, 1},
    {"((x*0)+(y*y))=(4)", true, 0, 0},               // a product by 0 is its first factor: x
    {"(((x*x)+(y*y))+(0*(x*y)))=(25)", true, 0, 1},  // x * y drops where y is 0
    {"(x*y)=(5000)", false, 0, 0},                   // a term of both
    {"((x-y)*(x-y))=(0)", false, 0, 0},              // the same, expanded
    {"((y*(x+y))-(x*y))=(0)", false, 0, 0},          // y^2 alone, but its check reads both
    {"(((x*x)+(y*y))%(97))=(0)", false, 0, 0},       // a remainder: an atom
    {"((x*x)+(y/3))=(0)", false, 0, 0},
};

// Points where a wrapped polynomial is most likely wrong: around 0, the
// ends of the range, 2^16, and at random.
std::vector<std::int32_t> sample_values(std::mt19937& rng) {
  std::vector<std::int32_t> v = {0,     1,         -1,        5,     -5,     65536,   -65536,
                                 65535, INT32_MAX, INT32_MIN, 46341, -46341, 1 << 30, -(1 << 30)};
  for (int i = 0; i < 40; ++i) v.push_back(static_cast<std::int32_t>(rng()));
  return v;
}

TEST(Separable, TellsWhichFiguresAreSumsOfOneVariableEach) {
  for (const SepCase& c : sep_cases) {
    Equation e;
    ASSERT_EQ(compile_equation(c.eqn, 0, e), Fault::none) << c.eqn;
    const Separable s = separable_of(e.poly);
    EXPECT_EQ(s.ok, c.ok) << c.eqn;
    if (!s.ok || !c.ok) continue;
    EXPECT_EQ(s.nx, c.nx) << c.eqn;
    EXPECT_EQ(s.ny, c.ny) << c.eqn;
  }
}

// Where no check is 0 the sum is the evaluator's difference, and every check
// is a function of its one variable (not merely some polynomial): at a
// check's zero the form may break, elsewhere it must not.
TEST(Separable, TheSumIsTheDifferenceWhereNoCheckIsZero) {
  std::mt19937 rng(20);
  const std::vector<std::int32_t> v = sample_values(rng);
  for (const SepCase& c : sep_cases) {
    if (!c.ok) continue;
    Equation e;
    ASSERT_EQ(compile_equation(c.eqn, 0, e), Fault::none) << c.eqn;
    const Separable s = separable_of(e.poly);
    ASSERT_TRUE(s.ok) << c.eqn;
    for (const std::int32_t x : v)
      for (const std::int32_t y : v) {
        bool broken = false;
        for (int k = 0; k < s.nx; ++k) broken |= at(s.xchecks[k], to_u(x)) == 0;
        for (int k = 0; k < s.ny; ++k) broken |= at(s.ychecks[k], to_u(y)) == 0;
        if (broken) continue;
        const std::int32_t d = wrap_sub(run_side(e.left, x, y), run_side(e.right, x, y));
        EXPECT_EQ(to_u(d), at(s.g, to_u(x)) + at(s.h, to_u(y)))
            << c.eqn << " at " << x << ", " << y;
      }
  }
}

// The checks are found where the form breaks: on the lines named.
TEST(Separable, ChecksAreZeroWhereTheFormBreaks) {
  struct Break {
    const char* eqn;
    std::int32_t x, y;  // a point where the form does not give the difference
  };
  const Break cases[] = {
      {"((x*(x-5))+(y*y))=(3)", 5, 7},
      {"(((x*x)*x)-((7*(y*y))*y))=(11)", 3, 65536},
      {"((y*(y*65536))-(x*x))=(9)", 2, 65536},
  };
  for (const Break& c : cases) {
    Equation e;
    ASSERT_EQ(compile_equation(c.eqn, 0, e), Fault::none) << c.eqn;
    const Separable s = separable_of(e.poly);
    ASSERT_TRUE(s.ok) << c.eqn;
    const std::int32_t d = wrap_sub(run_side(e.left, c.x, c.y), run_side(e.right, c.x, c.y));
    ASSERT_NE(to_u(d), at(s.g, to_u(c.x)) + at(s.h, to_u(c.y))) << c.eqn;
    bool broken = false;
    for (int k = 0; k < s.nx; ++k) broken |= at(s.xchecks[k], to_u(c.x)) == 0;
    for (int k = 0; k < s.ny; ++k) broken |= at(s.ychecks[k], to_u(c.y)) == 0;
    EXPECT_TRUE(broken) << c.eqn;
  }
}

TEST(Separable, TargetsAreTheDifferencesTheBlurTestPasses) {
  const std::int32_t limits[] = {INT32_MIN, -5, -1, 0, 1, 150, 1 << 30, INT32_MAX - 1, INT32_MAX};
  std::mt19937 rng(7);
  for (const std::int32_t limit : limits) {
    const Targets t = targets_of(limit);
    std::vector<std::int32_t> ds = {0, 1, -1, INT32_MIN, INT32_MAX, INT32_MIN + 1};
    for (const std::int64_t k : {std::int64_t{limit}, -std::int64_t{limit}})
      for (const std::int64_t d : {k - 1, k, k + 1})
        if (d >= INT32_MIN && d <= INT32_MAX) ds.push_back(static_cast<std::int32_t>(d));
    for (int i = 0; i < 200; ++i) ds.push_back(static_cast<std::int32_t>(rng()));
    for (const std::int32_t d : ds) {
      bool on = false;
      for (int k = 0; k < t.n; ++k) on |= std::uint64_t{to_u(d) - t.lo[k]} < t.len[k];
      EXPECT_EQ(on, wrap_abs(d) <= limit) << "limit " << limit << ", difference " << d;
    }
  }
}

}  // namespace
}  // namespace eq
