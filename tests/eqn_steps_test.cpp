// The bounds of an explicit figure's steps from one column to the next:
// random explicit programs over random blocks (many near where a value
// wraps), each proved bound checked against the centre at every column, and
// hand-picked blocks with what must and must not be proved.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "eqn/equation.h"
#include "eqn/steps.h"
#include "support/gen_eqn.h"

namespace eq {
namespace {

// A side in x alone: sums, differences, products, quotients and powers by
// small constants, now and then a remainder, which has no rule.
std::string gen_x_side(Gen& g, int depth) {
  if (depth > 3 || gen_int(g, 0, 3) == 0) {
    if (gen_int(g, 0, 2) == 0) return std::to_string(gen_int(g, 0, gen_int(g, 0, 1) ? 9 : 5000));
    return "x";
  }
  const std::string a = gen_x_side(g, depth + 1);
  switch (gen_int(g, 0, 7)) {
    case 0:
      return "(" + a + "+" + gen_x_side(g, depth + 1) + ")";
    case 1:
      return "(" + a + "-" + gen_x_side(g, depth + 1) + ")";
    case 2:
      return "(" + a + "*" + gen_x_side(g, depth + 1) + ")";
    case 3:
      return "(" + a + "*" + std::to_string(gen_int(g, 0, 7)) + ")";
    case 4:
      return "(" + a + "/" + std::to_string(gen_int(g, 0, 3000)) + ")";
    case 5:
      return "(" + a + "^" + std::to_string(gen_int(g, 0, 4)) + ")";
    case 6:
      return "(" + a + "%" + std::to_string(gen_int(g, 1, 50)) + ")";
    default:
      return "(" + a + ")";
  }
}

// An explicit equation: y moved by a side in x, against another.
std::string gen_explicit(Gen& g) {
  const std::string p = gen_x_side(g, 0), q = gen_x_side(g, 1);
  switch (gen_int(g, 0, 3)) {
    case 0:
      return "(y)=(" + p + ")";
    case 1:
      return "(" + p + ")=(y)";
    case 2:
      return "(y+" + p + ")=(" + q + ")";
    default:
      return "(" + q + ")=(" + p + "-y)";
  }
}

// A block's first column: near 0, near where a square or a cube wraps, near
// the ends of the range, or anywhere.
std::int32_t gen_start(Gen& g) {
  const std::int64_t at[] = {0, 46341, -46341, 1291, -1291, INT32_MAX - 3000, INT32_MIN};
  switch (gen_int(g, 0, 3)) {
    case 0:
      return static_cast<std::int32_t>(gen_int(g, -3000, 3000));
    case 1:
      return static_cast<std::int32_t>(at[gen_int(g, 0, 6)] + gen_int(g, -2000, 2000) / 2 + 1000);
    case 2:
      return gen_coord(g);
    default:
      return static_cast<std::int32_t>(gen_int(g, -200000, 200000));
  }
}

TEST(StepsTest, ProvedStepsHoldAtEveryColumnOfRandomBlocks) {
  Gen g(8081);
  int proved = 0, tried = 0;
  for (int i = 0; i < 4000; ++i) {
    const std::string text = gen_explicit(g);
    Equation e;
    if (compile_equation(text, 0, e) != Fault::none || e.prog.ysign == 0) continue;
    const std::int32_t x0 = gen_start(g);
    const std::int64_t n = gen_int(g, 1, gen_int(g, 0, 1) ? 40 : 3000);
    if (std::int64_t{x0} + n > INT32_MAX) continue;
    const auto x1 = static_cast<std::int32_t>(x0 + n);
    ++tried;
    std::int64_t lo = 0, hi = 0;
    if (!centre_steps(e.prog, x0, x1, lo, hi)) continue;
    ++proved;
    ASSERT_LE(lo, hi) << text;
    std::int64_t c = explicit_centre(e, x0);
    for (std::int32_t x = x0; x < x1; ++x) {
      const std::int64_t next = explicit_centre(e, x + 1);
      ASSERT_TRUE(lo <= next - c && next - c <= hi)
          << text << " at x " << x << ": step " << next - c << ", bounds " << lo << " " << hi;
      c = next;
    }
  }
  // Enough of both to matter.
  EXPECT_GT(tried, 1000);
  EXPECT_GT(proved, tried / 5);
  EXPECT_LT(proved, tried);
}

// What a proved bound must be: exactly [lo, hi], rising (lo >= 0, by a bound
// not worth restating), or of both signs (a turn inside the block).
enum class Shape { exact, rising, both };
struct Expect {
  const char* text;
  std::int32_t x0, x1;
  bool proved;
  Shape shape = Shape::exact;
  std::int64_t lo = 0, hi = 0;
};

TEST(StepsTest, HandPickedBlocks) {
  const Expect cases[] = {
      {"(y)=(x)", -1000000000, 1000000000, true, Shape::exact, 1, 1},
      {"(x)=(y)", -1000000000, 1000000000, true, Shape::exact, 1, 1},  // the centre is x still
      {"(y)=((x*2)+(10))", -5000, 5000, true, Shape::exact, 2, 2},
      {"(y+(x*3))=(7)", 0, 100, true, Shape::exact, -3, -3},
      {"(y)=(x/(7))", -100, 100, true, Shape::exact, 0, 1},
      {"(y)=(x/(0-7))", -100, 100, true, Shape::exact, -1, 0},  // -7, folded
      {"(y)=(x*x)", -5, 5, true, Shape::both},
      {"(y)=(x+(2147483000))", 0, 600, true, Shape::exact, 1, 1},
      {"(y)=(x+(2147483000))", 0, 700, false},                     // past 2^31 - 1 at the end
      {"(y)=(((x*x)*x)/(594))", 1000, 1290, true, Shape::rising},  // cubes below 2^31
      {"(y)=(((x*x)*x)/(594))", 1000, 2000, false},                // and past it
      {"(y)=(x%(7))", 0, 100, false},
      {"(y)=(x*(x-3))", 0, 10, false},  // a factor that may be 0 drops the operator
      {"(y)=(x*(x-3))", 10, 20, true, Shape::rising},
      {"(y)=(x^0)", 1, 10, false},  // x ^ 0 is x, but 0 ^ 0 is 1
  };
  for (const Expect& c : cases) {
    Equation e;
    ASSERT_EQ(compile_equation(c.text, 0, e), Fault::none) << c.text;
    ASSERT_NE(e.prog.ysign, 0) << c.text;
    std::int64_t lo = 0, hi = 0;
    const bool got = centre_steps(e.prog, c.x0, c.x1, lo, hi);
    EXPECT_EQ(got, c.proved) << c.text << " over " << c.x0 << ".." << c.x1;
    if (!got || !c.proved) continue;
    switch (c.shape) {
      case Shape::exact:
        EXPECT_EQ(lo, c.lo) << c.text;
        EXPECT_EQ(hi, c.hi) << c.text;
        break;
      case Shape::rising:
        EXPECT_GE(lo, 0) << c.text;
        break;
      case Shape::both:
        EXPECT_LT(lo, 0) << c.text;
        EXPECT_GT(hi, 0) << c.text;
        break;
    }
  }
}

// A mirrored explicit figure (xsign not 0) passes at (x, y) exactly where
// x passes the blur test against the centre of the figure transposed at y,
// which the walk by rows reads; the transposed figure is explicit in its y.
TEST(StepsTest, MirroredFiguresPassAtTheTransposedCentre) {
  const struct {
    const char* text;
    int sign;
  } cases[] = {
      {"(x)=(0)", 1},
      {"(0)=(x)", -1},
      {"(x)=(((y*y)*y)/(594))", 1},
      {"((y*y)-(x))=(7)", -1},
      {"((x+(y*3))-(5))=(y%(7))", 1},
      {"((x*0)+(y))=(1)", 1},  // x * 0 drops the operator: it is x
      {"(y)=(x)", -1},         // explicit both ways
      {"(y)=((x*2)+(10))", 0},
      {"(x*x)=(4)", 0},
      {"(x*y)=(5)", 0},
      {"(x^0)=(1)", 0},
  };
  Gen g(5150);
  for (const auto& k : cases) {
    for (const float blur : {0.0f, 3.0f, -1.0f, 200.0f}) {
      SCOPED_TRACE(::testing::Message() << k.text << " blur " << blur);
      Equation e, t;
      ASSERT_EQ(compile_equation(k.text, blur, e), Fault::none);
      ASSERT_EQ(e.prog.xsign, k.sign);
      if (k.sign == 0) continue;
      ASSERT_TRUE(transpose_equation(e, t));
      ASSERT_EQ(t.prog.ysign, k.sign);
      ASSERT_EQ(t.prog.xsign, e.prog.ysign);
      for (int i = 0; i < 300; ++i) {
        const std::int32_t y =
            i < 150 ? static_cast<std::int32_t>(gen_int(g, -3000, 3000)) : gen_coord(g);
        const std::int32_t c = explicit_centre(t, y);
        for (const std::int32_t x :
             {gen_coord(g), c, static_cast<std::int32_t>(c + std::int64_t{gen_int(g, -210, 210)}),
              static_cast<std::int32_t>(static_cast<std::uint32_t>(c) + 0x80000000u)})
          ASSERT_EQ(test_point(e, x, y), passes(t, x, c)) << "at (" << x << ", " << y << ")";
      }
    }
  }
}

}  // namespace
}  // namespace eq
