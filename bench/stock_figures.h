// The figures every benchmark draws: the two axes and eight stock figures of
// different kinds (curves, lines, a hyperbola, a pattern of remainders, a
// lattice), and the windows they are drawn over.
#pragma once

#include <cstdint>

#include "graphics/raster.h"
#include "graphics/screen.h"

namespace eq::stock {

inline const Figure figures[] = {
    {"(y)=(0)", 0, 15},
    {"(x)=(0)", 0, 15},
    {"((x*x)+(y*y))=(40000)", 200, 12},
    {"(y)=((x*2)+(10))", 0, 10},
    {"(x*y)=(5000)", 60, 11},
    {"(((x*x)+(y*y))%(97))=(0)", 0, 14},
    {"((x*x)-(y*y))=(3600)", 80, 13},
    {"(y)=(((x*x)*x)/(900))", 3, 9},
    {"(((x%(16))^2)+((y%(16))^2))=(0)", 0, 3},
    {"((x^2)+((y^2)*2))=(20000)", 150, 6},
};

struct Window {
  std::int32_t sx, sy, ex, ey;
};
inline constexpr Window default_window{-320, 240, 319, -239};

// A screen of random colours, the worst case for an encoder: no runs, no
// repeated rows.
inline Screen noise_picture() {
  Screen s;
  std::uint32_t r = 12345;
  for (auto& p : s.px) {
    r = r * 1664525u + 1013904223u;
    p = static_cast<std::uint8_t>(r >> 28);
  }
  return s;
}

// The default window grown k times each way around its centre.
constexpr Window scaled_window(std::int32_t k) {
  return Window{-320 * k, 240 * k, 320 * k - 1, -240 * k + 1};
}

}  // namespace eq::stock
