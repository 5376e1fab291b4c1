// The mapping of a window onto the screen, one direction at a time: which
// screen positions each world offset reaches, and the groups of world
// offsets that reach the same ones (the words are those of raster.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "graphics/screen.h"

namespace eq {

// World offsets [w0, w1) of one direction reach screen positions [p0, p1).
struct Group {
  std::uint32_t w0, w1;
  std::int32_t p0, p1;
};

// The groups of one direction in order, at most one per screen column or row.
struct Groups {
  std::array<Group, Screen::width> v;
  std::size_t n = 0;
  const Group& operator[](std::size_t i) const { return v[i]; }
  void push_back(const Group& g) { v[n++] = g; }
};

// The groups of one direction as last worked out, with what they were worked
// out for.
struct MappedAxis {
  bool valid = false;
  std::uint32_t n = 0;
  float ratio = 0;
  std::int32_t limit = 0;
  Groups groups;
};

// The screen position of a window offset: offset x ratio, formed exactly and
// truncated toward zero (saturating at the top of the 32-bit range, which a
// window's ratio never reaches). ratio is finite and not negative.
std::int32_t map_offset(std::uint32_t offset, float ratio);

// The groups of n world offsets mapped by ratio onto positions 1 to
// limit - 1 (position 0 is never plotted): from the cache when it holds this
// mapping, else worked out into the cache when there is one, else into local.
const Groups& map_axis(MappedAxis* cache, std::uint32_t n, float ratio, std::int32_t limit,
                       Groups& local);

// The groups of n world offsets mapped by ratio onto positions 1 to
// limit - 1, for a screen of any size (limit up to 2^31 - 1).
std::vector<Group> map_axis(std::uint32_t n, float ratio, std::int32_t limit);

// The groups [first, last) of v that reach into positions [p0, p1).
std::pair<std::size_t, std::size_t> reaching(const Groups& v, std::int32_t p0, std::int32_t p1);

}  // namespace eq
