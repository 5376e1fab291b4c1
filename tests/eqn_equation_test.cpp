// The equation test: the split at the first "=", the exact comparison with
// the blur, the order of the two sides' faults, and the column test against
// the point test on every kernel, across the wrap of y and block edges.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "eqn/equation.h"
#include "eqn/wrap.h"
#include "menu/report.h"
#include "platform/script/script.h"
#include "support/column_bytes.h"
#include "support/gen_eqn.h"
#include "support/ref_eval.h"

namespace eq {
namespace {

constexpr std::int32_t lo = INT32_MIN, hi = INT32_MAX;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float below_min = -2147483904.0f;  // the float just below -2^31

struct PointCase {
  const char* text;
  std::int32_t x, y;
  float blur;
  int holds;
};

// test_point, evaluateeqn over a script console and the reference agree.
void expect_point(const PointCase& k) {
  SCOPED_TRACE(::testing::Message()
               << k.text << " at (" << k.x << ", " << k.y << ") blur " << k.blur);
  Equation e;
  ASSERT_EQ(compile_equation(k.text, k.blur, e), Fault::none);
  EXPECT_EQ(test_point(e, k.x, k.y) ? 1 : 0, k.holds);
  std::uint8_t col = 9;
  test_column(e, k.x, k.y, 1, &col);
  EXPECT_EQ(col, k.holds);
  Fault f = Fault::none;
  EXPECT_EQ(evaluateeqn(k.text, k.x, k.y, k.blur, &f), k.holds);
  EXPECT_EQ(f, Fault::none);
  EXPECT_EQ(ref_evaluateeqn(k.text, k.x, k.y, k.blur, &f), k.holds);
  EXPECT_EQ(f, Fault::none);
}

TEST(EquationTest, EdgeCases) {
  const PointCase cases[] = {
      {"(x)=(y)", 3, 3, 0.0f, 1},
      {"(x)=(y)", 3, 4, 0.0f, 0},
      {"(x)=(y)", 3, 4, 1.0f, 1},
      {"(x)=(y)", 3, 4, 0.99f, 0},
      {"(y)=(0)", -320, 0, 0.0f, 1},
      {"(y)=(0)", 319, 0, 0.0f, 1},
      {"(y)=(0)", 0, 1, 0.0f, 0},
      {"(y)=(0)", 0, -1, 0.0f, 0},
      {"(y)=(0)", 0, lo, 0.0f, 1},  // |y - 0| wraps to -2^31, not greater than 0
      {"(7)=(4)", 0, 0, 3.0f, 1},   // a difference of exactly the blur
      {"(7)=(4)", 0, 0, 2.9f, 0},
      {"(6)=(4)", 0, 0, 2.9f, 1},
      {"(4)=(7)", 0, 0, 3.0f, 1},
      {"(16777217)=(0)", 0, 0, 16777216.0f, 0},  // compared without rounding
      {"(x)=(y)=(1)", 5, 5, 0.0f, 1},            // the right side is (y)=(1), worth y
      {"(x)=(y)=(1)", 1, 5, 0.0f, 0},
      {"(x=y)=(0)", 1, 5, 0.0f, 1},  // split at the first "="
  };
  for (const PointCase& k : cases) expect_point(k);
}

TEST(EquationTest, BlurComparisonIsExact) {
  const PointCase cases[] = {
      // Sides 2147483647 and -1: the difference wraps to -2^31.
      {"(2147483647)=(0-1)", 0, 0, -2147483648.0f, 1},
      {"(2147483647)=(0-1)", 0, 0, below_min, 0},
      {"(2147483647)=(0-1)", 0, 0, 0.0f, 1},
      {"(2147483647)=(0-1)", 0, 0, -inf, 0},
      {"(2147483647)=(0-1)", 0, 0, nan, 1},
      {"(5)=(3)", 0, 0, nan, 1},  // NaN: never strictly less
      {"(5)=(3)", 0, 0, inf, 1},
      {"(5)=(3)", 0, 0, -inf, 0},
      {"(5)=(3)", 0, 0, -0.5f, 0},
      {"(5)=(3)", 0, 0, 0.5f, 0},
      {"(5)=(3)", 0, 0, 2.0f, 1},
      {"(5)=(3)", 0, 0, 1.9999999f, 0},
      {"(5)=(3)", 0, 0, 2147483648.0f, 1},
      {"(5)=(3)", 0, 0, -2147483648.0f, 0},
      {"(x)=(x)", 7, 7, -0.0f, 1},
      {"(x)=(x)", 7, 7, -1.0f, 0},
      {"(x)=(x)", 7, 7, -1e-30f, 0},
      {"(2147483647)=(0)", 0, 0, 2147483520.0f, 0},  // the float just below 2^31
      {"(2147483647)=(0)", 0, 0, 2147483648.0f, 1},
      {"(2147483520)=(0)", 0, 0, 2147483520.0f, 1},
      {"(2147483521)=(0)", 0, 0, 2147483520.0f, 0},
      {"(x)=(y)", hi, lo, 0.0f, 0},  // difference -1, then 1
      {"(x)=(y)", hi, lo, 1.0f, 1},
  };
  for (const PointCase& k : cases) expect_point(k);
}

TEST(EquationTest, FaultsLeftSideFirst) {
  const std::string eleven = "(x)(x)(x)(x)(x)(x)(x)(x)(x)(x)(x)";
  struct Case {
    std::string text;
    Fault fault;
  };
  const Case cases[] = {
      {"(x)", Fault::no_brackets},  // no "=": the right side is empty
      {"=(x)", Fault::no_brackets},       {"(x)=", Fault::no_brackets},
      {"", Fault::no_brackets},           {eleven + "=", Fault::too_many_brackets},
      {"=" + eleven, Fault::no_brackets}, {"(x)=" + eleven, Fault::too_many_brackets},
      {eleven, Fault::too_many_brackets}, {"(x)=(y)", Fault::none},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    Equation e;
    EXPECT_EQ(compile_equation(k.text, 0.0f, e), k.fault);
    Fault f = Fault::none;
    ref_evaluateeqn(k.text.c_str(), 0, 0, 0.0f, &f);
    EXPECT_EQ(f, k.fault);
  }
}

// The programs with the most values (ten pairs a side, each with as many
// literal operands as ten nested pairs hold) compile and give the
// reference's answers, in the point test and the column test.
TEST(EquationTest, LargestProgramsCompile) {
  const std::string literals = "(1+(2+(3+(4+(5+(6+(7+(8+(9+(10+11))))))))))";
  const std::string mixed = "(x*(2+(y-(4+(5*(x+(7-(8%(9+(y+11))))))))))";
  const std::string siblings = "(1+2(3*4)(5-6)(7/8)(9%10)(11^12)(13+14)(15+16)(17+18)(19+20))";
  const std::string texts[] = {literals + "=" + literals, mixed + "=" + literals,
                               literals + "=" + mixed, siblings + "=" + mixed};
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    Equation e;
    ASSERT_EQ(compile_equation(t, 3.0f, e), Fault::none);
    EXPECT_LE(e.prog.count, max_values);
    std::uint8_t col[64];
    for (const std::int32_t x : {-7, 0, 3, 66}) {
      test_column(e, x, 40, 64, col);
      for (std::int32_t i = 0; i < 64; ++i) {
        Fault f = Fault::none;
        const int want = ref_evaluateeqn(t.c_str(), x, 40 - i, 3.0f, &f);
        ASSERT_EQ(f, Fault::none);
        ASSERT_EQ(test_point(e, x, 40 - i) ? 1 : 0, want) << "at " << x << "," << 40 - i;
        ASSERT_EQ(col[i], want) << "column at " << x << "," << 40 - i;
      }
    }
  }
}

TEST(EquationTest, FaultEndsTheProgram) {
  ScriptPlatform p;
  Ctx c{p};
  p.keys("k");
  Fault f = Fault::none;
  EXPECT_EQ(evaluateeqn("(x)=", 0, 0, 0.0f, &f), 0);
  EXPECT_EQ(f, Fault::no_brackets);
  try {
    report_fault(c, f);
  } catch (const ProgramEnd& e) {
    EXPECT_EQ(e.status, 0);
  }
  EXPECT_EQ(p.out, "\nSYNTAX ERROR : No Brackets Found...\nPress any key to END");
}

TEST(EquationTest, LongTextsAreSplitWithoutCuts) {
  // A left side of 120 characters, more than half the field.
  std::string lhs = "(x" + std::string(115, ' ') + "+1)";
  std::string rhs = "(" + std::string(72, ' ') + "5)";
  std::string t = lhs + "=" + rhs;
  ASSERT_LE(t.size(), 200u);
  const PointCase k{t.c_str(), 4, 0, 0.0f, 1};
  expect_point(k);
  // The 201st byte of a field without a NUL is not part of the text.
  std::string field = "(x)=(5" + std::string(194, ' ') + "(";
  ASSERT_EQ(field.size(), 201u);
  Equation e;
  ASSERT_EQ(compile_equation(field, 0.0f, e), Fault::none);
  EXPECT_FALSE(test_point(e, 5, 0));  // pair 0 of the right side is not closed
  EXPECT_TRUE(test_point(e, 0, 0));
  field[200] = ')';
  ASSERT_EQ(compile_equation(field, 0.0f, e), Fault::none);
  EXPECT_TRUE(test_point(e, 0, 0));
}

// The column test, in bytes and in bits, against the point test, row by row;
// neither writes past the column, the bits past it in its last word are 0,
// and the bit test says whether any row passes.
void expect_column(const Equation& e, std::int32_t x, std::int32_t ytop, std::uint32_t n) {
  std::vector<std::uint8_t> out(n + 8, 7);
  test_column(e, x, ytop, n, out.data());
  const std::uint32_t words = (n + 63) / 64;
  std::vector<std::uint64_t> bits(words + 2, 0xA5A5A5A5A5A5A5A5u);
  const bool any = test_column_bits(e, x, ytop, n, bits.data());
  bool want_any = false;
  for (std::uint32_t i = 0; i < n; ++i) {
    const auto y = static_cast<std::int32_t>(static_cast<std::uint32_t>(ytop) - i);
    const std::uint32_t want = test_point(e, x, y) ? 1 : 0;
    want_any |= want == 1;
    ASSERT_EQ(out[i], want) << "x " << x << " y " << y;
    ASSERT_EQ((bits[i / 64] >> (i % 64)) & 1, want) << "bit of x " << x << " y " << y;
  }
  ASSERT_EQ(any, want_any) << "x " << x << " ytop " << ytop << " n " << n;
  for (std::uint32_t i = n; i < n + 8; ++i) ASSERT_EQ(out[i], 7) << "written past the column";
  if (n % 64) {
    ASSERT_EQ(bits[words - 1] >> (n % 64), 0u) << "bits past the column";
  }
  for (std::uint32_t w = words; w < words + 2; ++w)
    ASSERT_EQ(bits[w], 0xA5A5A5A5A5A5A5A5u) << "word written past the column";
}

// Explicit figures: where one side is y moved by values free of y and the
// other side is free of y, explicit_centre(x) gives the rows that pass
// without a test. Checked against the point test next to the centre, at
// the far side of the circle (where the difference is -2^31, which passes
// every blur) and anywhere, for blurs that pass nothing, one row, several
// and every row; and near misses, which must not be taken as explicit.
TEST(ExplicitFigures, TheCentreGivesExactlyThePassingRows) {
  const struct {
    const char* text;
    int sign;
  } cases[] = {
      {"(y)=(0)", 1},
      {"(0)=(y)", -1},
      {"(y)=((x*2)+(10))", 1},
      {"(y)=(((x*x)*x)/(900))", 1},
      {"((x*x)-(y))=(7)", -1},
      {"((y+(x*3))-(5))=(x%(7))", 1},
      {"((y*(0-1))+(x))=(3)", -1},
      {"((y/(0-1))-(x))=(x^3)", -1},
      {"((y*0)+(x))=(1)", 1},  // y * 0 drops the operator: it is y
      {"((y/(1))%(0))=(x/(0))", 1},
      {"((y^1)-(x))=(x)", 1},
      {"(x)=((5)-((y)-(x)))", 1},
      {"(y*y)=(4)", 0},
      {"(y)=(y)", 0},
      {"(x*y)=(5)", 0},
      {"(y^0)=(1)", 0},  // 0 ^ 0 is 1: not y
      {"(y%(3))=(1)", 0},
      {"(y*2)=(x)", 0},
      {"(y*x)=(x)", 0},
      {"((y)+(y))=(x)", 0},
  };
  const float blurs[] = {0, 3, 200, 0.5f, -1, below_min, 3e9f, nan, 2147483520.0f};
  Gen g{20261225};
  for (const auto& k : cases) {
    for (const float blur : blurs) {
      SCOPED_TRACE(::testing::Message() << k.text << " blur " << blur);
      Equation e;
      ASSERT_EQ(compile_equation(k.text, blur, e), Fault::none);
      ASSERT_EQ(e.prog.ysign, k.sign);
      if (k.sign == 0) continue;
      for (int t = 0; t < 200; ++t) {
        const std::int32_t x =
            t < 100 ? static_cast<std::int32_t>(gen_int(g, -3000, 3000)) : gen_coord(g);
        const std::int32_t c = explicit_centre(e, x);
        std::vector<std::int32_t> ys{gen_coord(g), wrap_add(c, lo), wrap_add(c, lo + 1),
                                     wrap_sub(c, lo + 1)};
        for (std::int32_t d = -205; d <= 205; d += t % 2 == 0 ? 1 : 41)
          ys.push_back(wrap_add(c, d));
        for (const std::int32_t y : ys)
          ASSERT_EQ(test_point(e, x, y), passes(e, y, c)) << "at (" << x << ", " << y << ")";
      }
    }
  }
}

TEST(ColumnTest, MatchesPointTestOnEveryKernel) {
  const char* texts[] = {
      "((x*x)+(y*y))=(40000)",
      "(y)=((x*2)+(10))",
      "(x*y)=(5000)",
      "(((x*x)+(y*y))%(97))=(0)",
      "((x*x)-(y*y))=(3600)",
      "(y)=(((x*x)*x)/(900))",
      "(((x%(16))^2)+((y%(16))^2))=(0)",
      "((x^2)+((y^2)*2))=(20000)",
      "(x^y)=(1)",
      "(y^x)=(y)",
      "(x/y)=(y%x)",
      "(y/x)=(x%y)",
      "(y3)=(y)",
      "(-y)=(y)",
      "(x)=(y)",
      "(y)=(x)",
      "(5)=(x)",
      "(y)=(0)",
      "()=(y)",
      "(y^0)=(1)",
      "(y^(0-1))=(1)",
      "((y*y)^y)=(0)",
      "(y/(0-1))=(x)",
      "(y%(0-1))=(0)",
      "(y/(0))=(y)",
  };
  const float blurs[] = {0.0f, 60.0f, nan, -inf, -2147483648.0f, 2147483520.0f};
  const std::int32_t xs[] = {-320, -1, 0, 1, 7, 319, lo, hi};
  struct Span {
    std::int32_t ytop;
    std::uint32_t n;
  };
  // Rows that end a block, a word or half a word anywhere, and y that wraps.
  const Span spans[] = {{240, 480},  {lo + 5, 13}, {hi, 1},       {3, 0},
                        {100, 1000}, {0, 257},     {lo + 20, 65}, {hi, 511}};
  for (const Kernel kern : usable_kernels()) {
    for (const char* t : texts) {
      for (float b : blurs) {
        SCOPED_TRACE(::testing::Message()
                     << t << " blur " << b << " kernel " << static_cast<int>(kern));
        Equation e;
        ASSERT_EQ(compile_equation(t, b, e), Fault::none);
        e.kernel = kern;
        for (std::int32_t x : xs)
          for (const Span& s : spans) expect_column(e, x, s.ytop, s.n);
      }
    }
  }
}

TEST(ColumnTest, ExactQuotientsOfLargeDivisors) {
  // A divisor that is one value for the whole column, dividing the row's y
  // exactly: a multiply by its reciprocal may fall just short of the quotient.
  const char* texts[] = {"(y/x)=(0)", "(y%x)=(0)", "(y/x)=(1)", "(y/x)=(0-1)", "(y/x)=(0-2)"};
  const std::int32_t xs[] = {-2126614684, -581993106, 846967536, 1891031859, 1778577348, 3, -7};
  for (const Kernel kern : usable_kernels()) {
    for (const char* t : texts) {
      Equation e;
      ASSERT_EQ(compile_equation(t, 0.0f, e), Fault::none);
      e.kernel = kern;
      for (std::int32_t x : xs) {
        SCOPED_TRACE(::testing::Message() << t << " x " << x);
        for (std::int64_t k = -2; k <= 2; ++k) {
          const std::int64_t y = k * x;
          if (y < lo || y > hi) continue;
          expect_column(e, x, static_cast<std::int32_t>(y + 2), 5);
        }
      }
    }
  }
}

// A value as a side: a literal, or a subtraction from 0 for a negative one.
std::string side_of(std::int32_t v) {
  // Built by appending: GCC 12 warns falsely on "(" + std::string.
  std::string s = v >= 0 ? "(" : "(0-";
  s += std::to_string(v >= 0 ? static_cast<std::int64_t>(v) : -static_cast<std::int64_t>(v));
  s += ')';
  return s;
}

TEST(ColumnTest, DivisionByAColumnValueIsExact) {
  // The quotient and remainder by x, which is one value for the column, must
  // be exact for every dividend: each case asks for the reference's own
  // quotient (remainder) at the column's first row and compares the rows.
  std::mt19937 rng(7);
  std::vector<std::int32_t> divisors = {2,  3,      7,  16, 97,  641, 900,        1 << 30, lo,
                                        hi, lo + 1, -2, -3, -16, -97, -(1 << 30), 6700417};
  for (int i = 0; i < 300; ++i) divisors.push_back(static_cast<std::int32_t>(rng()));
  for (int i = 0; i < 100; ++i) divisors.push_back(static_cast<std::int32_t>(rng() % 2001) - 1000);
  for (const Kernel kern : usable_kernels()) {
    for (std::int32_t d : divisors) {
      const std::int32_t tops[] = {
          lo + 3,
          hi,
          0,
          1,
          -1,
          static_cast<std::int32_t>(rng()),
          static_cast<std::int32_t>(static_cast<std::uint32_t>(d) * (rng() % 9) + 2u)};
      for (std::int32_t top : tops) {
        for (char op : {'/', '%'}) {
          std::string text = "(y";
          text += op;
          text += "x)=";
          text += side_of(ref_calc(top, d, op));
          SCOPED_TRACE(::testing::Message()
                       << text << " x " << d << " kernel " << static_cast<int>(kern));
          Equation e;
          ASSERT_EQ(compile_equation(text, 0.0f, e), Fault::none);
          e.kernel = kern;
          std::uint8_t first = 0;
          test_column(e, d, top, 1, &first);
          ASSERT_EQ(first, 1);
          expect_column(e, d, top, 40);
        }
      }
    }
  }
}

TEST(ColumnTest, OneEquationFromManyThreads) {
  Equation e;
  ASSERT_EQ(compile_equation("((x*x)+(y*y))=(40000)", 200.0f, e), Fault::none);
  std::vector<std::uint8_t> want(480 * 640);
  for (std::int32_t c = 0; c < 640; ++c) test_column(e, c - 320, 240, 480, &want[c * 480u]);
  std::vector<std::vector<std::uint8_t>> got(4, std::vector<std::uint8_t>(want.size()));
  std::vector<std::thread> threads;
  for (auto& g : got) {
    threads.emplace_back([&e, &g] {
      for (int pass = 0; pass < 3; ++pass)
        for (std::int32_t c = 0; c < 640; ++c) test_column(e, c - 320, 240, 480, &g[c * 480u]);
    });
  }
  for (auto& t : threads) t.join();
  for (const auto& g : got) EXPECT_EQ(g, want);
}

}  // namespace
}  // namespace eq

#if defined(__x86_64__) || defined(__i386__)
// The kernel the program picks is the best one this processor runs, as the
// compiler's own test of its features tells it: AVX-512 needs all four of
// the extensions its kernel is built for.
TEST(EquationTest, TheKernelIsTheBestThisProcessorRuns) {
  const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                      __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
  const eq::Kernel want = avx512                           ? eq::Kernel::avx512
                          : __builtin_cpu_supports("avx2") ? eq::Kernel::avx2
                                                           : eq::Kernel::portable;
  EXPECT_EQ(eq::best_kernel(), want);
  ASSERT_FALSE(eq::usable_kernels().empty());
  EXPECT_EQ(eq::usable_kernels().back(), want);
}
#endif
