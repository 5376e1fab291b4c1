// A picture to be written to a file: the colour codes of a screen, row by
// row, each drawn as a square of scale x scale pixels, so that one walk of
// the window gives a larger picture without a blur between its pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/screen.h"

namespace eq {

struct Picture {
  const std::uint8_t* px = nullptr;  // width x height colour codes, row-major
  int width = 0, height = 0;
  int scale = 1;  // 1 to max_scale
};

inline constexpr int max_scale = 8;

inline Picture picture_of(const Screen& s, int scale = 1) {
  return Picture{s.px.data(), Screen::width, Screen::height, scale};
}

// The colour codes (0 to 15) of one row of the picture's screen as written:
// each repeated scale times.
inline void picture_row(const Picture& p, int y, std::vector<std::uint8_t>& out) {
  const std::uint8_t* px = p.px + static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width);
  const auto w = static_cast<std::size_t>(p.width), k = static_cast<std::size_t>(p.scale);
  out.resize(w * k);
  std::uint8_t* o = out.data();
  if (k == 1) {  // the screen's own size: a plain copy, as quick as writing it unscaled
    for (std::size_t x = 0; x < w; ++x) o[x] = px[x] & 15;
    return;
  }
  for (std::size_t x = 0; x < w; ++x)
    for (std::size_t j = 0; j < k; ++j) o[x * k + j] = px[x] & 15;
}

}  // namespace eq
