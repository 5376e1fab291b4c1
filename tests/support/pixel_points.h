// The world offsets of one direction that light a screen position, found
// the literal way: an offset w lands on pixel trunc(w x ratio), formed
// exactly in double, and when a point spans more than a pixel its block
// runs on to where the next point's begins.
#pragma once

#include <cstdint>

namespace eqtest {

// Offsets lo to hi (both included) of a direction of n points light
// position p; lo > hi when none does.
struct OffsetRange {
  std::int64_t lo = 0, hi = -1;
};
OffsetRange literal_offsets(std::uint32_t n, float ratio, int p);

// The pixel offset w lands on.
std::int64_t literal_pixel(std::uint32_t w, float ratio);

}  // namespace eqtest
