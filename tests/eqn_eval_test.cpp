// The value of one side: the worked examples and edge cases as tables, each
// checked on the compiled side, on fn and on the literal reference; calc's
// cases in their order; the two syntax errors and how they end the program.
#include <gtest/gtest.h>

#include <string>

#include "console/graphics.h"
#include "eqn/eval.h"
#include "menu/report.h"
#include "platform/script/script.h"
#include "support/ref_eval.h"

namespace eq {
namespace {

constexpr std::int32_t lo = INT32_MIN, hi = INT32_MAX;

struct ValueCase {
  const char* text;
  std::int32_t x, y;
  std::int32_t value;
};

// The compiled side, fn over a script console, and the reference must all
// give the expected value.
void expect_value(const ValueCase& k) {
  SCOPED_TRACE(::testing::Message() << k.text << " at (" << k.x << ", " << k.y << ")");
  Side s;
  ASSERT_EQ(compile_side(k.text, s), Fault::none);
  EXPECT_EQ(run_side(s, k.x, k.y), k.value);
  Fault f = Fault::none;
  EXPECT_EQ(fn(k.text, k.x, k.y, &f), k.value);
  EXPECT_EQ(f, Fault::none);
  EXPECT_EQ(ref_fn(k.text, k.x, k.y, &f), k.value);
  EXPECT_EQ(f, Fault::none);
}

TEST(SideValue, WorkedExamples) {
  const ValueCase cases[] = {
      {"(x)", -6, 99, -6},         {"(12+34)", 5, 5, 46},
      {"((x+1)*(y-2))", 3, 5, 12}, {"((x*x)+(y*y))", 3, 4, 25},
      {"(2*(x^2))", 3, 8, 18},     {"(x/y)", -7, 2, -3},
      {"(x%y)", -7, 2, -1},        {"(x%y)", 7, -2, 1},
      {"(x^y)", 2, 31, lo},        {"(x^y)", 2, 32, 0},
      {"(x^y)", 3, -2, 1},         {"(x^y)", 0, 0, 1},
      {"(2147483648)", 1, 2, lo},  {"(((0-2147483647)-1)/(0-1))", 1, 2, lo},
      {"(-5)", 1, 2, 5},           {"(x*y)", 4, 0, 4},
      {"(x-3+4)", 10, 0, 13},      {"(3x)", 2, 0, 0},
      {"(x+3y)", 1, 2, 3},         {"(x)+(y)", 1, 2, 1},
  };
  for (const ValueCase& k : cases) expect_value(k);
}

TEST(SideValue, EdgeCases) {
  const ValueCase cases[] = {
      {"((((((((((x))))))))))", 17, 0, 17},  // ten nested pairs
      {"((((((((((x))))))))))", lo, 0, lo},
      {"(x", 5, 0, 0},  // pair 0 never closed
      {"((x)", 5, 0, 0},
      {"(x+1))", 5, 0, 6},  // a surplus ")" closes pair 0 again
      {"(1)+(2))", 0, 0, 3},
      {"()", 3, 3, 0},
      {"(x+())", 3, 3, 3},  // the empty pair is a second operand of 0
      {"(0)", 3, 3, 0},
      {"(y)", 3, 0, 0},
      {"(y)", 3, -9, -9},
      {"(2147483647+1)", 0, 0, lo},
      {"(4294967297)", 0, 0, 1},
      {"(((0-2147483647)-1)%(0-1))", 0, 0, 0},
      {"(x/y)", 7, 0, 7},
      {"(x%y)", 7, 0, 7},
      {"(x^y)", -3, 3, -27},
      {"(x^y)", -1, hi, -1},
      {"(1+2*3)", 0, 0, 2},
      {"(x+y+1)", 5, 6, 11},
      {"(3-x+4)", 10, 0, -7},
      {"(y*x)", 4, 0, 0},
      {"(x*y)", 4, 0, 4},
      {"(X+Y)", 3, 4, 7},
      {"(X*y)", lo, -1, lo},
  };
  for (const ValueCase& k : cases) expect_value(k);
}

TEST(SideValue, WhatTheRulesImply) {
  const ValueCase cases[] = {
      {"(-x)", 9, 0, 9},  // a leading operator is dropped after a non-zero operand
      {"(-x)", 0, 0, 0},
      {"(^x)", 5, 0, 5},
      {"(^x)", 0, 0, 1},  // ... but acts on 0 and 0
      {"(x^0)", 5, 0, 5},
      {"(x^0)", 0, 0, 1},
      {"(3x)", 0, 0, 3},
      {"(1.5)", 0, 0, 0},
      {"3+(x)", 8, 0, 8},
      {"(7)(x)", 8, 0, 7},
      {"(x y)", 2, 3, 0},      // two operands, no operator
      {"(x+(y)*3)", 2, 5, 7},  // the nested pair completes the second operand
      {"(x+3(y))", 2, 5, 7},   // and replaces the literal being read
      {"(12(x))", 0, 0, 12},
      {"(x12)", 4, 0, 0},
      {"(x+12a)", 4, 0, 16},
      {"((x)(y)(3))", 4, 9, 0},
      {"(x=y)", 4, 9, 0},
      {"(x-1-)", 4, 0, 3},
      {"(9999999999)", 0, 0, 1410065407},  // 10^10 - 1 modulo 2^32
      {"(x*x)", 65536, 0, 0},
      {"(x*x)", 46341, 0, -2147479015},
      {"(x-y)", lo, 1, hi},
      {"(x+y)", hi, 1, lo},
      {"(x/y)", lo, -1, lo},
      {"(x%y)", lo, -1, 0},
      {"(x%y)", lo, 7, -2},
      {"(x^y)", 3, 1 << 30, 1},  // odd powers mod 2^32 repeat after 2^30
      {"(x^y)", 3, hi, -1431655765},
      {"(x^y)", 2, 2, 4},
  };
  for (const ValueCase& k : cases) expect_value(k);
}

TEST(SideValue, OpenPointsAsChosen) {
  const ValueCase cases[] = {
      {")(x)", 4, 0, 4},                         // a ")" before the first "(" is ignored
      {"))(x+1)", 4, 0, 5}, {"(0/0)", 0, 0, 0},  // a zero divisor gives the dividend
      {"(0%0)", 0, 0, 0},   {"(x/y)", 0, 0, 0},
  };
  for (const ValueCase& k : cases) expect_value(k);
}

TEST(SideValue, OnlyTheFirstTwoHundredCharactersAreRead) {
  // Ten pairs, then blanks up to position 200: an eleventh "(" beyond that is
  // not part of the side.
  std::string t = "((x+1)+(2))(x)(x)(x)(x)(x)(x)(x)";
  t.resize(200, ' ');
  t += "(x)";
  Side s;
  ASSERT_EQ(compile_side(t, s), Fault::none);
  EXPECT_EQ(run_side(s, 4, 0), 7);
  Fault f = Fault::none;
  EXPECT_EQ(ref_fn(t.c_str(), 4, 0, &f), 7);
  EXPECT_EQ(f, Fault::none);
  t[199] = '(';  // the eleventh now stands within the side
  EXPECT_EQ(compile_side(t, s), Fault::too_many_brackets);
}

TEST(Calc, RulesInTheirOrder) {
  struct Case {
    std::int32_t a, b;
    char ch;
    std::int32_t r;
  };
  const Case cases[] = {
      {5, 0, 0, 5},    // b 0 and no operator: a
      {5, 3, 0, 0},    // no operator: 0
      {5, 0, '*', 0},  // calc itself keeps no operand
      {5, 0, '+', 5},    {hi, 1, '+', lo}, {lo, 1, '-', hi}, {65536, 65536, '*', 0},
      {-7, 2, '/', -3},  {7, -2, '/', -3}, {-7, 2, '%', -1}, {7, -2, '%', 1},
      {7, 0, '/', 7},    {7, 0, '%', 7},   {0, 0, '/', 0},   {0, 0, '%', 0},
      {lo, -1, '/', lo}, {lo, -1, '%', 0}, {lo, 1, '/', lo}, {hi, -1, '/', -hi},
      {2, 0, '^', 1},    {2, -1, '^', 1},  {0, 0, '^', 1},   {0, 5, '^', 0},
      {-2, 31, '^', lo}, {-2, 32, '^', 0}, {7, 2, '^', 49},  {-1, hi, '^', -1},
      {5, 3, 'q', 0},    {5, 3, '(', 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.a << " " << (k.ch ? k.ch : '0') << " " << k.b);
    EXPECT_EQ(calc(k.a, k.b, k.ch), k.r);
    EXPECT_EQ(ref_calc(k.a, k.b, k.ch), k.r);
  }
}

TEST(SideFault, FoundWhenCompiling) {
  const std::string eleven_nested = std::string(11, '(') + "x" + std::string(11, ')');
  std::string eleven_side_by_side;
  for (int i = 0; i < 11; ++i) eleven_side_by_side += "(x)";
  struct Case {
    std::string text;
    Fault fault;
  };
  const Case cases[] = {
      {"", Fault::no_brackets},
      {"x", Fault::no_brackets},
      {"x+1", Fault::no_brackets},
      {")", Fault::no_brackets},
      {")x)", Fault::no_brackets},
      {eleven_nested, Fault::too_many_brackets},
      {eleven_side_by_side, Fault::too_many_brackets},
      {"(((((((((((", Fault::too_many_brackets},
      {"((((((((((", Fault::none},
      {"(", Fault::none},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    Side s;
    EXPECT_EQ(compile_side(k.text, s), k.fault);
    Fault f = Fault::none;
    ref_fn(k.text.c_str(), 1, 2, &f);
    EXPECT_EQ(f, k.fault);
  }
}

struct FaultEnd : ::testing::Test {
  ScriptPlatform p;
  Ctx c{p};
  // The fault fn finds in text, which gives 0 for it.
  Fault fault_of(const char* text) {
    Fault f = Fault::none;
    EXPECT_EQ(fn(text, 1, 2, &f), 0) << text;
    return f;
  }
  // Runs fn on text, reports its fault as the menu does and returns the
  // status the program ended with.
  int end_status(const char* text) {
    const Fault f = fault_of(text);
    if (f == Fault::none) {
      ADD_FAILURE() << "fn found no fault in " << text;
      return -1;
    }
    try {
      report_fault(c, f);
    } catch (const ProgramEnd& e) {
      return e.status;
    }
    return -1;  // report_fault does not return
  }
};

TEST_F(FaultEnd, TooManyBracketsPrintsWaitsAndEnds) {
  p.keys("ab");
  EXPECT_EQ(end_status("(x)(x)(x)(x)(x)(x)(x)(x)(x)(x)(x)"), 0);
  EXPECT_EQ(p.out, "\nSorry It is very Complex (Too Many Brackets...);)");
  EXPECT_EQ(p.queue.size(), 1u);  // one key taken
}

TEST_F(FaultEnd, NoBracketsPrintsWaitsAndEnds) {
  p.keys("ab");
  EXPECT_EQ(end_status("x+1"), 0);
  EXPECT_EQ(p.out, "\nSYNTAX ERROR : No Brackets Found...\nPress any key to END");
  EXPECT_EQ(p.queue.size(), 1u);
}

TEST_F(FaultEnd, MessageComesBeforeTheWait) {
  EXPECT_THROW(report_fault(c, fault_of("")), EndOfInput);  // no key to wait for
  EXPECT_EQ(p.out, "\nSYNTAX ERROR : No Brackets Found...\nPress any key to END");
}

TEST_F(FaultEnd, OnlyNoBracketsLeavesGraphics) {
  ASSERT_TRUE(initgraph(c));
  p.keys("k");
  end_status("((((((((((((x))))))))))))");
  EXPECT_TRUE(c.screen.on);
  EXPECT_TRUE(p.graphics_open);
  p.keys("k");
  end_status("no brackets");
  EXPECT_FALSE(c.screen.on);
  EXPECT_FALSE(p.graphics_open);
}

}  // namespace
}  // namespace eq
