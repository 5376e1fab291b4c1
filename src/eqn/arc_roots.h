// The roots modulo 2^32 of a polynomial of degree 1 or 2 for every target of
// an arc at once (a blur's range of differences): what depends on the
// polynomial alone (the powers of 2 of its coefficients, an inverse, the
// square it completes) is worked out once, and a target is then a few
// operations, where all_roots (eqn/roots.h) starts from nothing for each.
// Relies on the algebra all_roots states beside its closed forms; a target
// that leaves them (a square root not found, a linear term of fewer powers
// of 2 than the square's) is handed to all_roots itself.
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
  if (q.deg != 2) {
    for (std::uint64_t i = 0; i < len; ++i)
      if (!each(lo + static_cast<std::uint32_t>(i))) return false;
    return true;
  }
  // With 2^v the power of 2 of a2 and a1 together, a target whose a0 - t
  // has fewer than v low zeros has no root (divided by its own power of 2,
  // p - t is odd at every x), and every other has v exactly: q = (p - t) /
  // 2^v modulo 2^(32 - v), of the same classes.
  const std::uint32_t c2 = q.a[2], c1 = q.a[1], c0 = q.a[0];
  const int v = __builtin_ctz(c2 | c1);
  const int bits = 32 - v;
  const std::uint64_t step = std::uint64_t{1} << v;
  const std::uint64_t off = (c0 - lo) & mask(v);
  const std::uint32_t q2 = c2 >> v, q1 = c1 >> v;
  if ((q1 & 1) != 0) {  // Newton's steps from the roots modulo 2: all_roots
    for (std::uint64_t i = off; i < len; i += step)
      if (!each(lo + static_cast<std::uint32_t>(i))) return false;
    return true;
  }
  // q2 odd: the square completes (all_roots, completed): with h = q1 / 2,
  // q(x) = 0 exactly when w = q2 x + h has w^2 = s, s = h^2 - q2 q0, and q0
  // = (a0 - t) / 2^v falls by 1 from one target to the next: s grows by q2.
  const std::uint32_t mb = mask(bits);
  const std::uint32_t h = (q1 & mb) >> 1, inv = arc_detail::inverse(q2);
  const std::uint32_t t0 = lo + static_cast<std::uint32_t>(off);
  std::uint32_t s = (h * h - q2 * ((c0 - t0) >> v)) & mb;
  for (std::uint64_t i = off; i < len; i += step, s = (s + q2) & mb) {
    Progression w[2];
    int nw = 0;
    if (s == 0) {
      w[nw++] = Progression{0, (bits + 1) / 2};
    } else {
      const int e = __builtin_ctz(s);
      if (e % 2 != 0) continue;
      const int half = e / 2, m = bits - e;
      const std::uint32_t u = s >> e;
      if (m <= 2) {
        if (m == 2 && (u & 3) != 1) continue;
        w[nw++] = Progression{1u << half, half + 1};
      } else {
        if ((u & 7) != 1) continue;
        std::uint32_t r = 1;  // the inverse square root, then the root
        for (int k = 0; k < 5; ++k) r = r * ((3u - u * r * r) >> 1);
        r *= u;
        if (((r * r - u) & mask(m)) != 0) {
          if (!each(lo + static_cast<std::uint32_t>(i))) return false;
          continue;
        }
        w[nw++] = Progression{(r << half) & mb, half + m - 1};
        w[nw++] = Progression{((0u - r) << half) & mb, half + m - 1};
      }
    }
    for (int k = 0; k < nw; ++k) {
      const std::uint32_t mk = mask(w[k].k);
      const std::uint32_t x = ((w[k].r - h) * inv) & mk;
      if (((x - x0) & mk) < n && !f(Progression{x, w[k].k})) return false;
    }
  }
  return true;
}

}  // namespace eq
