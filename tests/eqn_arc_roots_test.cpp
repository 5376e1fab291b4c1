// The roots of a line or a quadratic for every target of an arc at once,
// against a search of every value of a range: coefficients of every power
// of 2 (odd and even squares, linear terms of fewer or more powers of 2
// than the square's, constants), arcs of one target to hundreds, ranges
// across the end of the circle; and classes that are disjoint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>

#include "eqn/arc_roots.h"

namespace eq {
namespace {

struct Arc {
  std::uint32_t lo;
  std::uint64_t len;
};

// Every x of [x0, x0 + n) with p(x) - lo below len, by evaluation.
std::set<std::uint32_t> searched(const ModPoly& p, Arc a, std::uint32_t x0, std::uint32_t n) {
  std::set<std::uint32_t> out;
  for (std::uint32_t i = 0; i < n; ++i)
    if (eval_mod(p, x0 + i) - a.lo < a.len) out.insert(x0 + i);
  return out;
}

// The members in [x0, x0 + n) of the classes arc_roots gives, each once.
std::set<std::uint32_t> solved(const ModPoly& p, Arc a, std::uint32_t x0, std::uint32_t n,
                               bool& twice) {
  std::set<std::uint32_t> out;
  twice = false;
  const bool all = arc_roots(p, a.lo, a.len, x0, n, 1u << 12, [&](Progression c) {
    const std::uint64_t step = std::uint64_t{1} << c.k;
    const std::uint32_t m = c.k >= 32 ? ~0u : static_cast<std::uint32_t>(step - 1);
    bool met = false;
    for (std::uint64_t i = (c.r - x0) & m; i < n; i += step) {
      twice |= !out.insert(x0 + static_cast<std::uint32_t>(i)).second;
      met = true;
    }
    EXPECT_TRUE(met) << "a class that misses the range";
    return true;
  });
  EXPECT_TRUE(all);
  return out;
}

// A coefficient with at least z low zeros.
std::uint32_t shifted(std::mt19937_64& g, int z) {
  return z >= 32 ? 0u : static_cast<std::uint32_t>(g()) << z;
}

TEST(ArcRoots, EveryRootOfEveryTargetOfTheArc) {
  std::mt19937_64 g(2026);
  // Low zeros of a2, a1 and a0 (32: the term is 0), the arc's length.
  struct Shape {
    int z2, z1, z0;
    std::uint64_t len;
  };
  const Shape shapes[] = {
      {0, 1, 0, 9},      // an odd square, even linear term: the square completes
      {0, 0, 0, 9},      // an odd linear term: Newton's steps
      {3, 5, 0, 401},    // an even square, only targets of 3 low zeros have roots
      {5, 2, 0, 64},     // a linear term of fewer powers of 2 than the square's
      {16, 32, 0, 33},   // y x^2 with y = 2^16 m: classes of many members
      {20, 32, 32, 1},   // and t = 0 alone: a class of w^2 = 0
      {32, 0, 0, 401},   // a line of odd step
      {32, 7, 3, 129},   // and of even step: one class modulo 2^25 a target
      {32, 32, 0, 5},    // a constant: every x, or none
      {1, 32, 4, 1000},  // 2 x^2 + a0
  };
  int roots = 0;
  for (const Shape& s : shapes) {
    for (int trial = 0; trial < 40; ++trial) {
      ModPoly p;
      p.deg = 2;
      // Now and then small coefficients about x = 0, where the roots of
      // neighbouring targets are neighbours too (x + a0 = t: every target's
      // root lies in the range): a wrong step from one target to the next
      // shows there.
      const bool small = trial % 3 == 1;
      const auto coef = [&](int z) {
        if (z >= 32) return 0u;
        return small ? static_cast<std::uint32_t>(1 + 2 * (g() % 3)) << z
                     : shifted(g, z) | (1u << z);
      };
      p.a[2] = coef(s.z2);
      p.a[1] = coef(s.z1);
      p.a[0] =
          small ? static_cast<std::uint32_t>(g() % 64) << std::min(s.z0, 31) : shifted(g, s.z0);
      // A few thousand values of the range, now and then across the end.
      const std::uint32_t n = 4096;
      const std::uint32_t x0 =
          small || trial % 4 == 0 ? 0u - 2000 : static_cast<std::uint32_t>(g());
      // Targets about the values the polynomial takes there, so that some
      // have roots in the range.
      const std::uint32_t near = eval_mod(p, x0 + static_cast<std::uint32_t>(g() % n));
      const Arc a{near - static_cast<std::uint32_t>(s.len / 2), s.len};
      bool twice = false;
      const auto want = searched(p, a, x0, n);
      EXPECT_EQ(solved(p, a, x0, n, twice), want)
          << "p = " << p.a[2] << " x^2 + " << p.a[1] << " x + " << p.a[0] << ", targets from "
          << a.lo << " (" << a.len << "), x from " << x0;
      EXPECT_FALSE(twice) << "classes that overlap";
      roots += static_cast<int>(want.size());
    }
  }
  EXPECT_GT(roots, 1000);  // the arcs reach roots, not only their absence
}

}  // namespace
}  // namespace eq
