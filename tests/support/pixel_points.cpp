// The literal offsets of a pixel; see pixel_points.h. The offsets that light
// a pixel run without a gap, so only the offsets near its two ends, p / ratio
// and (p + 1) / ratio, are tried, one by one.
#include "support/pixel_points.h"

#include <algorithm>
#include <cmath>

namespace eqtest {

std::int64_t literal_pixel(std::uint32_t w, float ratio) {
  return static_cast<std::int64_t>(std::trunc(static_cast<double>(w) * ratio));
}

OffsetRange literal_offsets(std::uint32_t n, float ratio, int p) {
  const auto lands = [n, ratio, p](std::int64_t w) {
    if (w < 0 || w >= n) return false;
    const std::int64_t p0 = literal_pixel(static_cast<std::uint32_t>(w), ratio);
    const std::int64_t p1 =
        ratio > 1 ? literal_pixel(static_cast<std::uint32_t>(w + 1), ratio) : p0 + 1;
    return p0 <= p && p < p1;
  };
  const auto near = [ratio](int q) {
    return static_cast<std::int64_t>(std::floor(q / static_cast<double>(ratio)));
  };
  OffsetRange r{-1, -2};
  for (std::int64_t w = near(p) - 3; r.lo < 0 && w <= near(p) + 3; ++w)
    if (lands(w)) r.lo = w;
  if (r.lo < 0) return OffsetRange{};
  const std::int64_t last = std::min<std::int64_t>(near(p + 1) + 3, std::int64_t{n} - 1);
  for (std::int64_t w = last; r.hi < r.lo && w >= last - 8; --w)
    if (lands(w)) r.hi = w;
  return r;
}

}  // namespace eqtest
