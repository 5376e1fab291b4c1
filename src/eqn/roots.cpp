// The lifting of roots modulo 2^k; see roots.h. Every value is kept modulo
// 2^32 in uint32_t, where products and sums wrap as the evaluator's do, and
// compared under the mask of the bits in question: p(y) modulo 2^k depends
// only on y modulo 2^k, which is what makes the lifting exact.
#include "eqn/roots.h"

#include <algorithm>

namespace eq {

namespace {

std::uint32_t mask(int k) {
  return k >= 32 ? ~0u : (1u << k) - 1;
}

struct Search {
  const ModPoly& p;
  std::uint32_t t, lo;
  std::uint64_t n;
  std::uint32_t& budget;
  bool out_of_budget = false;
  std::uint32_t* out = nullptr;  // every root is kept here, none ends the search
  std::uint32_t most = 0, count = 0;
};

// Whether the class r modulo 2^k holds a value of the range: its first value
// from lo on lies within n of lo.
bool meets(const Search& s, std::uint32_t r, int k) {
  const std::uint32_t off = (r - s.lo) & mask(k);
  return off < s.n;
}

// r is a root modulo 2^k; finds a root modulo 2^bits in its class.
bool lift(Search& s, std::uint32_t r, int k, std::uint32_t& y) {
  if (k == s.p.bits) {
    y = r;
    if (!s.out) return true;
    s.out[s.count++] = s.lo + ((r - s.lo) & mask(k));
    return s.count == s.most;
  }
  const std::uint32_t m = mask(k + 1);
  const std::uint32_t both[2] = {r, r | (1u << k)};
  for (const std::uint32_t c : both) {
    if (((eval_mod(s.p, c) - s.t) & m) != 0 || !meets(s, c, k + 1)) continue;
    if (s.budget == 0) {
      s.out_of_budget = true;
      return false;
    }
    --s.budget;
    if (lift(s, c, k + 1, y)) return true;
    if (s.out_of_budget) return false;
  }
  return false;
}

}  // namespace

std::uint32_t eval_mod(const ModPoly& p, std::uint32_t y) {
  std::uint32_t v = 0;
  for (int j = p.deg; j >= 0; --j) v = v * y + p.a[j];
  return v & mask(p.bits);
}

Root root_in(const ModPoly& p, std::uint32_t t, std::uint32_t lo, std::uint64_t n, std::uint32_t& y,
             std::uint32_t& budget) {
  if (n == 0) return Root::none;
  Search s{p, t, lo, n, budget};
  if (lift(s, 0, 0, y)) return Root::found;
  return s.out_of_budget ? Root::gave_up : Root::none;
}

namespace {

struct Every {
  const ModPoly& p;
  std::uint32_t t, lo;
  std::uint64_t n;
  Progression* out;
  int cap;
  int& count;
  std::uint32_t& budget;
  bool out_of_room = false;
};

bool keep(Every& s, std::uint32_t r, int k) {
  if (s.count == s.cap) {
    s.out_of_room = true;
    return false;
  }
  s.out[s.count++] = Progression{r, k};
  return true;
}

// The class r modulo 2^k, which meets the range: p(r + 2^k z) - t is
// sum c[i] z^i with c[0] = p(r) - t and c[i] = b[i] 2^(ik), b[i] the
// coefficients of p(r + z) (a Taylor shift, exact modulo 2^32 since it takes
// only integer combinations). When every c[i] is 0 modulo 2^bits the whole
// class is roots. Else let 2^v be the highest power of 2 dividing them all:
// a root needs sum (c[i] / 2^v) z^i even, which for z = 0 says c[0] has more
// than v low zeros and for z = 1 that an even count of the c[i] have exactly
// v; z modulo 2 is the next bit of y, so only those bits are lifted. (That
// prunes a class as soon as its low bits rule it out: y - x = 2^j u, u odd,
// squared has exactly 2j zeros, and the class dies at bit j + 1, not 2j.)
bool every(Every& s, std::uint32_t r, int k) {
  const ModPoly& p = s.p;
  const std::uint32_t m = mask(p.bits);
  std::uint32_t c[7] = {};
  for (int j = 0; j <= p.deg; ++j) c[j] = p.a[j];
  for (int d = 0; d < p.deg; ++d)
    for (int j = p.deg - 1; j >= d; --j) c[j] += r * c[j + 1];
  c[0] -= s.t;
  int v = 32;
  for (int i = 0; i <= p.deg; ++i) {
    c[i] = i * k >= p.bits ? 0 : (c[i] << (i * k)) & m;
    if (c[i] != 0) v = std::min(v, __builtin_ctz(c[i]));
  }
  if (v >= p.bits) return keep(s, r, k);
  int odd = 0;  // how many c[i] have exactly v low zeros
  for (int i = 0; i <= p.deg; ++i) odd += c[i] != 0 && __builtin_ctz(c[i]) == v;
  const bool even[2] = {c[0] == 0 || __builtin_ctz(c[0]) > v, odd % 2 == 0};
  const std::uint32_t m1 = mask(k + 1);
  for (int b = 0; b < 2; ++b) {
    if (!even[b]) continue;  // never both at k = bits: there c[0] alone is left, and not 0
    const std::uint32_t next = r | (static_cast<std::uint32_t>(b) << k);
    if (((next - s.lo) & m1) >= s.n) continue;
    if (s.budget == 0) return false;
    --s.budget;
    if (!every(s, next, k + 1)) return false;
  }
  return true;
}

// The inverse of odd a modulo 2^32 by Newton's iteration: each step doubles
// the bits that are right, from 3 (a * a = 1 modulo 8 for odd a).
std::uint32_t inverse(std::uint32_t a) {
  std::uint32_t x = a;
  for (int i = 0; i < 4; ++i) x *= 2 - a * x;
  return x;
}

// The roots of a2 y^2 + a1 y + a0 = t with a2 odd and a1 even, from the
// square they complete: with h = a1 / 2, a2 p(y) = (a2 y + h)^2 - h^2 + a2 a0,
// so p(y) = t exactly when w = a2 y + h has w^2 = s, s = a2 t + h^2 - a2 a0
// (a2 is invertible). (h is a1 / 2 only modulo 2^(bits - 1), but h^2 does
// not depend on the bit left, and the squares w^2 = s are the same for w
// and w + 2^(bits - 1).) w^2 = 0 holds for w = 0 modulo 2^ceil(bits / 2);
// else s = 4^m u with u odd (an odd count of zeros has no root), w = 2^m w'
// and w'^2 = u modulo 2^n, n = bits - 2m: for n <= 2 every odd w' (u = 1
// modulo 4 when n = 2), for n >= 3 the classes +-r modulo 2^(n - 1) of a
// square root r of u, which exists when u = 1 modulo 8. Each class of w is
// one of y = (w - h) / a2. False when r was not found, for the lifting.
bool completed(Every& s, std::uint32_t& budget_out) {
  const ModPoly& p = s.p;
  const int bits = p.bits;
  const std::uint32_t m = mask(bits);
  const std::uint32_t a2 = p.a[2] & m, h = (p.a[1] & m) >> 1, inv = inverse(a2);
  const std::uint32_t sq = (a2 * s.t + h * h - a2 * p.a[0]) & m;
  Progression w[2];
  int nw = 0;
  if (sq == 0) {
    w[nw++] = Progression{0, (bits + 1) / 2};
  } else {
    const int e = __builtin_ctz(sq);
    if (e % 2 != 0) return true;
    const int half = e / 2, n = bits - e;
    const std::uint32_t u = sq >> e;
    if (n <= 2) {
      if (n == 2 && (u & 3) != 1) return true;
      w[nw++] = Progression{1u << half, half + 1};
    } else {
      if ((u & 7) != 1) return true;
      // The inverse square root by Newton's iteration, from 1 (right modulo 8
      // for u = 1 modulo 8): the bits that are right go 3, 4, 6, 10, 18, 34;
      // halving an even value loses only the top bit, which x^2 ignores.
      std::uint32_t x = 1;
      for (int i = 0; i < 5; ++i) x = x * ((3u - u * x * x) >> 1);
      const std::uint32_t r = u * x;
      if (((r * r - u) & mask(n)) != 0) return false;
      w[nw++] = Progression{(r << half) & m, half + n - 1};
      w[nw++] = Progression{((0u - r) << half) & m, half + n - 1};
    }
  }
  if (budget_out == 0) return false;
  --budget_out;
  for (int i = 0; i < nw; ++i) {
    const std::uint32_t mk = mask(w[i].k);
    const std::uint32_t y = ((w[i].r - h) * inv) & mk;
    if (((y - s.lo) & mk) < s.n && !keep(s, y, w[i].k)) return false;
  }
  return true;
}

// The roots of a2 y^2 + a1 y + a0 = t (a2 not 0) of any parity. With 2^v
// the highest power of 2 dividing a2, a1 and a0 - t, p(y) = t modulo 2^bits
// exactly when q(y) = 0 modulo 2^(bits - v), q the three divided by 2^v, one
// of which is odd; q reads only y's low bits - v, so its classes are p's.
// q(y) modulo 2 is (q2 + q1) y + q0 (y^2 = y modulo 2), and q'(y) = 2 q2 y +
// q1 is q1 modulo 2: where q1 is odd each root modulo 2 lifts to exactly one
// root modulo 2^(bits - v), found by Newton's steps, each of which doubles
// the bits that are right (y - q(y) / q'(y): q(y + d) = q(y) + d q'(y)
// modulo d^2); where q1 is even and q2 odd the square completes; where both
// are even q0 is odd and q(y) is odd at every y. False when a result fails
// its check, for the lifting.
bool quadratic(Every& s, std::uint32_t& budget) {
  const ModPoly& p = s.p;
  const std::uint32_t m = mask(p.bits);
  const std::uint32_t c2 = p.a[2] & m, c1 = p.a[1] & m, c0 = (p.a[0] - s.t) & m;
  const int v = __builtin_ctz(c2 | c1 | c0);  // below bits: c2 is not 0
  ModPoly q;
  q.deg = 2;
  q.bits = p.bits - v;
  q.a[0] = c0 >> v;
  q.a[1] = c1 >> v;
  q.a[2] = c2 >> v;
  if ((q.a[1] & 1) == 0 && (q.a[2] & 1) == 0) return true;  // q0 odd: no root
  Every r{q, 0, s.lo, s.n, s.out, s.cap, s.count, s.budget};
  if ((q.a[1] & 1) == 0) {
    const bool done = completed(r, budget);
    s.out_of_room = r.out_of_room;
    return done;
  }
  if (budget == 0) return false;
  --budget;
  const std::uint32_t mq = mask(q.bits);
  for (std::uint32_t y : {0u, 1u}) {
    if ((eval_mod(q, y) & 1) != 0) continue;
    // inv, 1 / q'(y), is taken one Newton step along with y: right to 3 bits
    // at the start (odd a has a * a = 1 modulo 8), to at least as many bits
    // as y after each step, since q'(y) modulo 2^r reads only y modulo 2^r.
    std::uint32_t inv = 2 * q.a[2] * y + q.a[1];
    for (int right = 1; right < q.bits; right *= 2) {
      y -= eval_mod(q, y) * inv;
      inv *= 2u - (2 * q.a[2] * y + q.a[1]) * inv;
    }
    y &= mq;
    if (eval_mod(q, y) != 0) return false;
    if (((y - s.lo) & mq) < s.n && !keep(s, y, q.bits)) return false;
  }
  return true;
}

}  // namespace

Root all_roots(const ModPoly& p, std::uint32_t t, std::uint32_t lo, std::uint64_t n,
               Progression* out, int cap, int& count, std::uint32_t& budget) {
  count = 0;
  if (n == 0) return Root::none;
  const std::uint32_t m = mask(p.bits);
  ModPoly q = p;
  while (q.deg > 0 && (q.a[q.deg] & m) == 0) --q.deg;
  Every s{q, t, lo, n, out, cap, count, budget};
  if (q.deg <= 1) {
    // a1 y = t - a0 modulo 2^bits, a1 = 2^z u with u odd: no root unless
    // t - a0 has z low zeros, then y = ((t - a0) / 2^z) / u modulo 2^(bits - z).
    if (budget == 0) return Root::gave_up;
    --budget;
    const std::uint32_t d = (t - q.a[0]) & m, a1 = q.deg == 1 ? q.a[1] & m : 0;
    if (a1 == 0) return d == 0 && keep(s, 0, 0) ? Root::found : Root::none;
    const int z = __builtin_ctz(a1);
    if ((d & ((1u << z) - 1)) != 0) return Root::none;
    const int k = p.bits - z;
    const std::uint32_t r = ((d >> z) * inverse(a1 >> z)) & mask(k);
    if (((r - lo) & mask(k)) >= n) return Root::none;
    keep(s, r, k);
    return Root::found;
  }
  if (q.deg == 2) {
    const int before = count;
    const std::uint32_t left = budget;
    if (quadratic(s, budget)) return count > 0 ? Root::found : Root::none;
    if (s.out_of_room || budget == 0) return Root::gave_up;
    count = before;  // no square root found: lifted instead
    budget = left;
  }
  const bool done = every(s, 0, 0);
  if (!done) return Root::gave_up;
  return count > 0 ? Root::found : Root::none;
}

bool quadratic_of(const ModPoly& p, Quadratic& q) {
  const std::uint32_t m = mask(p.bits);
  const std::uint32_t a2 = p.a[2] & m, a1 = p.a[1] & m;
  if (p.deg != 2 || a2 == 0) return false;
  q.v = __builtin_ctz(a2 | a1);  // below bits: a2 is not 0
  q.bits = p.bits - q.v;
  q.a0 = p.a[0] & m;
  q.q2 = a2 >> q.v;
  q.q1 = a1 >> q.v;
  q.inv = inverse(q.q2 | 1);
  q.hh = (q.q1 >> 1) * (q.q1 >> 1);
  q.s0 = std::uint64_t{q.q1} * q.q1;
  q.kind = (q.q2 & 1) == 0   ? Quadratic::newton
           : (q.q1 & 1) == 0 ? Quadratic::complete
                             : Quadratic::complete_odd;
  return true;
}

// For q2 odd and q1 even, q2 y^2 + q1 y = t' modulo 2^bits is the square
// completed() solves: w = q2 y + h, h = q1 / 2, w^2 = q2 t' + h^2 (a0 is 0
// in the reduced equation). For q2 and q1 odd, 4 q2 (q2 y^2 + q1 y - t') =
// (2 q2 y + q1)^2 - S with S = q1^2 + 4 q2 t', and 4 q2 has exactly two
// factors 2: so y is a root modulo 2^bits exactly when w = 2 q2 y + q1 has
// w^2 = S modulo 2^(bits + 2). w is odd, so S must be 1 modulo 8 (t' even),
// and then w = +-r modulo 2^(bits + 1) for a square root r of S; each gives
// y = (w - q1) / 2 / q2 modulo 2^bits, one class of bits each (+r and -r
// differ there, r being odd). For q2 even q1 is odd, and q2 y^2 + q1 y is
// one to one modulo 2^bits (its difference from y to y + 1 is odd): its one
// root is lifted from y = t' modulo 2 by Newton's steps, as quadratic() does.
int quadratic_roots(const Quadratic& q, std::uint32_t t, std::uint32_t lo, std::uint64_t n,
                    Progression* out) {
  const std::uint32_t d = t - q.a0;
  if (q.v > 0 && (d << (32 - q.v)) != 0) return 0;  // t - a0 not a multiple of 2^v
  const int bits = q.bits;
  const std::uint32_t m = mask(bits), tr = (d >> q.v) & m;
  int count = 0;
  const auto keep_class = [&](std::uint32_t y, int k) {
    const std::uint32_t mk = mask(k);
    if (((y - lo) & mk) < n) out[count++] = Progression{y & mk, k};
  };
  switch (q.kind) {
    case Quadratic::complete: {
      const std::uint32_t h = q.q1 >> 1, sq = (q.q2 * tr + q.hh) & m;
      if (sq == 0) {
        keep_class((0u - h) * q.inv, (bits + 1) / 2);
        return count;
      }
      const int e = __builtin_ctz(sq);
      if (e % 2 != 0) return 0;
      const int half = e / 2, rest = bits - e;
      const std::uint32_t u = sq >> e;
      if (rest <= 2) {
        if (rest == 2 && (u & 3) != 1) return 0;
        keep_class(((1u << half) - h) * q.inv, half + 1);
        return count;
      }
      if ((u & 7) != 1) return 0;
      std::uint32_t x = 1;  // the inverse square root of u, as in completed()
      for (int i = 0; i < 5; ++i) x = x * ((3u - u * x * x) >> 1);
      const std::uint32_t r = u * x;
      if (((r * r - u) & mask(rest)) != 0) return -1;
      keep_class(((r << half) - h) * q.inv, half + rest - 1);
      keep_class((((0u - r) << half) - h) * q.inv, half + rest - 1);
      return count;
    }
    case Quadratic::complete_odd: {
      if ((tr & 1) != 0) return 0;  // S = 5 modulo 8: no odd square
      const int wide = bits + 2;
      const std::uint64_t mw = (std::uint64_t{1} << wide) - 1;
      const std::uint64_t s = (q.s0 + 4 * std::uint64_t{q.q2} * tr) & mw;
      // The inverse square root of s modulo 2^wide (at most 34 bits): from 1,
      // right modulo 8, the bits that are right go 3, 4, 6, 10, 18, 34.
      std::uint64_t x = 1;
      for (int i = 0; i < 5; ++i) x = x * ((3u - s * x * x) >> 1);
      const std::uint64_t r = (s * x) & mw;
      if (((r * r - s) & mw) != 0) return -1;
      for (const std::uint64_t w : {r, (0 - r) & mw}) {
        const auto half = static_cast<std::uint32_t>(((w - q.q1) & mw) >> 1);
        keep_class(half * q.inv, bits);
      }
      return count;
    }
    case Quadratic::newton: {
      std::uint32_t y = tr & 1;
      const auto f = [&](std::uint32_t z) { return (q.q2 * z + q.q1) * z - tr; };
      std::uint32_t inv = 2 * q.q2 * y + q.q1;  // 1 / (2 q2 y + q1), right to 3 bits
      for (int right = 1; right < bits; right *= 2) {
        y -= f(y) * inv;
        inv *= 2u - (2 * q.q2 * y + q.q1) * inv;
      }
      if ((f(y) & m) != 0) return -1;
      keep_class(y, bits);
      return count;
    }
  }
  return -1;
}

namespace {

// The tracked root of target t (t - a0 a multiple of 2^v, reduced tr): the
// one root (newton), or the square root of S that is 1 modulo 4
// (complete_odd), the one branch whose series in the target's index has the
// factors 2 RootSteps relies on (every term past the first has at least
// two, so r stays r modulo 4); false where it was not found.
bool tracked(const Quadratic& q, std::uint32_t tr, std::uint64_t& value) {
  const std::uint32_t m = mask(q.bits);
  if (q.kind == Quadratic::newton) {
    std::uint32_t y = tr & 1;
    const auto f = [&](std::uint32_t z) { return (q.q2 * z + q.q1) * z - tr; };
    std::uint32_t inv = 2 * q.q2 * y + q.q1;
    for (int right = 1; right < q.bits; right *= 2) {
      y -= f(y) * inv;
      inv *= 2u - (2 * q.q2 * y + q.q1) * inv;
    }
    value = y & m;
    return (f(y) & m) == 0;
  }
  const std::uint64_t mw = (std::uint64_t{1} << (q.bits + 2)) - 1;
  const std::uint64_t sq = (q.s0 + 4 * std::uint64_t{q.q2} * tr) & mw;
  std::uint64_t x = 1;
  for (int i = 0; i < 5; ++i) x = x * ((3u - sq * x * x) >> 1);
  std::uint64_t r = (sq * x) & mw;
  if ((r & 3) != 1) r = (0 - r) & mw;
  value = r;
  return ((r * r - sq) & mw) == 0;
}

// Whether value is target tr's tracked root, by one product.
bool is_tracked(const Quadratic& q, std::uint32_t tr, std::uint64_t value) {
  if (q.kind == Quadratic::newton) {
    const auto y = static_cast<std::uint32_t>(value);
    return (((q.q2 * y + q.q1) * y - tr) & mask(q.bits)) == 0;
  }
  const std::uint64_t mw = (std::uint64_t{1} << (q.bits + 2)) - 1;
  const std::uint64_t sq = (q.s0 + 4 * std::uint64_t{q.q2} * tr) & mw;
  return (value & 3) == 1 && ((value * value - sq) & mw) == 0;
}

// The classes of roots that the tracked root value gives, as
// quadratic_roots lists them.
int classes_of(const Quadratic& q, std::uint64_t value, std::uint32_t lo, std::uint64_t n,
               Progression* out) {
  const std::uint32_t m = mask(q.bits);
  int count = 0;
  const auto keep_class = [&](std::uint32_t y) {
    if (((y - lo) & m) < n) out[count++] = Progression{y & m, q.bits};
  };
  if (q.kind == Quadratic::newton) {
    keep_class(static_cast<std::uint32_t>(value));
    return count;
  }
  const std::uint64_t mw = (std::uint64_t{1} << (q.bits + 2)) - 1;
  for (const std::uint64_t w : {value, (0 - value) & mw})
    keep_class(static_cast<std::uint32_t>(((w - q.q1) & mw) >> 1) * q.inv);
  return count;
}

}  // namespace

int stepped_roots(const Quadratic& q, RootSteps& s, std::uint32_t t, std::uint32_t lo,
                  std::uint64_t n, Progression* out) {
  if (q.kind == Quadratic::complete) return quadratic_roots(q, t, lo, n, out);
  const std::uint32_t d = t - q.a0;
  if (q.v > 0 && (d << (32 - q.v)) != 0) return 0;
  const std::uint32_t tr = (d >> q.v) & mask(q.bits);
  if (q.kind == Quadratic::complete_odd && (tr & 1) != 0) return 0;
  constexpr int deg = RootSteps::deg;
  // Not the progression's next target: a new run begins here.
  if (s.have == 0 || (s.have > 1 && t != s.last + s.step)) s.have = 0;
  if (s.have == 1) s.step = t - s.last;
  s.last = t;
  std::uint64_t value = 0;
  if (s.have > deg) {
    // One step of every difference at once: each reads the one above it
    // before that one moves, the last is constant.
    for (int i = 0; i < deg; ++i) s.d[i] += s.d[i + 1];
    if (is_tracked(q, tr, s.d[0])) return classes_of(q, s.d[0], lo, n, out);
    s.have = 0;
  }
  if (!tracked(q, tr, value)) {
    s.have = 0;
    return quadratic_roots(q, t, lo, n, out);
  }
  s.seen[s.have++] = value;
  if (s.have == deg + 1) {
    // The forward differences at the first target, then stepped to the
    // last one solved.
    for (int i = 0; i <= deg; ++i) s.d[i] = s.seen[i];
    for (int k = 1; k <= deg; ++k)
      for (int i = deg; i >= k; --i) s.d[i] -= s.d[i - 1];
    for (int j = 0; j < deg; ++j)
      for (int i = 0; i < deg; ++i) s.d[i] += s.d[i + 1];
  }
  return classes_of(q, value, lo, n, out);
}

std::uint32_t roots_in(const ModPoly& p, std::uint32_t t, std::uint32_t lo, std::uint64_t n,
                       std::uint32_t* out, std::uint32_t most, std::uint32_t& budget) {
  if (n == 0 || most == 0) return 0;
  Search s{p, t, lo, n, budget};
  s.out = out;
  s.most = most;
  std::uint32_t y = 0;
  lift(s, 0, 0, y);
  return s.count;
}

}  // namespace eq
