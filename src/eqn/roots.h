// Roots of a polynomial in one variable modulo a power of two, found from the
// low bits up: y is a root modulo 2^(k+1) only if y modulo 2^k is one, so the
// roots modulo 2^k are lifted a bit at a time, and a class that holds no
// value of the range asked for is dropped as soon as its bits say so. Where
// many roots share their low bits (y * y = 0 has 2^16 of them) the search is
// given a budget of classes to visit and may give up.
#pragma once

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

// Every y of that range with p(y) = t modulo 2^bits, up to most of them,
// into out (each as its value of the range, not its residue); returns how
// many. Stops early, with fewer, when budget runs out.
std::uint32_t roots_in(const ModPoly& p, std::uint32_t t, std::uint32_t lo, std::uint64_t n,
                       std::uint32_t* out, std::uint32_t most, std::uint32_t& budget);

}  // namespace eq
