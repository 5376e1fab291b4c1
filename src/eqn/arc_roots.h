// The roots modulo 2^32 of a polynomial of degree 1 or 2 for every target of
// an arc at once (a blur's range of differences): what depends on the
// polynomial alone (the power of 2 and the inverse of a line; a quadratic's
// Quadratic, eqn/roots.h) is worked out once, and a target is then a few
// operations, where all_roots starts from nothing for each; a target whose
// closed form fails its check is handed to all_roots itself.
#pragma once

#include <cstdint>

#include "eqn/roots.h"

namespace eq {

namespace arc_detail {

inline std::uint32_t mask(int k) {
  return k >= 32 ? ~0u : (1u << k) - 1;
}

// The inverse of odd a modulo 2^32 (Newton's steps double the bits that are
// right, from the 3 of a itself).
inline std::uint32_t inverse(std::uint32_t a) {
  std::uint32_t x = a;
  for (int i = 0; i < 4; ++i) x *= 2 - a * x;
  return x;
}

}  // namespace arc_detail

// Calls f(c) for every class c of roots of p(x) = t modulo 2^32 (p.bits is
// 32) that meets x0, ..., x0 + n - 1 (wrapping), for every t of the arc lo,
// lo + 1, ..., lo + len - 1 (len <= 2^32): the classes of one target are
// disjoint, those of different targets too. f returns false to stop. False
// when f stopped it, or a search of all_roots (classes visited a target at
// most) gave up; true when every class was given.
template <class F>
bool arc_roots(const ModPoly& p, std::uint32_t lo, std::uint64_t len, std::uint32_t x0,
               std::uint64_t n, std::uint32_t classes, F f) {
  using arc_detail::mask;
  ModPoly q = p;
  while (q.deg > 0 && q.a[q.deg] == 0) --q.deg;
  // One target by all_roots.
  const auto each = [&](std::uint32_t t) {
    Progression ps[64];
    int count = 0;
    std::uint32_t budget = classes;
    if (all_roots(q, t, x0, n, ps, 64, count, budget) == Root::gave_up) return false;
    for (int i = 0; i < count; ++i)
      if (!f(ps[i])) return false;
    return true;
  };
  if (q.deg == 1) {
    // a1 x = t - a0, a1 = 2^z u: only targets t = a0 modulo 2^z have roots,
    // one class modulo 2^(32 - z) each, x = ((t - a0) / 2^z) / u; the next
    // such target's class is one 1 / u further on.
    const int z = __builtin_ctz(q.a[1]);
    const int k = 32 - z;
    const std::uint32_t inv = arc_detail::inverse(q.a[1] >> z), mk = mask(k);
    const std::uint64_t step = std::uint64_t{1} << z;
    const std::uint64_t off = (q.a[0] - lo) & mask(z);
    std::uint32_t x = (((lo + static_cast<std::uint32_t>(off) - q.a[0]) >> z) * inv) & mk;
    for (std::uint64_t i = off; i < len; i += step, x = (x + inv) & mk)
      if (((x - x0) & mk) < n && !f(Progression{x, k})) return false;
    return true;
  }
  // A quadratic: what its targets share is worked out once (Quadratic),
  // only the targets that may have roots are solved (each_rooted), each to
  // the classes all_roots gives (quadratic_roots; stepped_roots checks each
  // root it steps to), and a target whose check failed goes to all_roots.
  Quadratic qq;
  if (q.deg != 2 || len >= (std::uint64_t{1} << 32) || !quadratic_of(q, qq)) {
    for (std::uint64_t i = 0; i < len; ++i)
      if (!each(lo + static_cast<std::uint32_t>(i))) return false;
    return true;
  }
  RootSteps steps;
  return each_rooted(qq, lo, len, [&](std::uint32_t t) {
    Progression w[2];
    const int k = stepped_roots(qq, steps, t, x0, n, w);
    if (k < 0) return each(t);
    for (int i = 0; i < k; ++i)
      if (!f(w[i])) return false;
    return true;
  });
}

}  // namespace eq
