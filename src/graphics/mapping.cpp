// The mapping of a window onto the screen; see mapping.h. With a ratio above
// 1 each world offset fills a block up to where the next one begins;
// otherwise it lights the one position it maps to, which it may share with
// its neighbours.
#include "graphics/mapping.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

namespace eq {

namespace {

// The first offset in [0, n] whose position is at least p (n when none is),
// searched from a guess that is off by a step or two at most.
std::uint32_t first_at(std::uint32_t n, float ratio, std::int32_t p, double guess) {
  std::uint32_t g = guess >= static_cast<double>(n) ? n : static_cast<std::uint32_t>(guess);
  while (g > 0 && map_offset(g - 1, ratio) >= p) --g;
  while (g < n && map_offset(g, ratio) < p) ++g;
  return g;
}

// The groups in order into v (which is empty): Groups, or a vector for a
// screen wider than Groups holds.
template <typename Out>
void axis_groups(std::uint32_t n, float ratio, std::int32_t limit, Out& v) {
  if (ratio > 1) {
    std::int32_t next = 0;  // where world offset w begins
    for (std::uint32_t w = 0; w < n && next < limit; ++w) {
      const std::int32_t p0 = std::max(next, 1);
      next = map_offset(w + 1, ratio);
      const std::int32_t p1 = std::min(next, limit);
      if (p0 < p1) v.push_back({w, w + 1, p0, p1});
    }
    return;
  }
  if (ratio == 1) {  // one world offset per position, the default camera's case
    for (std::uint32_t w = 1; w < n && w < static_cast<std::uint32_t>(limit); ++w)
      v.push_back({w, w + 1, static_cast<std::int32_t>(w), static_cast<std::int32_t>(w) + 1});
    return;
  }
  const double step = 1.0 / static_cast<double>(ratio);  // world offsets per position
  std::uint32_t w0 = first_at(n, ratio, 1, std::ceil(step));
  for (std::int32_t p = 1; p < limit && w0 < n; ++p) {
    std::uint32_t w1 = first_at(n, ratio, p + 1, static_cast<double>(w0) + step);
    if (w0 < w1) v.push_back({w0, w1, p, p + 1});
    w0 = w1;
  }
}

}  // namespace

std::int32_t map_offset(std::uint32_t offset, float ratio) {
  // ratio = m x 2^e exactly; offset x m needs at most 31 + 24 bits.
  const auto bits = std::bit_cast<std::uint32_t>(ratio);
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  std::uint64_t m = bits & 0x7FFFFF;
  int e = -149;  // subnormal
  if (biased != 0) {
    m |= 0x800000;
    e = biased - 150;
  }
  const std::uint64_t p = std::uint64_t{offset} * m;
  std::uint64_t v;
  if (e >= 0) {
    v = e >= 32 || p > (std::uint64_t{INT32_MAX} >> e) ? std::uint64_t{INT32_MAX} : p << e;
  } else {
    v = -e >= 64 ? 0 : p >> -e;  // the shift truncates toward zero
  }
  return static_cast<std::int32_t>(std::min<std::uint64_t>(v, INT32_MAX));
}

const Groups& map_axis(MappedAxis* a, std::uint32_t n, float ratio, std::int32_t limit,
                       Groups& local) {
  if (a == nullptr) {
    local.n = 0;
    axis_groups(n, ratio, limit, local);
    return local;
  }
  if (!a->valid || a->n != n || a->ratio != ratio || a->limit != limit) {
    a->groups.n = 0;
    axis_groups(n, ratio, limit, a->groups);
    a->valid = true;
    a->n = n;
    a->ratio = ratio;
    a->limit = limit;
  }
  return a->groups;
}

std::vector<Group> map_axis(std::uint32_t n, float ratio, std::int32_t limit) {
  std::vector<Group> v;
  axis_groups(n, ratio, limit, v);
  return v;
}

std::pair<std::size_t, std::size_t> reaching(const Groups& v, std::int32_t p0, std::int32_t p1) {
  const Group* b = v.v.data();
  const Group* e = b + v.n;
  const Group* f = std::partition_point(b, e, [p0](const Group& s) { return s.p1 <= p0; });
  const Group* l = std::partition_point(f, e, [p1](const Group& s) { return s.p0 < p1; });
  return {static_cast<std::size_t>(f - b), static_cast<std::size_t>(l - b)};
}

}  // namespace eq
