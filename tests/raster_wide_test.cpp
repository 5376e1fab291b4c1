// Wide windows on sheets of a few pixels against the literal walk at sampled
// pixels, lit and unlit (support/wide_check.h): column groups of thousands
// of world columns over runs of a million rows and more, where the sweep by
// roots lights cells; cells with a side of 2^16 points, where the probe
// solves lines; strips a row or a few thin, decided line by line; across the
// axes and the ends of the 32-bit range. And the generator of the fuzz target
// of wide windows reaches every one of those shortcuts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/sanitized.h"
#include "support/wide_check.h"

namespace eq {
namespace {

struct Case {
  const char* name;
  WideCase c;
  bool sweep, probe;  // wide enough for either
  // The reference's tests: more where few cells pass, so that enough lit
  // ones and their neighbours are among the sampled pixels.
  std::uint64_t budget = 20'000'000;
};

// 4096 world columns by 2200 world rows a pixel: the sweep's least.
constexpr std::uint32_t sweep_w = 4096, sweep_h = 2200;

const Case cases[] = {
    {"an ellipse whose columns of x^2 = t hold many roots",
     wide_case({{"((x*x)+(2*(y*y)))=(12345)", 200, 12}}, 2, 480, -4096, 528000, 2 * sweep_w,
               480 * sweep_h),
     true, false},
    {"a product across the end of the range",
     wide_case({{"(x*y)=(65536)", 1000, 11}}, 2, 400, INT32_MAX - 4000, INT32_MIN + 400000,
               2 * 5000, 400 * 2700, 3),
     true, false},
    {"a factor 0 on the axis, where x * 0 is x",
     wide_case({{"((x*y)+(y*y))=(0)", 3, 9}}, 3, 470, -6000, 520000, 3 * sweep_w, 470 * 2240, 2),
     true, false},
    {"a hyperbola with x*y and a blur that wraps",
     wide_case({{"(((x*x)-(3*(x*y)))+(y*y))=(7)", 2147483648.0f, 4}}, 2, 480, -5000, 600000,
               2 * sweep_w, 480 * sweep_h),
     true, false},
    {"the square of a difference, 0 on the diagonal",
     wide_case({{"((y-x)*(y-x))=(0)", 0, 10}}, 8, 8, -262144, 400, 8 * 65536, 800), false, true},
    {"a separable cubic along a strip a row thin",
     wide_case({{"((x^3)-(4*(y^3)))=(7)", 0, 13}}, 16, 2, -4000000, 1, 16 * 500000, 1), false,
     true},
    {"a cubic in a strip three rows thin at the top of the range",
     wide_case({{"(((x*x)*y)-(y^3))=(1000)", 5, 14}}, 32, 3, -9000000, INT32_MAX, 32 * 300000, 3,
               2),
     false, true},
    {"conics with x*y and wide blurs, cells of 1000 x 1000 points solved line by line",
     wide_case({{"(((4*(x*x))-(9*(y*y)))+(1*(x*y)))=(407524)", 169, 4},
                {"(((4*(x*x))-(6*(y*y)))-(1*(x*y)))=(1306807)", 53, 8}},
               4, 400, 296000, 230000, 4 * 1000, 400 * 1000, 3),
     false, false, 200'000'000},
    {"the same alone, whose columns are solved once for every piece of rows",
     wide_case({{"(((6*(x*x))-(2*(y*y)))-(3*(x*y)))=(107641)", 186, 1},
                {"(((6*(x*x))+(3*(y*y)))-(3*(x*y)))=(2108639)", 186, 2}},
               4, 400, -300001, 231000, 4 * 1000, 400 * 1000),
     false, false, 200'000'000},
    {"a remainder of a conic and a line over it",
     wide_case({{"(((x*x)+(y*y))%(24))=(0)", 40, 3}, {"(y)=(x)", 0, 15}}, 6, 5, -300000, 120,
               6 * 100000, 5 * 50, 4),
     false, true},
};

TEST(WideWindows, SampledPixelsAreTheLiteralWalks) {
  std::uint64_t seed = 7;
  for (const Case& k : cases) {
    WideStats st;
    EXPECT_EQ(check_wide(k.c, eqtest::sanitized ? k.budget / 10 : k.budget, seed++, &st), "")
        << k.name;
    EXPECT_EQ(st.sweep, k.sweep) << k.name;
    EXPECT_EQ(st.probe, k.probe) << k.name;
    EXPECT_GE(st.pixels, 3u) << k.name;
  }
}

// The generator's windows are of the points a pixel asked for at most, and
// as many of its cases reach the sweep and the probe as its shapes promise:
// a change in the walk's tuning that left them short of the shortcuts would
// leave the fuzz target checking nothing of them.
TEST(WideWindows, TheGeneratorReachesTheShortcuts) {
  constexpr std::uint64_t per_px = 12'000'000;
  int sweep = 0, probe = 0, wraps = 0, n = 0;
  std::uint64_t state = 1;
  for (; n < 400; ++n) {
    std::uint8_t bytes[96];
    for (std::uint8_t& b : bytes) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      b = static_cast<std::uint8_t>(state >> 56);
    }
    const WideCase c = gen_wide(bytes, sizeof bytes, per_px);
    ASSERT_GE(c.w, 1);
    ASSERT_GE(c.h, 1);
    ASSERT_FALSE(c.figs.empty());
    const std::uint64_t w = static_cast<std::uint32_t>(c.ex) - static_cast<std::uint32_t>(c.sx);
    const std::uint64_t h = static_cast<std::uint32_t>(c.sy) - static_cast<std::uint32_t>(c.ey);
    ASSERT_LE(w + 1, std::uint64_t{INT32_MAX}) << describe(c);
    ASSERT_LE(h + 1, std::uint64_t{INT32_MAX}) << describe(c);
    // At most per_px points a pixel, give or take the ratio's rounding.
    ASSERT_LE((w + 1) / c.w * ((h + 1) / c.h), per_px + per_px / 64) << describe(c);
    wraps += static_cast<std::int32_t>(c.ex) < c.sx || c.ey > c.sy;
    const WideStats st = wide_reach(c);
    sweep += st.sweep;
    probe += st.probe;
  }
  EXPECT_GE(sweep, n / 6);
  EXPECT_GE(probe, n / 6);
  EXPECT_GE(wraps, n / 20);
}

}  // namespace
}  // namespace eq
