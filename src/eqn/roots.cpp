// The lifting of roots modulo 2^k; see roots.h. Every value is kept modulo
// 2^32 in uint32_t, where products and sums wrap as the evaluator's do, and
// compared under the mask of the bits in question: p(y) modulo 2^k depends
// only on y modulo 2^k, which is what makes the lifting exact.
#include "eqn/roots.h"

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
