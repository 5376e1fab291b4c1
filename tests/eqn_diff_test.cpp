// The differential test: random regular and broken texts at random points,
// every fast path (the compiled side, fn, evaluateeqn, test_point and the
// column test on every kernel) against the literal reference. Fixed seeds;
// about a million comparisons in all.
#include <gtest/gtest.h>

#include <string>

#include "eqn/equation.h"
#include "support/column_bytes.h"
#include "support/gen_eqn.h"
#include "support/ref_eval.h"

namespace eq {
namespace {

// Each test gets its own fixture, so both start from the same seed and neither's random sequence
// depends on the other having run. A test draws a text, requires the compiler and the reference to
// report the same fault, then compares values at random points. The first mismatch ends the test,
// and TearDown still records the count reached.
struct Diff : ::testing::Test {
  Gen g{20261222};
  long compared = 0;
  void TearDown() override { RecordProperty("comparisons", std::to_string(compared)); }
};

TEST_F(Diff, SidesMatchTheReference) {
  for (int t = 0; t < 40000; ++t) {
    const std::string text = gen_side(g);
    SCOPED_TRACE(text);
    Side s;
    const Fault f = compile_side(text, s);
    Fault rf = Fault::none;
    // The point (0, 0) is arbitrary here: this call is made for the fault it leaves in rf, and its
    // value is dropped.
    ref_fn(text.c_str(), 0, 0, &rf);
    ASSERT_EQ(f, rf);
    ++compared;
    if (f != Fault::none) continue;
    for (int k = 0; k < 8; ++k) {
      const std::int32_t x = gen_coord(g), y = gen_coord(g);
      const std::int32_t want = ref_fn(text.c_str(), x, y, &rf);
      ASSERT_EQ(run_side(s, x, y), want) << "at (" << x << ", " << y << ")";
      if (k == 0) {
        ASSERT_EQ(fn(text.c_str(), x, y), want);
      }
      // The first point counts twice because fn, which takes the text instead of the compiled
      // side, is checked there too.
      compared += 1 + (k == 0);
    }
  }
}

TEST_F(Diff, EquationsAndColumnsMatchTheReference) {
  std::uint8_t out[64];
  int usable = 0;
  for (int t = 0; t < 25000; ++t) {
    const std::string text = gen_equation(g);
    const float blur = gen_blur(g);
    SCOPED_TRACE(::testing::Message() << text << " blur " << blur);
    Equation e;
    const Fault f = compile_equation(text, blur, e);
    Fault rf = Fault::none;
    ref_evaluateeqn(text.c_str(), 0, 0, blur, &rf);
    ASSERT_EQ(f, rf);
    ++compared;
    if (f != Fault::none) continue;
    ++usable;
    for (int k = 0; k < 4; ++k) {
      const std::int32_t x = gen_coord(g), y = gen_coord(g);
      const int want = ref_evaluateeqn(text.c_str(), x, y, blur, &rf);
      ASSERT_EQ(test_point(e, x, y) ? 1 : 0, want) << "at (" << x << ", " << y << ")";
      if (k == 0) {
        ASSERT_EQ(evaluateeqn(text.c_str(), x, y, blur), want);
      }
      compared += 1 + (k == 0);
    }
    const std::int32_t x = gen_coord(g);
    std::int32_t ytop = gen_coord(g);
    if (gen_int(g, 0, 3) == 0) {  // rows through small multiples of x: exact quotients
      const auto k = static_cast<std::uint32_t>(gen_int(g, -3, 3));
      // Row i has y = ytop - i, so row 5, when n reaches it, lands on x * k: for x = 7 and k = 2,
      // ytop is 19 and row 5 is y = 14. Unsigned arithmetic lets large x wrap without signed
      // overflow.
      ytop = static_cast<std::int32_t>(static_cast<std::uint32_t>(x) * k + 5u);
    }
    const auto n = static_cast<std::uint32_t>(gen_int(g, 1, 64));
    std::int32_t want[64];
    for (std::uint32_t i = 0; i < n; ++i) {
      // Rows run downwards, and the row after INT32_MIN is INT32_MAX.
      const auto y = static_cast<std::int32_t>(static_cast<std::uint32_t>(ytop) - i);
      want[i] = ref_evaluateeqn(text.c_str(), x, y, blur, &rf);
    }
    for (Kernel kern : usable_kernels()) {
      e.kernel = kern;
      test_column(e, x, ytop, n, out);
      // One word is enough only while n stays within 64, the size of out and want as well.
      std::uint64_t bits[1];
      const bool any = test_column_bits(e, x, ytop, n, bits);
      ASSERT_EQ(any, bits[0] != 0);
      for (std::uint32_t i = 0; i < n; ++i) {
        ASSERT_EQ(out[i], want[i]) << "column x " << x << " ytop " << ytop << " row " << i
                                   << " kernel " << static_cast<int>(kern);
        ASSERT_EQ((bits[0] >> i) & 1, static_cast<std::uint64_t>(want[i]))
            << "bits of column x " << x << " ytop " << ytop << " row " << i << " kernel "
            << static_cast<int>(kern);
      }
      compared += n;
    }
  }
  // Without this floor, a generator giving almost only broken texts would pass while comparing
  // little but faults.
  EXPECT_GT(usable, 5000);
}

}  // namespace
}  // namespace eq
