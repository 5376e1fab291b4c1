// The roots of a polynomial modulo powers of two against brute force: every
// value of small moduli, ranges of 32-bit values short enough to run through,
// roots planted at random 32-bit points, the budget that ends a search
// among many roots sharing their low bits, and the listing of every root of
// a range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "eqn/roots.h"

namespace eq {
namespace {

// A coefficient: often 0, 1, -1 or even (what gives many roots), else any.
std::uint32_t gen_coef(std::mt19937_64& g) {
  switch (g() % 6) {
    case 0:
      return 0;
    case 1:
      return 1;
    case 2:
      return ~0u;
    case 3:
      return static_cast<std::uint32_t>(g()) << (g() % 20);
    default:
      return static_cast<std::uint32_t>(g());
  }
}

ModPoly gen_poly(std::mt19937_64& g, int bits) {
  ModPoly p;
  p.bits = bits;
  p.deg = static_cast<int>(g() % 5);
  for (int j = 0; j <= p.deg; ++j) p.a[j] = gen_coef(g);
  return p;
}

std::uint32_t mask(int bits) {
  return bits == 32 ? ~0u : (1u << bits) - 1;
}

// Whether some y of the range has p(y) = t, by running through it.
bool brute(const ModPoly& p, std::uint32_t t, std::uint32_t lo, std::uint64_t n) {
  for (std::uint64_t i = 0; i < n; ++i)
    if (eval_mod(p, (lo + static_cast<std::uint32_t>(i)) & mask(p.bits)) == (t & mask(p.bits)))
      return true;
  return false;
}

// A root found must be one, and lie in the range.
void expect_root(const ModPoly& p, std::uint32_t t, std::uint32_t lo, std::uint64_t n,
                 std::uint32_t y) {
  EXPECT_EQ(eval_mod(p, y), t & mask(p.bits));
  EXPECT_LT((y - lo) & mask(p.bits), n);
}

TEST(Roots, EveryRangeOfSmallModuliAgainstBruteForce) {
  std::mt19937_64 g(7);
  for (int bits = 1; bits <= 12; ++bits)
    for (int i = 0; i < 400; ++i) {
      const ModPoly p = gen_poly(g, bits);
      const std::uint32_t t = static_cast<std::uint32_t>(g()) & mask(bits);
      const std::uint32_t lo = static_cast<std::uint32_t>(g()) & mask(bits);
      const std::uint64_t n = g() % ((std::uint64_t{1} << bits) + 1);
      std::uint32_t y = 0, budget = 1u << 30;
      const Root r = root_in(p, t, lo, n, y, budget);
      ASSERT_NE(r, Root::gave_up);
      ASSERT_EQ(r == Root::found, brute(p, t, lo, n))
          << "bits " << bits << " deg " << p.deg << " t " << t << " lo " << lo << " n " << n;
      if (r == Root::found) expect_root(p, t, lo, n, y);
    }
}

TEST(Roots, ShortRangesOfThirtyTwoBitsAgainstBruteForce) {
  std::mt19937_64 g(11);
  for (int i = 0; i < 300; ++i) {
    const ModPoly p = gen_poly(g, 32);
    const std::uint32_t lo = static_cast<std::uint32_t>(g());
    const std::uint64_t n = 1 + g() % 4096;
    // Half the targets are values of the range, so that found is tried too.
    const std::uint32_t t = i % 2 ? eval_mod(p, lo + static_cast<std::uint32_t>(g() % n))
                                  : static_cast<std::uint32_t>(g());
    std::uint32_t y = 0, budget = 1u << 30;
    const Root r = root_in(p, t, lo, n, y, budget);
    ASSERT_NE(r, Root::gave_up);
    ASSERT_EQ(r == Root::found, brute(p, t, lo, n)) << "deg " << p.deg << " lo " << lo;
    if (r == Root::found) expect_root(p, t, lo, n, y);
  }
}

TEST(Roots, PlantedRootsOfTheFormsWideWindowsWrap) {
  // y^2 + c, x*y + c with x of many trailing zeros, and c*y^2 + b*y + c0:
  // a root planted at a random point is found within a range around it.
  std::mt19937_64 g(13);
  for (int i = 0; i < 3000; ++i) {
    ModPoly p;
    p.deg = 1 + static_cast<int>(i % 2);
    for (int j = 0; j <= p.deg; ++j) p.a[j] = gen_coef(g);
    if (i % 3 == 0) p.a[p.deg] = 1;
    if (p.a[p.deg] == 0) p.a[p.deg] = 2;
    const std::uint32_t root = static_cast<std::uint32_t>(g());
    const std::uint64_t n = 1 + g() % (std::uint64_t{1} << (g() % 33));
    const std::uint32_t lo = root - static_cast<std::uint32_t>(g() % n);
    const std::uint32_t t = eval_mod(p, root);
    std::uint32_t y = 0, budget = 1u << 30;
    ASSERT_EQ(root_in(p, t, lo, n, y, budget), Root::found)
        << p.a[0] << " " << p.a[1] << " " << p.a[2] << " root " << root;
    expect_root(p, t, lo, n, y);
  }
}

TEST(Roots, BudgetEndsASearchAmongManyRoots) {
  // y * y = 0 holds for every multiple of 2^16: every class of low bits
  // lives until bit 16, so a range holding none of them costs many classes.
  struct Case {
    std::uint32_t lo;
    std::uint64_t n;
    std::uint32_t budget;
    Root want;
  };
  const Case cases[] = {
      {1, 0xffff, 100, Root::gave_up},
      {1, 0xffff, 1u << 24, Root::none},
      {1, 0x10000, 1u << 24, Root::found},  // reaches 0x10000
      {0x10001, 0xfffe, 1u << 24, Root::none},
      {0, 1, 0, Root::gave_up},  // no class may be visited at all
  };
  ModPoly p;
  p.deg = 2;
  p.a[2] = 1;
  for (const Case& c : cases) {
    std::uint32_t y = 0, budget = c.budget;
    EXPECT_EQ(root_in(p, 0, c.lo, c.n, y, budget), c.want) << c.lo << " " << c.n;
    if (c.want == Root::found) {
      EXPECT_EQ(y, 0x10000u);
    }
  }
}

// Every member of the classes within the range, each once: false when two
// classes share a member, a class misses the range or a member is no root.
bool members(const ModPoly& p, std::uint32_t t, std::uint32_t lo, std::uint64_t n,
             const Progression* ps, int count, std::vector<std::uint32_t>& out) {
  out.clear();
  for (int c = 0; c < count; ++c) {
    const std::uint64_t step = std::uint64_t{1} << ps[c].k;
    const std::uint64_t first = (ps[c].r - lo) & mask(ps[c].k < p.bits ? ps[c].k : p.bits);
    if (first >= n) return false;
    for (std::uint64_t i = first; i < n; i += step) {
      const std::uint32_t y = (lo + static_cast<std::uint32_t>(i)) & mask(p.bits);
      if (eval_mod(p, y) != (t & mask(p.bits))) return false;
      out.push_back(y);
    }
  }
  std::sort(out.begin(), out.end());
  return std::adjacent_find(out.begin(), out.end()) == out.end();
}

// all_roots of p(y) = t (32 bits) over lo, ..., lo + n - 1 against every
// root a run through the range finds; budget is what the search leaves of
// 2^20 classes.
void expect_range_roots(const ModPoly& p, std::uint32_t t, std::uint32_t lo, std::uint64_t n,
                        std::uint32_t& budget) {
  Progression ps[64];
  int count = 0;
  budget = 1u << 20;
  ASSERT_NE(all_roots(p, t, lo, n, ps, 64, count, budget), Root::gave_up);
  std::vector<std::uint32_t> got, want;
  ASSERT_TRUE(members(p, t, lo, n, ps, count, got));
  for (std::uint64_t k = 0; k < n; ++k)
    if (eval_mod(p, lo + static_cast<std::uint32_t>(k)) == t)
      want.push_back(lo + static_cast<std::uint32_t>(k));
  std::sort(want.begin(), want.end());
  ASSERT_EQ(got, want) << p.a[0] << " " << p.a[1] << " " << p.a[2] << " t " << t;
}

TEST(AllRoots, EveryRangeOfSmallModuliAgainstBruteForce) {
  std::mt19937_64 g(17);
  for (int bits = 1; bits <= 12; ++bits)
    for (int i = 0; i < 400; ++i) {
      const ModPoly p = gen_poly(g, bits);
      const std::uint32_t lo = static_cast<std::uint32_t>(g()) & mask(bits);
      const std::uint64_t n = g() % ((std::uint64_t{1} << bits) + 1);
      const std::uint32_t t =
          i % 2 && n > 0 ? eval_mod(p, (lo + static_cast<std::uint32_t>(g() % n)) & mask(bits))
                         : static_cast<std::uint32_t>(g()) & mask(bits);
      Progression ps[4096];
      int count = 0;
      std::uint32_t budget = 1u << 30;
      const Root r = all_roots(p, t, lo, n, ps, 4096, count, budget);
      ASSERT_NE(r, Root::gave_up);
      std::vector<std::uint32_t> got, want;
      ASSERT_TRUE(members(p, t, lo, n, ps, count, got)) << "bits " << bits << " deg " << p.deg;
      for (std::uint64_t k = 0; k < n; ++k) {
        const std::uint32_t y = (lo + static_cast<std::uint32_t>(k)) & mask(bits);
        if (eval_mod(p, y) == t) want.push_back(y);
      }
      std::sort(want.begin(), want.end());
      ASSERT_EQ(got, want) << "bits " << bits << " deg " << p.deg << " t " << t << " lo " << lo
                           << " n " << n;
      EXPECT_EQ(r == Root::found, !want.empty());
    }
}

TEST(AllRoots, ProgressionsAreKeptWhole) {
  // Forms whose roots share their low bits, at 32 bits: the classes given
  // and how many; ranges around planted roots are checked by members.
  struct Case {
    std::uint32_t a0, a1, a2;
    std::uint32_t t;
    int count;  // classes over the whole circle
    int k;      // of the first
  };
  const Case cases[] = {
      {0, 0, 1, 0, 1, 16},                // y * y = 0: y = 0 modulo 2^16
      {0, 0, 4, 0, 1, 15},                // 4 y * y = 0
      {0, 1u << 20, 0, 1u << 24, 1, 12},  // 2^20 y = 2^24: y = 16 modulo 2^12
      {0, 3, 0, 7, 1, 32},                // one inverse
      {5, 0, 0, 5, 1, 0},                 // a constant line passes everywhere
      {5, 0, 0, 6, 0, 0},                 // or nowhere
      {0, 1u << 31, 0, 1u << 30, 0, 0},   // an odd target of an even step
      {1, 0, 0xffffffffu, 0, 2, 31},      // 1 - y * y = 0: y = +-1 modulo 2^31
  };
  for (const Case& c : cases) {
    ModPoly p;
    p.deg = 2;
    p.a[0] = c.a0;
    p.a[1] = c.a1;
    p.a[2] = c.a2;
    Progression ps[64];
    int count = 0;
    std::uint32_t budget = 1u << 20;
    all_roots(p, c.t, 0, std::uint64_t{1} << 32, ps, 64, count, budget);
    EXPECT_EQ(count, c.count) << c.a0 << " " << c.a1 << " " << c.a2;
    if (count > 0 && c.count > 0) {
      EXPECT_EQ(ps[0].k, c.k) << c.a0 << " " << c.a1 << " " << c.a2;
    }
  }
  // (y - r)^2 = 0 at planted r, with ranges around r: y = r modulo 2^16.
  std::mt19937_64 g(23);
  for (int i = 0; i < 500; ++i) {
    const std::uint32_t r = static_cast<std::uint32_t>(g());
    ModPoly p;
    p.deg = 2;
    p.a[2] = 1;
    p.a[1] = 0u - 2 * r;
    p.a[0] = r * r;
    const std::uint64_t n = 1 + g() % (std::uint64_t{1} << 20);
    const std::uint32_t lo = r - static_cast<std::uint32_t>(g() % n);
    Progression ps[64];
    int count = 0;
    std::uint32_t budget = 1u << 20;
    ASSERT_EQ(all_roots(p, 0, lo, n, ps, 64, count, budget), Root::found);
    std::vector<std::uint32_t> got;
    ASSERT_TRUE(members(p, 0, lo, n, ps, count, got));
    const std::uint64_t first = (r - lo) & 0xffff;  // within n: lo is at most n - 1 below r
    EXPECT_EQ(got.size(), (n - 1 - first) / 65536 + 1) << r;
  }
}

TEST(AllRoots, BudgetAndRoomEndTheSearch) {
  // 2 y^4 = 2^21: y = 2^5 u with u^4 = 1 modulo 2^11, many classes lifted
  // (no square to complete).
  ModPoly quartic;
  quartic.deg = 4;
  quartic.a[4] = 2;
  Progression ps[64];
  int count = 0;
  std::uint32_t budget = 3;
  EXPECT_EQ(all_roots(quartic, 1u << 21, 0, std::uint64_t{1} << 32, ps, 64, count, budget),
            Root::gave_up);
  budget = 1u << 20;
  EXPECT_EQ(all_roots(quartic, 1u << 21, 0, std::uint64_t{1} << 32, ps, 64, count, budget),
            Root::found);
  // 2 y * y = 2^21: y = 2^10 u with u * u = 1 modulo 2^11; the 2 divides
  // out, and y * y = 2^20 modulo 2^31 completes its square: two classes at
  // the cost of one, so room for one is too little.
  ModPoly p;
  p.deg = 2;
  p.a[2] = 2;
  budget = 1;
  EXPECT_EQ(all_roots(p, 1u << 21, 0, std::uint64_t{1} << 32, ps, 64, count, budget), Root::found);
  EXPECT_EQ(count, 2);
  budget = 1u << 20;
  EXPECT_EQ(all_roots(p, 1u << 21, 0, std::uint64_t{1} << 32, ps, 1, count, budget), Root::gave_up);
  budget = 1u << 20;
  EXPECT_EQ(all_roots(p, 1u << 21, 0, std::uint64_t{1} << 32, ps, 64, count, budget), Root::found);
  // Over a range of 2^24, the same roots as running through it.
  const std::uint32_t lo = 0x12345678u;
  const std::uint64_t n = 1u << 24;
  budget = 1u << 20;
  ASSERT_EQ(all_roots(p, 1u << 21, lo, n, ps, 64, count, budget), Root::found);
  std::vector<std::uint32_t> got, want;
  ASSERT_TRUE(members(p, 1u << 21, lo, n, ps, count, got));
  for (std::uint64_t i = 0; i < n; ++i)
    if (eval_mod(p, lo + static_cast<std::uint32_t>(i)) == 1u << 21)
      want.push_back(lo + static_cast<std::uint32_t>(i));
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
  // y * y = 2^20 completes its square: its classes at the cost of one.
  p.a[2] = 1;
  budget = 1;
  ASSERT_EQ(all_roots(p, 1u << 20, lo, n, ps, 64, count, budget), Root::found);
  ASSERT_TRUE(members(p, 1u << 20, lo, n, ps, count, got));
  want.clear();
  for (std::uint64_t i = 0; i < n; ++i)
    if (eval_mod(p, lo + static_cast<std::uint32_t>(i)) == 1u << 20)
      want.push_back(lo + static_cast<std::uint32_t>(i));
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
}

TEST(AllRoots, CompletedSquaresAtThirtyTwoBitsAgainstBruteForce) {
  // a2 odd and a1 even, a root planted (or none), low bits of t - a0 often
  // 0: every root of a range around it, as running through the range finds.
  std::mt19937_64 g(29);
  for (int i = 0; i < 400; ++i) {
    ModPoly p;
    p.deg = 2;
    p.a[2] = static_cast<std::uint32_t>(g()) | 1;
    p.a[1] = static_cast<std::uint32_t>(g()) << (1 + g() % 31);
    p.a[0] = static_cast<std::uint32_t>(g());
    const std::uint32_t root = static_cast<std::uint32_t>(g());
    const std::uint32_t t =
        i % 4 == 0 ? static_cast<std::uint32_t>(g()) : eval_mod(p, root) + (i % 3 ? 0 : 1u << 30);
    const std::uint64_t n = 1 + g() % (1u << 16);
    const std::uint32_t lo = root - static_cast<std::uint32_t>(g() % n);
    std::uint32_t budget = 0;
    ASSERT_NO_FATAL_FAILURE(expect_range_roots(p, t, lo, n, budget));
  }
}

TEST(AllRoots, QuadraticsOfEveryParityAtThirtyTwoBitsAgainstBruteForce) {
  // The parities of a2 and a1, and a power 2^v shared by a2, a1 and a0 - t
  // (divided out before solving), a root planted or none: every root of a
  // range around it, as running through the range finds.
  struct Shape {
    bool a2_odd, a1_odd;
    int v;  // the power of 2 all three share
  };
  const Shape shapes[] = {
      {true, true, 0}, {false, true, 0}, {true, false, 0}, {false, false, 0},
      {true, true, 3}, {false, true, 7}, {true, false, 5}, {true, true, 30},
  };
  std::mt19937_64 g(31);
  for (const Shape& sh : shapes)
    for (int i = 0; i < 300; ++i) {
      const auto odd_or_even = [&](bool odd) {
        const std::uint32_t r = static_cast<std::uint32_t>(g());
        return odd ? r | 1 : (r & ~1u) << (g() % 8);
      };
      ModPoly p;
      p.deg = 2;
      p.a[2] = odd_or_even(sh.a2_odd) << sh.v;
      p.a[1] = odd_or_even(sh.a1_odd) << sh.v;
      if (p.a[2] == 0) p.a[2] = 2u << sh.v;
      const std::uint32_t root = static_cast<std::uint32_t>(g());
      p.a[0] = static_cast<std::uint32_t>(g());
      // t - a0 a multiple of 2^v, mostly a root's value.
      const std::uint32_t t = i % 4 == 0 ? p.a[0] + (static_cast<std::uint32_t>(g()) << sh.v)
                                         : eval_mod(p, root) + (i % 3 ? 0 : 1u << 30);
      const std::uint64_t n = 1 + g() % (1u << 16);
      const std::uint32_t lo = root - static_cast<std::uint32_t>(g() % n);
      std::uint32_t budget = 0;
      ASSERT_NO_FATAL_FAILURE(expect_range_roots(p, t, lo, n, budget));
      // A root of odd a1 lifts at the cost of one class, whatever its a2.
      if (sh.a1_odd) {
        EXPECT_GE(budget, (1u << 20) - 1);
      }
    }
}

// Every root of the range, as its value there (lo + offset, which wraps at
// 2^32, not at 2^bits: p(y) modulo 2^bits reads only y's low bits), by
// running through it.
std::set<std::uint32_t> brute_roots(const ModPoly& p, std::uint32_t t, std::uint32_t lo,
                                    std::uint64_t n) {
  std::set<std::uint32_t> v;
  for (std::uint64_t i = 0; i < n; ++i) {
    const std::uint32_t y = lo + static_cast<std::uint32_t>(i);
    if (eval_mod(p, y) == (t & mask(p.bits))) v.insert(y);
  }
  return v;
}

TEST(Roots, EveryRootOfARangeIsListedOnce) {
  // Small moduli, whole and part ranges that wrap past 2^bits, and short
  // ranges of 32 bits, some about a planted root: the listing is exactly
  // the brute force's roots when it holds them all, and a subset of `most`
  // distinct roots when it does not.
  std::mt19937_64 g(17);
  for (int i = 0; i < 3000; ++i) {
    const int bits = i % 3 == 0 ? 32 : 1 + static_cast<int>(g() % 14);
    const ModPoly p = gen_poly(g, bits);
    const std::uint64_t n = bits == 32 ? 1 + g() % 4096 : g() % ((std::uint64_t{1} << bits) + 1);
    const std::uint32_t lo = static_cast<std::uint32_t>(g()) & mask(bits);
    const std::uint32_t t = i % 2 && n > 0 ? eval_mod(p, lo + static_cast<std::uint32_t>(g() % n))
                                           : static_cast<std::uint32_t>(g()) & mask(bits);
    const std::set<std::uint32_t> want = brute_roots(p, t, lo, n);
    const std::uint32_t most = i % 4 == 0 ? 3 : 1u << 14;
    std::vector<std::uint32_t> out(most);
    std::uint32_t budget = 1u << 30;
    const std::uint32_t got = roots_in(p, t, lo, n, out.data(), most, budget);
    SCOPED_TRACE("bits " + std::to_string(bits) + " deg " + std::to_string(p.deg) + " lo " +
                 std::to_string(lo) + " n " + std::to_string(n));
    ASSERT_EQ(got, std::min<std::uint64_t>(want.size(), most));
    const std::set<std::uint32_t> seen(out.begin(), out.begin() + got);
    EXPECT_EQ(seen.size(), got);  // no root twice
    for (const std::uint32_t y : seen) EXPECT_TRUE(want.count(y)) << y;
  }
}

TEST(Roots, TheListingStopsWithItsBudget) {
  // y * y = 0: the multiples of 2^16; a range of four of them, listed with
  // room for all, for two, and with too small a budget to reach any.
  ModPoly p;
  p.deg = 2;
  p.a[2] = 1;
  std::uint32_t out[8];
  struct Case {
    std::uint32_t most, budget, want;
  };
  const Case cases[] = {{8, 1u << 24, 4}, {2, 1u << 24, 2}, {8, 10, 0}};
  for (const Case& c : cases) {
    std::uint32_t budget = c.budget;
    EXPECT_EQ(roots_in(p, 0, 0x10000, 0x40000, out, c.most, budget), c.want) << c.most;
    for (std::uint32_t i = 0; i < std::min(c.want, c.most); ++i) EXPECT_EQ(out[i] % 0x10000, 0u);
  }
}

// The members of quadratic_roots' classes for every target of small moduli
// and whole or part ranges, and for targets about planted roots at 32 bits:
// exactly the roots running through the range finds, for every parity of a2
// and a1 and powers of 2 they share (the kinds the solver tells apart).
TEST(QuadraticRoots, EveryTargetOfEveryParityAgainstBruteForce) {
  struct Shape {
    bool a2_odd, a1_odd;
    int v;  // the power of 2 a2 and a1 share
  };
  const Shape shapes[] = {
      {true, true, 0},  {false, true, 0}, {true, false, 0}, {true, true, 3},
      {false, true, 5}, {true, false, 2}, {true, true, 9},  {false, true, 11},
  };
  std::mt19937_64 g(37);
  const auto odd_or_even = [&](bool odd) {
    const std::uint32_t r = static_cast<std::uint32_t>(g());
    return odd ? r | 1 : (r & ~1u) << (g() % 4);
  };
  for (const Shape& sh : shapes)
    for (int i = 0; i < 200; ++i) {
      const int bits = i % 2 ? 32 : sh.v + 1 + static_cast<int>(g() % (12 - std::min(sh.v, 10)));
      ModPoly p;
      p.bits = std::min(bits, 32);
      p.deg = 2;
      p.a[2] = odd_or_even(sh.a2_odd) << sh.v;
      p.a[1] = odd_or_even(sh.a1_odd) << sh.v;
      p.a[0] = static_cast<std::uint32_t>(g());
      if ((p.a[2] & mask(p.bits)) == 0) p.a[2] = 1u << sh.v;
      Quadratic q;
      ASSERT_TRUE(quadratic_of(p, q));
      const bool small = p.bits <= 12;
      const std::uint64_t n = small ? g() % ((std::uint64_t{1} << p.bits) + 1) : 1 + g() % 4096;
      const std::uint32_t root = static_cast<std::uint32_t>(g());
      const std::uint32_t lo = small ? static_cast<std::uint32_t>(g()) & mask(p.bits)
                                     : root - static_cast<std::uint32_t>(g() % n);
      // Every target of a small modulus; at 32 bits targets about the
      // planted root's value, which share its low bits or miss them by one.
      const std::uint64_t targets = small ? std::uint64_t{1} << p.bits : 64;
      // The range's roots by their value, from one run through it.
      std::map<std::uint32_t, std::vector<std::uint32_t>> by_value;
      for (std::uint64_t j = 0; j < n; ++j) {
        const std::uint32_t y = (lo + static_cast<std::uint32_t>(j)) & mask(p.bits);
        by_value[eval_mod(p, y)].push_back(y);
      }
      for (std::uint64_t k = 0; k < targets; ++k) {
        const std::uint32_t t = small ? static_cast<std::uint32_t>(k)
                                      : eval_mod(p, root) + static_cast<std::uint32_t>(k) - 32;
        Progression ps[2];
        const int count = quadratic_roots(q, t, lo, n, ps);
        ASSERT_GE(count, 0) << "a square root or Newton's steps failed their check";
        std::vector<std::uint32_t> got, want;
        ASSERT_TRUE(members(p, t, lo, n, ps, count, got));
        if (const auto at = by_value.find(t & mask(p.bits)); at != by_value.end())
          want = at->second;
        std::sort(want.begin(), want.end());
        ASSERT_EQ(got, want) << "bits " << p.bits << " a " << p.a[0] << " " << p.a[1] << " "
                             << p.a[2] << " t " << t << " lo " << lo << " n " << n;
      }
    }
}

TEST(QuadraticRoots, EveryTargetWithARootIsVisitedOnce) {
  // Arcs of targets, whole circles of small moduli and arcs that wrap, and
  // at 32 bits arcs about a planted root's value: each_rooted visits every
  // target that has a root anywhere (the range is the whole circle), and
  // none twice.
  std::mt19937_64 g(41);
  for (int i = 0; i < 3000; ++i) {
    const int bits = i % 3 == 0 ? 32 : 1 + static_cast<int>(g() % 12);
    ModPoly p;
    p.bits = bits;
    p.deg = 2;
    const int v = static_cast<int>(g() % 4);
    p.a[2] = (static_cast<std::uint32_t>(g()) | (i % 2)) << v;
    p.a[1] = static_cast<std::uint32_t>(g()) << v;
    p.a[0] = static_cast<std::uint32_t>(g());
    Quadratic q;
    if (!quadratic_of(p, q)) continue;
    const std::uint64_t circle = std::uint64_t{1} << bits;
    const std::uint64_t len =
        bits <= 12 ? 1 + g() % std::min<std::uint64_t>(circle, 5000) : 1 + g() % 4096;
    const std::uint32_t t0 = bits <= 12 ? static_cast<std::uint32_t>(g())
                                        : eval_mod(p, static_cast<std::uint32_t>(g())) -
                                              static_cast<std::uint32_t>(g() % len);
    std::multiset<std::uint32_t> seen;
    each_rooted(q, t0, len, [&](std::uint32_t t) {
      seen.insert(t);
      return true;
    });
    SCOPED_TRACE("bits " + std::to_string(bits) + " a " + std::to_string(p.a[0]) + " " +
                 std::to_string(p.a[1]) + " " + std::to_string(p.a[2]) + " t0 " +
                 std::to_string(t0) + " len " + std::to_string(len));
    for (std::uint64_t k = 0; k < len; ++k) {
      const std::uint32_t t = t0 + static_cast<std::uint32_t>(k);
      Progression ps[2];
      const int count = quadratic_roots(q, t, 0, circle, ps);
      ASSERT_GE(count, 0);
      ASSERT_LE(seen.count(t), 1u) << "visited twice: " << t;
      if (count > 0) {
        ASSERT_EQ(seen.count(t), 1u) << "a target with a root skipped: " << t;
      }
    }
    for (const std::uint32_t t : seen) ASSERT_LT(t - t0, len) << "outside the arc: " << t;
  }
}

TEST(QuadraticRoots, SteppedRootsAreTheSolvedOnes) {
  // Long runs of targets of one root each (a2 even) and of two (a2 and a1
  // odd), some with a power of 2 shared, at 32 bits and fewer, in the order
  // each_rooted visits them, now and then broken by a target out of turn
  // (a run starts again there): every target's classes as quadratic_roots
  // gives them, over the whole circle and over a short range.
  struct Shape {
    std::uint32_t a2, a1_factor;
    int v, bits;
  };
  const Shape shapes[] = {
      {6, 3, 0, 32}, {2, 1, 0, 32},  {12, 5, 0, 32}, {9, 1, 0, 32},
      {3, 7, 0, 32}, {10, 3, 2, 32}, {7, 5, 3, 32},  {2, 1, 0, 20},
  };
  std::mt19937_64 g(43);
  for (const Shape& sh : shapes)
    for (int i = 0; i < 40; ++i) {
      ModPoly p;
      p.bits = sh.bits;
      p.deg = 2;
      p.a[2] = sh.a2 << sh.v;
      p.a[1] = (sh.a1_factor * (static_cast<std::uint32_t>(g()) | 1)) << sh.v;
      p.a[0] = static_cast<std::uint32_t>(g());
      Quadratic q;
      ASSERT_TRUE(quadratic_of(p, q));
      RootSteps steps;
      const std::uint32_t lo = static_cast<std::uint32_t>(g());
      const std::uint64_t n = i % 2 ? std::uint64_t{1} << sh.bits : 1 + g() % (1u << 28);
      const std::uint32_t t0 = static_cast<std::uint32_t>(g());
      int k = 0;
      each_rooted(q, t0, 3000, [&](std::uint32_t t) {
        if (++k % 500 == 0) {
          Progression ps[2];
          stepped_roots(q, steps, t + 12345, lo, n, ps);  // out of turn
        }
        Progression got[2], want[2];
        const int a = stepped_roots(q, steps, t, lo, n, got);
        const int b = quadratic_roots(q, t, lo, n, want);
        EXPECT_EQ(a, b) << "t " << t;
        std::vector<std::pair<std::uint32_t, int>> x, y;
        for (int c = 0; c < std::max(a, 0); ++c) x.emplace_back(got[c].r, got[c].k);
        for (int c = 0; c < std::max(b, 0); ++c) y.emplace_back(want[c].r, want[c].k);
        std::sort(x.begin(), x.end());
        std::sort(y.begin(), y.end());
        EXPECT_EQ(x, y) << "a2 " << p.a[2] << " a1 " << p.a[1] << " t " << t;
        return !HasFailure();
      });
    }
}

TEST(QuadraticRoots, LinesOfLowerDegreeAreLeftToAllRoots) {
  // a2 is 0 modulo 2^bits (or the line is of degree 1): not a quadratic.
  struct Case {
    int deg, bits;
    std::uint32_t a2;
  };
  const Case cases[] = {{2, 32, 0}, {2, 8, 0x100}, {1, 32, 5}, {2, 31, 0x80000000u}};
  for (const Case& c : cases) {
    ModPoly p;
    p.deg = c.deg;
    p.bits = c.bits;
    p.a[1] = 3;
    p.a[2] = c.a2;
    Quadratic q;
    EXPECT_FALSE(quadratic_of(p, q)) << c.deg << " " << c.bits << " " << c.a2;
  }
}

}  // namespace
}  // namespace eq
