// The screen as a binary PPM; see ppm.h.
#include "graphics/ppm.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace eq {

std::string ppm_picture(const Picture& p) {
  const int w = p.width * p.scale, h = p.height * p.scale;
  std::string out = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  const std::size_t head = out.size();
  // The full size is set once, so the writes below go by index and at ends exactly at out.size().
  out.resize(head + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  std::size_t at = head;
  std::vector<std::uint8_t> wide;
  for (int y = 0; y < p.height; ++y) {
    picture_row(p, y, wide);
    const std::size_t from = at;
    for (const std::uint8_t c : wide) {
      // picture_row has masked each code to 0 to 15, which keeps this index within the sixteen
      // colours.
      const std::uint32_t rgb = palette[c];
      out[at++] = static_cast<char>(rgb >> 16);
      out[at++] = static_cast<char>((rgb >> 8) & 0xFF);
      out[at++] = static_cast<char>(rgb & 0xFF);
    }
    // The loop above wrote the first copy, so scale - 1 remain, none at scale 1. With width 3 and
    // scale 2, wide holds 6 codes: one copy of 18 bytes leaves at 36 past from.
    for (int k = 1; k < p.scale; ++k, at += wide.size() * 3)  // its rows are alike
      std::copy_n(out.begin() + static_cast<long>(from), wide.size() * 3,
                  out.begin() + static_cast<long>(at));
  }
  return out;
}

std::string ppm_picture(const Screen& s) {
  return ppm_picture(picture_of(s));
}

}  // namespace eq
