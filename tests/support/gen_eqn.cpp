// The text generator: a random regular expression tree printed with a pair
// around every operation, then a few random damages of the kinds users make.
#include "support/gen_eqn.h"

#include <bit>
#include <cmath>
#include <limits>

namespace eq {

namespace {

// Draws test texts and values from the one random engine in Gen, so the same seed and the same
// order of calls repeat the same results. A side is usually a bracketed tree that pair and operand
// grow by calling each other, under a depth limit and a shared allowance of pairs. One side in
// three then goes through damage, which edits the finished text without regard to its structure.
// Coordinates and blurs mix set edge values with broad random ranges.
constexpr const char* ops = "+-*/%^";

std::string literal(Gen& g) {
  switch (gen_int(g, 0, 9)) {
    case 0:
      return "0";
    case 1:
      return "2147483647";
    case 2:
      return "2147483648";
    case 3:
      return "4294967297";  // 2^32 + 1
    case 4: {               // long enough to wrap several times
      std::string s;
      for (std::int64_t i = gen_int(g, 11, 30); i > 0; --i)
        s += static_cast<char>('0' + gen_int(g, 0, 9));
      return s;
    }
    // Half the draws land here; the inner draw chooses between one digit and a number up to
    // 100000, so small constants stay common.
    default:
      return std::to_string(gen_int(g, 0, gen_int(g, 0, 1) ? 9 : 100000));
  }
}

// budget is passed by reference through the whole tree, so pairs made in a left operand leave
// fewer for the right one.
std::string operand(Gen& g, int depth, int& budget);

// One pair: "(" operand operator operand ")", with parts left out now and then.
std::string pair(Gen& g, int depth, int& budget) {
  --budget;
  std::string s = "(";
  const std::int64_t shape = gen_int(g, 0, 9);
  if (shape == 0) return s + ")";                              // empty
  if (shape == 1) return s + operand(g, depth, budget) + ")";  // one operand
  if (shape == 2) s += ops[gen_int(g, 0, 5)];                  // leading operator
  s += operand(g, depth, budget);
  if (shape != 3) s += ops[gen_int(g, 0, 5)];  // 3: two operands, no operator
  s += operand(g, depth, budget);
  if (shape == 4) {  // a third operand and operator, beyond what a pair takes
    s += ops[gen_int(g, 0, 5)];
    s += operand(g, depth, budget);
  }
  return s + ")";
}

std::string operand(Gen& g, int depth, int& budget) {
  const std::int64_t k = gen_int(g, 0, 9);
  // With no depth or budget left, k from 0 to 3 falls through to the next line: variables go from
  // 2 draws in 10 to 6 in 10, and the recursion ends.
  if (k < 4 && depth < 11 && budget > 0) return pair(g, depth + 1, budget);
  if (k < 6) return std::string(1, "xXyY"[gen_int(g, 0, 3)]);
  return literal(g);
}

void damage(Gen& g, std::string& s) {
  constexpr const char junk[] = "()()()xyXY0123456789+-*/%^ .=a\x80\xff";
  const std::int64_t times = gen_int(g, 0, 3);
  for (std::int64_t t = 0; t < times; ++t) {
    // at may equal s.size(): an insertion there appends, and the erase is skipped.
    const auto at = static_cast<std::size_t>(gen_int(g, 0, static_cast<std::int64_t>(s.size())));
    switch (gen_int(g, 0, 5)) {
      case 0:
        // sizeof junk counts the closing NUL, so the last index drawn is sizeof junk - 2.
        s.insert(at, 1, junk[gen_int(g, 0, sizeof junk - 2)]);
        break;
      case 1:
        if (at < s.size()) s.erase(at, 1);
        break;
      case 2:
        s += ')';
        break;  // a surplus ")" moves the end of pair 0
      case 3:
        s.insert(0, 1, '(');
        break;
      case 4:
        s.insert(at, "(x)");
        break;
      default:
        s.insert(at, literal(g));
        break;
    }
  }
}

}  // namespace

// lo must not exceed hi. The distribution is made afresh on each call, so g.rng is the only state
// carried between draws.
std::int64_t gen_int(Gen& g, std::int64_t lo, std::int64_t hi) {
  return std::uniform_int_distribution<std::int64_t>(lo, hi)(g.rng);
}

std::string gen_side(Gen& g) {
  // With a budget of 0 the outermost pair is still printed, since only operand checks it.
  int budget = static_cast<int>(gen_int(g, 0, 12));
  std::string s;
  switch (gen_int(g, 0, 19)) {
    case 0:
      s = "";
      break;
    case 1:
      s = "x+1";
      break;
    case 2: {  // straight nesting, ten or eleven deep
      const int deep = static_cast<int>(gen_int(g, 9, 11));
      s = std::string(static_cast<std::size_t>(deep), '(') + "x" +
          std::string(static_cast<std::size_t>(deep), ')');
      break;
    }
    case 3:  // pairs side by side, up to eleven
      // Starting at depth 10 leaves room for one more level of pairs inside each of these.
      for (std::int64_t i = gen_int(g, 1, 11); i > 0; --i) s += pair(g, 10, budget);
      break;
    default:
      s = pair(g, 0, budget);
      break;
  }
  if (gen_int(g, 0, 2) == 0) damage(g, s);
  return s;
}

std::string gen_equation(Gen& g) {
  // One text in 20 gets no "=" here and one in 20 gets a second; damage can add more, as junk
  // contains one.
  const std::int64_t k = gen_int(g, 0, 19);
  if (k == 0) return gen_side(g);  // no "="
  std::string s = gen_side(g);
  s += '=';
  s += gen_side(g);
  if (k == 1) {
    s += '=';
    s += gen_side(g);
  }
  return s;
}

std::int32_t gen_coord(Gen& g) {
  switch (gen_int(g, 0, 9)) {
    case 0:
      return static_cast<std::int32_t>(gen_int(g, -1, 1));
    case 1:
      return static_cast<std::int32_t>(gen_int(g, INT32_MIN, INT32_MIN + 2));
    case 2:
      return static_cast<std::int32_t>(gen_int(g, INT32_MAX - 2, INT32_MAX));
    case 3:
      return static_cast<std::int32_t>(gen_int(g, INT32_MIN, INT32_MAX));
    case 4:
      // 46340 squared is 2147395600, still below 2^31; 46341 squared is 2147488281, just above it.
      return static_cast<std::int32_t>(gen_int(g, -46341, 46341));  // squares near 2^31
    default:
      return static_cast<std::int32_t>(gen_int(g, -400, 400));
  }
}

float gen_blur(Gen& g) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  constexpr float turns[] = {0.0f,
                             -0.0f,
                             0.5f,
                             0.99f,
                             1.0f,
                             2.9f,
                             3.0f,
                             -1.0f,
                             -0.5f,
                             16777216.0f,
                             2147483520.0f,   // the float just below 2^31
                             2147483648.0f,   // 2^31
                             -2147483648.0f,  // -2^31
                             -2147483904.0f,  // the float just below -2^31
                             std::numeric_limits<float>::quiet_NaN(),
                             inf,
                             -inf,
                             100.0f,
                             200.0f};
  switch (gen_int(g, 0, 3)) {
    case 0:
      return turns[gen_int(g, 0, sizeof turns / sizeof turns[0] - 1)];
    case 1:
      // Any 32-bit pattern, so subnormals, infinities and NaNs can come up as well.
      return std::bit_cast<float>(static_cast<std::uint32_t>(gen_int(g, 0, UINT32_MAX)));
    default:
      return static_cast<float>(gen_int(g, -100000, 100000)) / 8.0f;
  }
}

}  // namespace eq
