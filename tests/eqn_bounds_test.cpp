// The interval bounds: every operator over random ranges against every (or a
// wide sample of) operand pair, whole random programs over random blocks
// checked point by point, hand-picked blocks at the wrap edges with the
// exact range expected, and the blur verdict against every difference.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "eqn/analysis.h"
#include "eqn/bounds.h"
#include "eqn/equation.h"
#include "eqn/wrap.h"
#include "support/bounds_check.h"
#include "support/gen_eqn.h"

namespace eq {
namespace {

constexpr std::int32_t lo = INT32_MIN, hi = INT32_MAX;
constexpr char ops[] = {0, '+', '-', '*', '/', '%', '^'};

// A range of operands: often tiny, often around 0, -1 or the ends of the
// 32-bit range, sometimes wide.
Range gen_range(Gen& g) {
  const std::int64_t c = gen_coord(g);
  const std::int64_t widths[] = {0, 1, 2, 5, 40, 1000, 70000, 1LL << 31, 1LL << 32};
  const std::int64_t w = gen_int(g, 0, widths[gen_int(g, 0, std::size(widths) - 1)]);
  const std::int64_t a = std::max<std::int64_t>(lo, c - gen_int(g, 0, w));
  return Range{a, std::min<std::int64_t>(hi, a + w)};
}

// The points of r an operator is tested at: all of them when r is small,
// else its ends, the values where the rules turn and a random sample.
std::vector<std::int32_t> points_of(Gen& g, Range r) {
  std::vector<std::int32_t> out;
  if (r.hi - r.lo < 48) {
    for (std::int64_t v = r.lo; v <= r.hi; ++v) out.push_back(static_cast<std::int32_t>(v));
    return out;
  }
  for (std::int64_t v : {r.lo, r.lo + 1, r.hi - 1, r.hi, std::int64_t{-2}, std::int64_t{-1},
                         std::int64_t{0}, std::int64_t{1}, std::int64_t{2}, std::int64_t{46341}})
    if (r.lo <= v && v <= r.hi) out.push_back(static_cast<std::int32_t>(v));
  for (int i = 0; i < 40; ++i) out.push_back(static_cast<std::int32_t>(gen_int(g, r.lo, r.hi)));
  return out;
}

TEST(BoundsTest, EveryOperatorHoldsEveryPairOfOperands) {
  Gen g(13);
  for (char op : ops) {
    SCOPED_TRACE(::testing::Message() << "operator '" << (op ? op : '0') << "'");
    for (int trial = 0; trial < 2000; ++trial) {
      const Range ra = gen_range(g), rb = gen_range(g);
      const Range both = bound_pair(ra, rb, op, false);
      const Range same = bound_pair(ra, ra, op, true);
      const std::vector<std::int32_t> as = points_of(g, ra), bs = points_of(g, rb);
      for (std::int32_t a : as) {
        const std::int32_t s = pair_value(a, a, op);
        ASSERT_TRUE(same.lo <= s && s <= same.hi)
            << a << " " << op << " itself = " << s << " outside [" << same.lo << ", " << same.hi
            << "]";
        for (std::int32_t b : bs) {
          const std::int32_t v = pair_value(a, b, op);
          ASSERT_TRUE(both.lo <= v && v <= both.hi)
              << a << " " << op << " " << b << " = " << v << " outside [" << both.lo << ", "
              << both.hi << "] for a in [" << ra.lo << ", " << ra.hi << "], b in [" << rb.lo << ", "
              << rb.hi << "]";
        }
      }
    }
  }
}

// An arc of operands: a range as above, or one that reaches across the
// seam between 2^31 - 1 and -2^31, or one that wraps far round the circle.
Arc gen_arc(Gen& g) {
  switch (gen_int(g, 0, 3)) {
    case 0: {
      const std::int64_t w = gen_int(g, 0, gen_int(g, 0, 1) ? 40 : 1LL << 31);
      const std::int64_t start = hi - gen_int(g, 0, w);
      return Arc{start, start + w};
    }
    case 1: {
      const std::int64_t start = gen_coord(g);
      return Arc{start, start + gen_int(g, 0, (1LL << 32) - 2)};
    }
    default: {
      const Range r = gen_range(g);
      return Arc{r.lo, r.hi};
    }
  }
}

// The points of an arc an operator is tested at, as points_of.
std::vector<std::int32_t> points_on(Gen& g, Arc a) {
  auto at = [&](std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  };
  std::vector<std::int32_t> out;
  if (a.hi - a.lo < 48) {
    for (std::int64_t v = a.lo; v <= a.hi; ++v) out.push_back(at(v));
    return out;
  }
  for (std::int64_t v : {a.lo, a.lo + 1, a.hi - 1, a.hi}) out.push_back(at(v));
  for (std::int32_t v : {lo, lo + 1, hi - 1, hi, -2, -1, 0, 1, 2, 46341})
    if (on_arc(a, v)) out.push_back(v);
  for (int i = 0; i < 40; ++i) out.push_back(at(gen_int(g, a.lo, a.hi)));
  return out;
}

TEST(BoundsTest, EveryOperatorKeepsEveryPairOfOperandsOnItsArc) {
  Gen g(31);
  for (char op : ops) {
    SCOPED_TRACE(::testing::Message() << "operator '" << (op ? op : '0') << "'");
    for (int trial = 0; trial < 3000; ++trial) {
      const Arc ra = gen_arc(g), rb = gen_arc(g);
      const Arc both = bound_pair(ra, rb, op, false);
      const Arc same = bound_pair(ra, ra, op, true);
      ASSERT_TRUE(INT32_MIN <= both.lo && both.lo <= INT32_MAX && both.lo <= both.hi &&
                  both.hi - both.lo < (1LL << 32))
          << "[" << both.lo << ", " << both.hi << "] is no arc";
      const std::vector<std::int32_t> as = points_on(g, ra), bs = points_on(g, rb);
      for (std::int32_t a : as) {
        const std::int32_t s = pair_value(a, a, op);
        ASSERT_TRUE(on_arc(same, s))
            << a << " " << op << " itself = " << s << " off [" << same.lo << ", " << same.hi << "]";
        for (std::int32_t b : bs) {
          const std::int32_t v = pair_value(a, b, op);
          ASSERT_TRUE(on_arc(both, v))
              << a << " " << op << " " << b << " = " << v << " off [" << both.lo << ", " << both.hi
              << "] for a on [" << ra.lo << ", " << ra.hi << "], b on [" << rb.lo << ", " << rb.hi
              << "]";
        }
      }
    }
  }
}

// Blocks of every shape: single points, thin lines, squares, and some that
// end at the edges of the 32-bit range.
Box gen_box(Gen& g) {
  auto side = [&](std::int32_t& a, std::int32_t& b) {
    const std::int64_t w = gen_int(g, 0, gen_int(g, 0, 1) ? 3 : 60);
    const std::int64_t c = gen_int(g, 0, 3) == 0 ? gen_coord(g) : gen_int(g, -700, 700);
    const std::int64_t s = std::clamp<std::int64_t>(c - w / 2, lo, hi);
    a = static_cast<std::int32_t>(s);
    b = static_cast<std::int32_t>(std::min<std::int64_t>(hi, s + w));
  };
  Box b{};
  side(b.x0, b.x1);
  side(b.y0, b.y1);
  return b;
}

TEST(BoundsTest, RandomProgramsOverRandomBlocks) {
  Gen g(1313);
  int decided = 0;
  for (int trial = 0; trial < 6000; ++trial) {
    const std::string text = gen_equation(g);
    Equation e;
    if (compile_equation(text, gen_blur(g), e) != Fault::none) continue;
    SCOPED_TRACE(::testing::Message() << text << " limit " << e.limit << " never " << e.never);
    for (int k = 0; k < 4; ++k) {
      const Box b = gen_box(g);
      ASSERT_EQ(check_box(e, b), "");
      decided += bound_box(e, b) != Verdict::some;
    }
  }
  EXPECT_GT(decided, 1000) << "the bounds decide some blocks";
}

struct RangeCase {
  const char* side;  // compiled as the left side of side=(0)
  Box b;
  std::int64_t want_lo, want_hi;
};

// The exact range expected where no wrap is possible, the whole range
// where one is.
TEST(BoundsTest, HandPickedBlocksAtTheEdges) {
  const RangeCase cases[] = {
      {"(x*x)", {-10, 10, 0, 0}, 0, 100},  // one value squared is never negative
      {"(x*y)", {-10, 10, -10, 10}, -100, 100},
      {"(x*x)", {-46340, 46340, 0, 0}, 0, 2147395600},
      {"(x*x)", {46340, 46341, 0, 0}, lo, hi},  // 46341^2 wraps
      {"(x+1)", {hi - 1, hi, 0, 0}, lo, hi},
      {"(x+1)", {hi - 1, hi - 1, 0, 0}, hi, hi},
      {"(x-1)", {lo, lo + 1, 0, 0}, lo, hi},
      {"(x-y)", {0, 0, lo, lo}, lo, lo},    // 0 - (-2^31) wraps to -2^31 exactly
      {"(x/y)", {lo, lo, -1, -1}, lo, hi},  // -2^31 / -1 wraps
      {"(x/y)", {lo + 1, lo + 1, -1, -1}, hi, hi},
      {"(x/y)", {5, 9, -1, 1}, -9, 9},    // y = 0 gives x itself
      {"(x/y)", {-7, -7, -3, 2}, -7, 7},  // -7/-3 = 2, -7/0 = -7, -7/-1 = 7
      {"(x/y)", {0, 0, 0, 0}, 0, 0},      // 0 / 0 is 0
      {"(x%y)", {lo, lo, -1, -1}, 0, 0},  // -2^31 % -1 is 0
      {"(x%y)", {0, 5, 10, 20}, 0, 5},    // a below every divisor is itself
      {"(x%y)", {-30, 30, 7, 9}, -8, 8},
      {"(x%y)", {7, 7, 0, 0}, 7, 7},
      {"(x%7)", {15, 19, 0, 0}, 1, 5},  // one quotient: the remainders follow x
      {"(x%7)", {-19, -15, 0, 0}, -5, -1},
      {"(x%7)", {13, 15, 0, 0}, 0, 6},
      {"(x%y)", {-9, 9, -1, 1}, -9, 9},
      {"(x^y)", {2, 2, 31, 31}, lo, lo},    // 2^31 wraps to -2^31 exactly
      {"(x^y)", {-2, -2, 31, 31}, lo, lo},  // (-2)^31 is -2^31 exactly
      {"(x^y)", {2, 3, 0, 0}, 2, 3},        // a zero exponent after x drops "^"
      {"(x^y)", {0, 0, 0, 0}, 1, 1},        // 0^0 is 1
      {"(x^y)", {0, 0, -5, 5}, 0, 1},
      {"(x^y)", {-3, 3, -4, -1}, 1, 1},
      {"(x^y)", {-3, 3, 2, 3}, -27, 27},
      {"(x^y)", {-1, -1, hi - 1, hi}, -1, 1},
      {"(x^y)", {-1, 1, 1000000000, 1000000000}, 0, 1},
      {"(x^y)", {2, 2, 32, 32}, lo, hi},
      {"(x^2)", {-5, 4, 0, 0}, 0, 25},
      // Corners within 64 bits whose distance is not: the whole circle.
      {"(x^7)", {-500, 500, 0, 0}, lo, hi},
      {"(x^5)", {-5500, 5500, 0, 0}, lo, hi},
      {"(x^3)", {-1900000, 1900000, 0, 0}, lo, hi},
      {"(x^3)", {-2097151, 2097151, 0, 0}, lo, hi},
      {"(x*(x*x))", {-2097151, 2097151, 0, 0}, lo, hi},
      {"(x*y)", {4, 4, 0, 0}, 4, 4},  // a zero second operand drops "*"
      {"(y*x)", {4, 4, 0, 0}, 0, 0},
      {"(-x)", {-3, 3, 0, 0}, -3, 3},
      {"(^x)", {-1, 1, 0, 0}, -1, 1},  // 0 alone: 0^0
      {"(3x)", {-2, 2, 0, 0}, 0, 3},   // no operator: 0, or 3 at x = 0
      {"(x-x)", {lo, hi, 0, 0}, 0, 0},
      {"(x%x)", {lo, hi, 0, 0}, 0, 0},
      {"(x/x)", {-1, 1, 0, 0}, 0, 1},
      {"(x+x)", {1 << 29, 1 << 30, 0, 0}, lo, hi},
      {"(2147483648)", {0, 0, 0, 0}, lo, lo},  // a literal that wraps is folded
      {"((x*x)+(y*y))", {-10, 10, 20, 30}, 400, 1000},
      {"(((x*x)*x)/(900))", {-300, 300, 0, 0}, -30000, 30000},
  };
  for (const RangeCase& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.side << " over x [" << k.b.x0 << ", " << k.b.x1
                                      << "] y [" << k.b.y0 << ", " << k.b.y1 << "]");
    Equation e;
    ASSERT_EQ(compile_equation(std::string(k.side) + "=(0)", 0.0f, e), Fault::none);
    Range r[max_values];
    bound_values(e.prog, k.b, r);
    EXPECT_EQ(r[e.prog.lval].lo, k.want_lo);
    EXPECT_EQ(r[e.prog.lval].hi, k.want_hi);
    EXPECT_EQ(check_box(e, k.b), "");
  }
}

// Arcs where the values wrap: + - * carried round the circle exactly, the
// other operators on the pieces either side of the seam.
TEST(BoundsTest, HandPickedArcsRoundTheSeam) {
  constexpr std::int64_t circle = 1LL << 32;
  const RangeCase cases[] = {
      {"(x*x)", {46340, 46341, 0, 0}, 2147395600, 2147488281},  // across the seam
      {"(x*x)",
       {300000, 301000, 0, 0},
       300000LL * 300000 % circle - circle,
       301000LL * 301000 % circle},
      {"(x+1)", {hi - 1, hi, 0, 0}, hi, hi + 1LL},
      {"(x-1)", {lo, lo + 1, 0, 0}, hi, hi + 1LL},
      {"(x*y)", {hi, hi, -1, 1}, hi, hi + 2LL},  // -hi, and x itself at y = 0 and 1
      {"(x*3)", {1 << 30, (1 << 30) + 5, 0, 0}, lo + (1LL << 30), lo + (1LL << 30) + 15},
      {"((x+1)/(2))", {hi - 1, hi, 0, 0}, lo / 2, hi / 2},  // pieces hi and lo halved
      {"((x*x)%(7))", {46340, 46341, 0, 0}, -6, 6},
      {"((x*x)/(y))", {46340, 46341, 0, 0}, 2147395600, 2147488281},  // y = 0: itself
      {"((x+1)^(2))", {hi, hi, 0, 0}, 0, 0},                          // (2^31)^2 wraps to 0
      {"((x*x)-(40000))", {310000, 310999, 0, 0}, 1610679488, 2231057489},
      {"(x*x)", {1 << 17, (1 << 17) + 1, 0, 0}, 0, (2LL << 17) + 1},  // 2^34 is 0
  };
  for (const RangeCase& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.side << " over x [" << k.b.x0 << ", " << k.b.x1
                                      << "] y [" << k.b.y0 << ", " << k.b.y1 << "]");
    Equation e;
    ASSERT_EQ(compile_equation(std::string(k.side) + "=(0)", 0.0f, e), Fault::none);
    Arc r[max_values];
    bound_values(e.prog, k.b, r);
    EXPECT_EQ(r[e.prog.lval].lo, k.want_lo);
    EXPECT_EQ(r[e.prog.lval].hi, k.want_hi);
    EXPECT_EQ(check_box(e, k.b), "");
  }
}

// Which programs pass alike a period apart, and with what period.
TEST(BoundsTest, PeriodsOfRemainderPrograms) {
  const struct {
    const char* text;
    std::int32_t period;
  } cases[] = {
      {"(((x*x)+(y*y))%(97))=(0)", 97},
      {"(((x%(16))^2)+((y%(16))^2))=(0)", 16},
      {"((x%(0-16))+(y%(12)))=(5)", 48},  // a common multiple of both divisors
      {"((x%(7))*(y%(7)))=(1)", 7},
      {"(((x*y)-(y^3))%(6))=((x%(4))+(1))", 12},
      {"((x%(5))/((y%(5))+(1)))=(2)", 5},  // any function of remainders
      {"(x%(16))=(y)", 0},                 // y itself is no remainder
      {"((x/(2))%(5))=(0)", 0},            // a quotient is no polynomial
      {"((x+(y%(4)))%(4))=(0)", 0},        // nor a sum with a remainder
      {"((x%(128))+(y%(3)))=(0)", 0},      // the period would be too long
      {"((x%(y))+(1))=(0)", 0},
      {"((x^(0-1))%(3))=(0)", 0},
      {"((x%(1))+(y%(0)))=(0)", 0},
      {"(5)=(3)", 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    Equation e;
    ASSERT_EQ(compile_equation(k.text, 0.0f, e), Fault::none);
    EXPECT_EQ(periodic_of(e.prog).period, k.period);
  }
}

// Random remainders of random polynomials over blocks at least a period
// across, some reaching across 0 or wrapping: where periodic_over says the
// conditions hold, check_box finds points a period apart alike.
TEST(BoundsTest, PeriodicProgramsPassAlikeAPeriodApart) {
  Gen g(97);
  const char* polys[] = {"x",          "y",         "(x*x)",         "(y*y)",
                         "(x*y)",      "(x*(0-3))", "(y-(7))",       "(x+y)",
                         "(x^3)",      "((x*x)*y)", "((x*x)+(y*y))", "((x*65536)+(y*40000))",
                         "(y*(x-(5)))"};
  const std::int32_t divisors[] = {2, 3, 5, 7, 12, 16, 97, -9};
  int held = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    auto rem = [&](std::string& out) {
      out += '(';
      out += polys[gen_int(g, 0, std::size(polys) - 1)];
      out += "%(";
      out += std::to_string(divisors[gen_int(g, 0, std::size(divisors) - 1)]);
      out += "))";
    };
    const char ops2[] = {'+', '-', '*'};
    std::string text = "(";
    rem(text);
    text += ops2[gen_int(g, 0, 2)];
    rem(text);
    text += ")=(";
    text += std::to_string(gen_int(g, -3, 3));
    text += ')';
    Equation e;
    if (compile_equation(text, static_cast<float>(gen_int(g, 0, 2)), e) != Fault::none) continue;
    const Periodic q = periodic_of(e.prog);
    if (q.period == 0) continue;
    SCOPED_TRACE(text);
    const std::int64_t c = gen_int(g, 0, 3) == 0 ? gen_coord(g) : gen_int(g, -3000, 3000);
    const std::int64_t d = gen_int(g, 0, 3) == 0 ? gen_coord(g) : gen_int(g, -3000, 3000);
    const std::int64_t w = q.period + gen_int(g, 0, 2 * q.period);
    const std::int64_t h = q.period + gen_int(g, 0, 2 * q.period);
    const Box b{static_cast<std::int32_t>(std::clamp<std::int64_t>(c, lo, hi - w)),
                static_cast<std::int32_t>(std::clamp<std::int64_t>(c, lo, hi - w) + w),
                static_cast<std::int32_t>(std::clamp<std::int64_t>(d, lo, hi - h)),
                static_cast<std::int32_t>(std::clamp<std::int64_t>(d, lo, hi - h) + h)};
    held += periodic_over(e.prog, q, b);
    ASSERT_EQ(check_box(e, b), "");
  }
  EXPECT_GT(held, 300) << "the conditions hold over many blocks";
}

struct VerdictCase {
  const char* text;
  float blur;
  Box b;
  Verdict want;
};

// A factor of a product whose arc reaches across the seam is not taken as
// periodic over a block, even where the remainder's dividend stays on one
// side: y*y runs from 46340^2 below 2^31 to 46341^2 above it, while
// 2(y*y) + 176097 lies within 1 .. 185363.
TEST(BoundsTest, AFactorAcrossTheSeamIsNoPeriodicBlock) {
  Equation e;
  ASSERT_EQ(compile_equation("((((x*(y*y))+176097)%(7)))=(0)", 0.0f, e), Fault::none);
  const Periodic q = periodic_of(e.prog);
  ASSERT_EQ(q.period, 7);
  EXPECT_FALSE(periodic_over(e.prog, q, Box{2, 2, 46340, 46341}));
  EXPECT_TRUE(periodic_over(e.prog, q, Box{2, 2, 100, 101}));  // far from the seam
  EXPECT_EQ(check_box(e, Box{2, 2, 46340, 46341}), "");
}

TEST(BoundsTest, VerdictsOfStockFigures) {
  const VerdictCase cases[] = {
      {"((x*x)+(y*y))=(40000)", 200, {0, 15, 0, 15}, Verdict::none},
      {"((x*x)+(y*y))=(40000)", 200, {200, 200, -3, 3}, Verdict::all},
      {"((x*x)+(y*y))=(40000)", 200, {190, 210, -5, 5}, Verdict::some},
      {"(y)=(0)", 0, {-320, 319, 1, 10}, Verdict::none},
      {"(y)=(0)", 0, {-320, 319, 0, 0}, Verdict::all},
      {"(x*y)=(5000)", 60, {-100, -1, 1, 100}, Verdict::none},
      {"(x)=(y)", -1, {0, 0, 0, 0}, Verdict::none},  // a negative blur passes no equal sides
      {"(x)=(y)", -1e10f, {lo, hi, lo, hi}, Verdict::none},  // below -2^31: never
      {"(x)=(y)", 3e9f, {lo, hi, lo, hi}, Verdict::all},     // every difference passes
      {"(x)=(y)", 0, {hi, hi, -1, -1}, Verdict::all},        // the difference wraps to -2^31
      {"(x)=(y)", 0, {hi - 1, hi, -1, -1}, Verdict::some},
      {"(x)=(0)", 0, {lo, lo, 0, 0}, Verdict::all},  // |-2^31| wraps to itself
      {"(x)=(0)", -5, {lo, lo, 0, 0}, Verdict::all},
      {"(x)=(0)", 5, {lo, lo + 3, 0, 0}, Verdict::some},
      {"(x)=(0)", 5, {lo + 1, lo + 3, 0, 0}, Verdict::none},
      // Squares that wrap inside the block, whose arcs miss the blur or hold it.
      // -2^31 is on the arc, but the row's values are those of one rising
      // polynomial, which steps over it.
      {"((x*x)+(y*y))=(40000)", 200, {310000, 310999, 0, 0}, Verdict::none},
      {"((x*x)+(y*y))=(40000)", 200, {123456, 124455, 0, 0}, Verdict::none},
      {"((x*x)+(y*y))=(40000)", 200, {250000, 250999, 0, 0}, Verdict::none},
      {"((x*x)+(y*y))=(40000)", 200, {300000, 300999, 0, 0}, Verdict::none},
      {"(x*x)=(0)", 0, {65536, 65536, -3, 3}, Verdict::all},  // 2^32 is 0
      // Powers over a range across 0 whose corners are more than 2^63 apart:
      // y^7 is never 80, yet its overflowed arc once passed the whole block.
      {"(80)=(y^7)", 0, {-1280, 1279, -500, 500}, Verdict::some},
      {"(80)=(y^5)", 0, {-12800, 12799, -5500, 5500}, Verdict::some},
      {"(80)=(y^3)", 0, {0, 0, -1900000, 1900000}, Verdict::some},
  };
  for (const VerdictCase& k : cases) {
    SCOPED_TRACE(::testing::Message()
                 << k.text << " blur " << k.blur << " over x [" << k.b.x0 << ", " << k.b.x1
                 << "] y [" << k.b.y0 << ", " << k.b.y1 << "]");
    Equation e;
    ASSERT_EQ(compile_equation(k.text, k.blur, e), Fault::none);
    EXPECT_EQ(bound_box(e, k.b), k.want);
    EXPECT_EQ(check_box(e, k.b), "");
  }
}

struct FormCase {
  const char* text;
  float blur;
  Box b;
  Verdict arcs_and_form, form;  // bound_box's verdict, and the polynomial's alone
};

// The verdicts of a case's box, by the arcs and the form together and by the
// form alone, and every point of the box checked against them.
void expect_verdicts(const FormCase& k) {
  SCOPED_TRACE(::testing::Message() << k.text << " blur " << k.blur << " over x [" << k.b.x0 << ", "
                                    << k.b.x1 << "] y [" << k.b.y0 << ", " << k.b.y1 << "]");
  Equation e;
  ASSERT_EQ(compile_equation(k.text, k.blur, e), Fault::none);
  EXPECT_EQ(bound_box(e, k.b), k.arcs_and_form);
  EXPECT_EQ(poly_verdict(e, k.b), k.form);
  EXPECT_EQ(check_box(e, k.b, 1u << 16), "");
}

// Boxes the polynomial of left - right decides where the arcs of each side
// cannot, and boxes where its conditions fail and it must not.
TEST(BoundsTest, VerdictsOfTheDifferenceAsOnePolynomial) {
  const FormCase cases[] = {
      // (y-x)^2 passes where y - x is a multiple of 2^16; near y - x = 92682
      // its square steps over 2^33 without reaching it.
      {"((y-x)*(y-x))=(0)", 0, {0, 15, 92600, 92760}, Verdict::none, Verdict::none},
      {"((y-x)*(y-x))=(0)", 0, {-300, -100, 300000, 300015}, Verdict::none, Verdict::none},
      {"((y-x)*(y-x))=(0)",
       0,
       {0, 15, 65500, 65600},
       Verdict::some,
       Verdict::some},  // y - x = 2^16
      // The squares wrap many times over the box; their difference does not.
      {"(((x+1)*(x+1))-(x*x))=(0)", 0, {1000000, 1010000, -5, 5}, Verdict::none, Verdict::none},
      {"(((x+1)*(x+1))-(x*x))=(2000001)",
       0,
       {1000000, 1010000, -5, 5},
       Verdict::some,
       Verdict::some},
      {"(((x+1)*(x+1))-(x*x))=((2*x)+1)", 0, {1, hi, lo, hi}, Verdict::all, Verdict::all},
      // 2*x is 2, not 0, at x = 0 (the operator is dropped): the form does not
      // hold over a box with x = 0, and there the sides differ.
      {"(((x+1)*(x+1))-(x*x))=((2*x)+1)", 0, {-3, hi, 0, 0}, Verdict::some, Verdict::some},
      {"(x*y)=(y*x)", 0, {1, 1000000, 1, 1000000}, Verdict::all, Verdict::all},
      {"(x*y)=(y*x)", 0, {-5, 5, -5, 5}, Verdict::some, Verdict::some},  // x*0 is x, 0*x is 0
      {"(((x*x)*x)-(y*y))=(5)", 0, {3000, 3015, 160000, 170000}, Verdict::none, Verdict::none},
      {"((x^3)-(y^2))=(5)", 0, {3000, 3015, 160000, 170000}, Verdict::none, Verdict::none},
      {"((x*x)-(y*y))=(3600)", 0, {100000, 100015, 99000, 99500}, Verdict::none, Verdict::none},
      // Wider than the circle: nothing is proved.
      {"((x*x)+(y*y))=(40000)", 200, {0, 1000000, 0, 1000000}, Verdict::some, Verdict::some},
      // A remainder is no polynomial, but an atom of the form, bounded by its
      // arc: x*x % 7 - 9 lies in [-15, -3].
      {"((x*x)%(7))=(9)", 0, {0, 15, 0, 1000}, Verdict::none, Verdict::none},
  };
  for (const FormCase& k : cases) expect_verdicts(k);
}

// Programs whose left - right holds atoms (remainders, quotients, powers by
// a variable or past the degrees): the form sees what the arcs of each side
// cannot, variables and atoms that cancel between the sides, and must not
// decide a box where a dropped operator breaks it.
TEST(BoundsTest, VerdictsOfTheDifferenceWithAtoms) {
  const FormCase cases[] = {
      // y cancels, x*0 is x: left - right is -x - x%3, 0 only at x = 0.
      {"(y-(x*0))=((x%3)+y)", 0, {1, 1000000, lo, hi}, Verdict::none, Verdict::none},
      {"(y-(x*0))=((x%3)+y)", 0, {-1000000, -3, lo, hi}, Verdict::none, Verdict::none},
      // -x - 1 is -2^31 at x = 2^31 - 1, whose wrapped |d| passes every limit.
      {"(y-(x*0))=((x%3)+y)", 0, {1, hi, lo, hi}, Verdict::some, Verdict::some},
      {"(y-(x*0))=((x%3)+y)", 0, {-1073741824, 1073741823, lo, hi}, Verdict::some, Verdict::some},
      {"(y-(x*0))=((x%3)+y)", 0, {0, 0, lo, hi}, Verdict::all, Verdict::all},
      // One remainder on both sides is one atom: the difference is 0.
      {"((x%7)+y)=(y+(x%7))", 0, {lo, hi, lo, hi}, Verdict::all, Verdict::all},
      {"((x/3)*(y+1))=((y+1)*(x/3))", 0, {5, 900, 5, 900}, Verdict::all, Verdict::all},
      // x - x/2 - y over a box where x - y is far from x/2.
      {"(x-(x/2))=(y)", 0, {1000, 1100, -50, 50}, Verdict::none, Verdict::none},
      {"(x-(x/2))=(y)", 0, {1000, 1100, 500, 560}, Verdict::some, Verdict::some},
      // The atom's coefficient a polynomial, y on the left and y on the right:
      // they cancel where neither factor is 0; where x%5 is 0, y*0 is y.
      {"((x%5)*y)=(y*(x%5))", 0, {1, 4, 1, 1000}, Verdict::all, Verdict::all},
      {"((x%5)*y)=(y*(x%5))", 0, {0, 100, 1, 1000}, Verdict::some, Verdict::some},
      // (x%5) y - 5y is y (x%5 - 5), never 0, but the form bounds the factors
      // apart: it cannot tell.
      {"(((x%5)*y)-(y*5))=(0)", 0, {0, 100, 1, 1000}, Verdict::some, Verdict::some},
      // A power by a variable is an atom; (2^y) - (2^y) is 0.
      {"((2^y)+x)=(x+(2^y))", 0, {lo, hi, lo, hi}, Verdict::all, Verdict::all},
      // x*y drops its operator at y = 0 (x*0 is x): the form holds only off
      // y = 0, and there the sides differ where x%2 is not 0.
      {"((x*y)+(x%2))=((y*x)+(x%2))", 0, {1, 1000, 1, 1000}, Verdict::all, Verdict::all},
      {"((x*y)+(x%2))=((y*x)+(x%2))", 0, {1, 1000, -3, 3}, Verdict::some, Verdict::some},
      // An atom whose arc is the whole circle says nothing.
      {"((x/y)+1)=(0)", 0, {lo, hi, -1, 1}, Verdict::some, Verdict::some},
  };
  for (const FormCase& k : cases) expect_verdicts(k);
}

// Random sides of terms with atoms, often the same atom on both sides or a
// variable that cancels, over random boxes: every verdict and every value of
// the form and of its atoms' terms holds at every point visited.
TEST(BoundsTest, RandomFormsWithAtomsOverRandomBoxes) {
  Gen g(4242);
  const char* terms[] = {"x",     "y",         "(x%3)",     "(y%7)",     "(x/2)",
                         "(y/5)", "(x^y)",     "((x*y)%5)", "(x^7)",     "(x*0)",
                         "(y*x)", "((x%3)*y)", "(2^y)",     "((x+y)%9)", "(x*(y%4))",
                         "(x-x)", "(y/(x%4))", "(x*x)",     "(0-(x%3))", "((x/2)*(x/2))"};
  const char ops2[] = {'+', '-', '*'};
  int decided = 0, form_decided = 0, forms = 0;
  for (int trial = 0; trial < 6000; ++trial) {
    // One term on each side drawn from those of the other half the time, so
    // that atoms and variables cancel.
    const char* pick[4];
    for (auto& t : pick) t = terms[gen_int(g, 0, std::size(terms) - 1)];
    if (gen_int(g, 0, 1)) pick[3] = pick[gen_int(g, 0, 1)];
    std::string text = "(";
    text += pick[0];
    text += ops2[gen_int(g, 0, 2)];
    text += pick[1];
    text += ")=(";
    text += pick[2];
    text += ops2[gen_int(g, 0, 1)];  // + or -: the atoms stay linear
    text += pick[3];
    text += ')';
    Equation e;
    ASSERT_EQ(compile_equation(text, static_cast<float>(gen_int(g, 0, 2) * gen_int(g, 0, 40)), e),
              Fault::none);
    SCOPED_TRACE(text);
    forms += e.poly.natoms > 0;
    for (int k = 0; k < 3; ++k) {
      Box b = gen_box(g);
      if (gen_int(g, 0, 3) == 0) {  // a wide box, where the sides' arcs are of no use
        const std::int64_t w = gen_int(g, 1, std::int64_t{1} << gen_int(g, 8, 31));
        const std::int64_t x0 = std::clamp<std::int64_t>(gen_coord(g), lo, hi - w);
        b.x0 = static_cast<std::int32_t>(x0);
        b.x1 = static_cast<std::int32_t>(x0 + w);
      }
      ASSERT_EQ(check_box(e, b, 1u << 11), "");
      decided += bound_box(e, b) != Verdict::some;
      form_decided += poly_verdict(e, b) != Verdict::some;
    }
  }
  EXPECT_GT(forms, 3000) << "most of these programs have a form with atoms";
  EXPECT_GT(form_decided, 3000) << "the form with atoms decides many boxes";
  EXPECT_GE(decided, form_decided) << "bound_box decides whatever the form does";
}

// Random polynomials over random boxes, many of them thin enough to be
// solved line by line and many wide enough that the sides wrap: every
// verdict and every value of the form holds at every point visited.
TEST(BoundsTest, RandomPolynomialsOverRandomBoxes) {
  Gen g(2024);
  const char* terms[] = {
      "x",     "y",     "(x*x)",     "(y*y)",     "(x*y)", "(y-x)",     "((y-x)*(y-x))",
      "(x^3)", "(y^2)", "((x+7)*y)", "(x*(0-3))", "(y*x)", "((x*x)*x)", "(y+y)",
      "(x-x)", "(x/1)", "(y%1)",     "(x^0)"};
  const char ops2[] = {'+', '-', '*'};
  int decided = 0, form_decided = 0;
  for (int trial = 0; trial < 4000; ++trial) {
    auto side = [&] {
      std::string out = "(";
      out += terms[gen_int(g, 0, std::size(terms) - 1)];
      out += ops2[gen_int(g, 0, 2)];
      out += terms[gen_int(g, 0, std::size(terms) - 1)];
      out += ')';
      return out;
    };
    std::string text = side();
    text += '=';
    if (gen_int(g, 0, 1)) {
      text += '(';
      text += std::to_string(gen_int(g, -5000, 5000));
      text += ')';
    } else {
      text += side();
    }
    Equation e;
    ASSERT_EQ(compile_equation(text, static_cast<float>(gen_int(g, 0, 300)), e), Fault::none);
    SCOPED_TRACE(text);
    const std::int64_t cx = gen_int(g, 0, 2) == 0 ? gen_coord(g) : gen_int(g, -400000, 400000);
    const std::int64_t cy = gen_int(g, 0, 2) == 0 ? gen_coord(g) : gen_int(g, -400000, 400000);
    const std::int64_t shapes[][2] = {{16, 300}, {300, 16}, {1, 2000}, {200, 200}, {5000, 40}};
    const auto& sh = shapes[gen_int(g, 0, std::size(shapes) - 1)];
    const std::int64_t w = gen_int(g, 1, sh[0]), h = gen_int(g, 1, sh[1]);
    const std::int64_t x0 = std::clamp<std::int64_t>(cx, lo, hi - w);
    const std::int64_t y0 = std::clamp<std::int64_t>(cy, lo, hi - h);
    const Box b{static_cast<std::int32_t>(x0), static_cast<std::int32_t>(x0 + w - 1),
                static_cast<std::int32_t>(y0), static_cast<std::int32_t>(y0 + h - 1)};
    ASSERT_EQ(check_box(e, b, 1u << 12), "");
    decided += bound_box(e, b) != Verdict::some;
    form_decided += poly_verdict(e, b) != Verdict::some;
  }
  EXPECT_GT(form_decided, 800) << "the polynomial decides many boxes";
  EXPECT_GE(decided, form_decided) << "bound_box decides whatever the form does";
}

// The verdict on two ranges of side values against every pair of values in
// them, for limits around the differences and at the ends.
TEST(BoundsTest, BlurVerdictAgainstEveryDifference) {
  Gen g(77);
  const float blurs[] = {-3e9f, -2147483648.0f, -1, 0, 0.5f, 1, 2.9f, 7, 100, 2147483520.0f, 3e9f};
  for (int trial = 0; trial < 3000; ++trial) {
    Equation e;
    const float blur = gen_int(g, 0, 1) ? blurs[gen_int(g, 0, std::size(blurs) - 1)]
                                        : static_cast<float>(gen_int(g, -2, 30));
    ASSERT_EQ(compile_equation("(x)=(y)", blur, e), Fault::none);
    auto small = [&] {
      const std::int64_t c = gen_int(g, 0, 2) == 0 ? gen_coord(g) : gen_int(g, -20, 20);
      const std::int64_t a = std::clamp<std::int64_t>(c, lo, hi);
      return Range{a, std::min<std::int64_t>(hi, a + gen_int(g, 0, 12))};
    };
    const Range l = small(), r = small();
    const Verdict v = blur_verdict(e, l, r);
    for (std::int64_t a = l.lo; a <= l.hi; ++a)
      for (std::int64_t b = r.lo; b <= r.hi; ++b) {
        const bool p = passes(e, static_cast<std::int32_t>(a), static_cast<std::int32_t>(b));
        ASSERT_FALSE((v == Verdict::none && p) || (v == Verdict::all && !p))
            << "l " << a << " r " << b << " blur " << blur << " verdict " << int(v);
      }
  }
}

}  // namespace
}  // namespace eq
