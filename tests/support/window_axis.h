// One direction of a camera window as the literal walk maps it onto the
// screen: which world offsets light which position. Shared by the picture
// checks of the screen and of a sheet of any size.
#pragma once

#include <cstdint>
#include <utility>

namespace eq {

// One direction of the window: n offsets onto scr positions by ratio.
struct WindowAxis {
  std::uint64_t n;
  float ratio;
  // Where offset k begins, exactly: long double holds every such product.
  std::int64_t at(std::uint64_t k) const {
    return static_cast<std::int64_t>(static_cast<long double>(k) * static_cast<long double>(ratio));
  }
  std::int64_t end(std::uint64_t k) const { return ratio > 1 ? at(k + 1) : at(k) + 1; }
  // The first offset k in [lo, n) past which `below` holds no more (it
  // holds for a start of the offsets and for none after).
  template <typename F>
  std::uint64_t first_not(std::uint64_t lo, F&& below) const {
    std::uint64_t hi = n;
    while (lo < hi) {
      const std::uint64_t mid = lo + (hi - lo) / 2;
      if (below(mid))
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  }
  // The offsets [first, last) that light position p (both maps only grow).
  std::pair<std::uint64_t, std::uint64_t> lighting(std::int64_t p) const {
    const std::uint64_t first = first_not(0, [&](std::uint64_t k) { return end(k) <= p; });
    const std::uint64_t last = first_not(first, [&](std::uint64_t k) { return at(k) <= p; });
    return {first, last};
  }
  // The most offsets any one position stands for.
  std::uint64_t most() const {
    if (ratio >= 1) return 1;
    return static_cast<std::uint64_t>(1.0L / static_cast<long double>(ratio)) + 1;
  }
};

}  // namespace eq
