// Roots of a polynomial in one variable modulo a power of two, found from the
// low bits up: y is a root modulo 2^(k+1) only if y modulo 2^k is one, so the
// roots modulo 2^k are lifted a bit at a time, and a class that holds no
// value of the range asked for is dropped as soon as its bits say so. Where
// many roots share their low bits (y * y = 0 has 2^16 of them) the search is
// given a budget of classes to visit and may give up.
#pragma once

#include <algorithm>
#include <cstdint>

namespace eq {

// p(y) = sum a[j] y^j modulo 2^bits, 0 <= deg <= 6, 1 <= bits <= 32.
struct ModPoly {
  std::uint32_t a[7] = {};
  int deg = 0;
  int bits = 32;
};

// p(y) modulo 2^bits, as the evaluator's wrapping products and sums give it.
std::uint32_t eval_mod(const ModPoly& p, std::uint32_t y);

// Looks for y among lo, lo + 1, ..., lo + n - 1 (wrapping modulo 2^bits;
// n <= 2^bits) with p(y) = t modulo 2^bits. found when one is in y; none
// when there is none; gave_up when budget (the classes it may visit, counted
// down) ran out first.
enum class Root : std::uint8_t { found, none, gave_up };
Root root_in(const ModPoly& p, std::uint32_t t, std::uint32_t lo, std::uint64_t n, std::uint32_t& y,
             std::uint32_t& budget);

// A class of roots: every y = r modulo 2^k (k <= bits) is one.
struct Progression {
  std::uint32_t r;
  int k;
};

// Every root of p(y) = t modulo 2^bits among lo, ..., lo + n - 1 (wrapping),
// as classes whose members are all roots, each meeting the range, in out[0,
// count); the classes are disjoint. A class is kept whole as soon as every
// term of p(r + 2^k z) - t vanishes as a polynomial in z, so y * y = 0 is
// one class of 2^16 members, not 2^16 roots. A linear p is solved by one
// inverse. found when count > 0; none when there is no root; gave_up, with
// out incomplete, when budget (classes visited, counted down) or the room
// of cap classes ran out.
Root all_roots(const ModPoly& p, std::uint32_t t, std::uint32_t lo, std::uint64_t n,
               Progression* out, int cap, int& count, std::uint32_t& budget);
// A quadratic line made ready to be solved for many targets t: p(y) = a2 y^2
// + a1 y + a0 modulo 2^bits, a2 not 0 there, with 2^v the highest power of 2
// dividing a2 and a1 and q2, q1 the two divided by it (one is odd), so that
// p(y) = t exactly when t - a0 is a multiple of 2^v and q2 y^2 + q1 y =
// (t - a0) / 2^v modulo 2^(bits - v). What does not depend on t (the
// inverse of an odd q2, the square the odd or even q1 completes) is worked
// out once here, so that a target costs its square root or Newton's steps
// alone, and nothing where its low bits already rule out every root.
struct Quadratic {
  enum Kind : std::uint8_t { complete, complete_odd, newton };
  Kind kind;
  int v, bits;  // bits of the reduced equation: p.bits - v
  std::uint32_t a0, q2, q1;
  std::uint32_t inv;  // 1 / q2 where q2 is odd
  std::uint32_t hh;   // complete: (q1 / 2)^2
  std::uint64_t s0;   // complete_odd: q1^2, to which each target adds 4 q2 t'
};
// False when p is not of degree 2 modulo 2^bits.
bool quadratic_of(const ModPoly& p, Quadratic& q);
// The classes of roots of p(y) = t among lo, ..., lo + n - 1 (wrapping), as
// all_roots gives their members: at most two, into out; returns how many, or
// -1 when a square root or Newton's steps failed their check (then all_roots
// is asked instead).
int quadratic_roots(const Quadratic& q, std::uint32_t t, std::uint32_t lo, std::uint64_t n,
                    Progression* out);

// The roots of successive targets t, t + step, t + 2 step, ... of a
// quadratic of one root a target (q2 even) or two (q2 and q1 odd): there
// the root, or the square root r = 1 modulo 4 that gives both, is as a
// function of the target's index i a power series whose term of i^k has at
// least k - 1 (q2 even: Lagrange's inversion, q2^(k-1) beside a Catalan
// number) or k + 1 (q2 odd: the series of a square root, 2 C(k-1) (2 q2 i /
// S)^k) factors 2. Its d-th forward difference is a sum of those terms
// times d! S(k, d), k >= d, so it has at least 2d - 1 - (ones of d) or
// 2d + 1 - (ones of d) of them: 32 (or 34, modulo 2^34) for every d >= 18.
// So modulo 2^32 the root is a polynomial of degree at most 17 in i, and
// after the first 18 targets, solved, each next one is a step of its
// forward differences, 17 additions, checked by one product: a step that
// fails its check (it cannot, but nothing rests on that) is solved again.
struct RootSteps {
  static constexpr int deg = 17;
  std::uint64_t d[deg + 1];     // the forward differences at the last target
  std::uint64_t seen[deg + 1];  // the first targets' roots, while they are fewer
  int have = 0;                 // targets solved in the run so far
  std::uint32_t last = 0, step = 0;
};
// quadratic_roots(q, t, lo, n, out), stepped from the targets before t where
// t continues their progression.
int stepped_roots(const Quadratic& q, RootSteps& s, std::uint32_t t, std::uint32_t lo,
                  std::uint64_t n, Progression* out);

// Calls f(t) for every target t of the arc t0, t0 + 1, ..., t0 + len - 1
// (wrapping, len < 2^32) that may have a root of q, and for few others: the
// rest are known to have none from their low bits alone, so a line's
// targets cost in proportion to the few that can have roots (one in six
// where q completes a square) instead of all of them. Stops when f returns
// false; returns whether none did.
template <class F>
bool each_rooted(const Quadratic& q, std::uint32_t t0, std::uint64_t len, F f) {
  // A short arc is cheaper run through than cut into the classes below.
  if (len <= 16) {
    for (std::uint64_t off = 0; off < len; ++off)
      if (!f(t0 + static_cast<std::uint32_t>(off))) return false;
    return true;
  }
  // The members of the arc with t = c modulo 2^k (k <= 32).
  const auto each = [&](std::uint32_t c, int k) {
    const std::uint64_t step = std::uint64_t{1} << k;
    const std::uint32_t m = static_cast<std::uint32_t>(step - 1);
    for (std::uint64_t off = (c - t0) & m; off < len; off += step)
      if (!f(t0 + static_cast<std::uint32_t>(off))) return false;
    return true;
  };
  // t - a0 = 2^v t' and the t' that may have roots, t' = r modulo 2^k.
  const auto reduced = [&](std::uint32_t r, int k) {
    return each(q.a0 + (r << q.v), q.v + k);  // r << v drops only bits above k + v <= 32
  };
  switch (q.kind) {
    case Quadratic::newton:  // one root for every t'
      return reduced(0, 0);
    case Quadratic::complete_odd:  // two for every even t'
      return reduced(0, 1);
    case Quadratic::complete:
      break;
  }
  // s = q2 t' + h^2 has roots where it is 0, or 4^j u with u odd and (while
  // 2j + 3 <= bits) u = 1 modulo 8, that is s = 4^j modulo 2^(2j + 3); with
  // 2j + 2 = bits, u = 1 modulo 4, and with 2j + 1 = bits any u: each one
  // class of t' = (s - h^2) / q2.
  const int bits = q.bits;
  const std::uint32_t mb = bits >= 32 ? ~0u : (1u << bits) - 1;
  const auto of = [&](std::uint32_t s) { return ((s - q.hh) * q.inv) & mb; };
  if (!reduced(of(0), bits)) return false;
  for (int e = 0; e < bits; e += 2) {
    const int k = std::min(e + 3, bits);
    if (!reduced(of(std::uint32_t{1} << e), k)) return false;
  }
  return true;
}

// Every y of that range with p(y) = t modulo 2^bits, up to most of them,
// into out (each as its value of the range, not its residue); returns how
// many. Stops early, with fewer, when budget runs out.
std::uint32_t roots_in(const ModPoly& p, std::uint32_t t, std::uint32_t lo, std::uint64_t n,
                       std::uint32_t* out, std::uint32_t most, std::uint32_t& budget);

}  // namespace eq
