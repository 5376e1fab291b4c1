// The screen as a binary PPM; see ppm.h.
#include "graphics/ppm.h"

#include <cstdint>
#include <string>

namespace eq {

std::string ppm_picture(const Screen& s) {
  std::string out =
      "P6\n" + std::to_string(Screen::width) + " " + std::to_string(Screen::height) + "\n255\n";
  const std::size_t head = out.size();
  out.resize(head + s.px.size() * 3);
  std::size_t at = head;
  for (const std::uint8_t p : s.px) {
    const std::uint32_t rgb = palette[p & 15];
    out[at++] = static_cast<char>(rgb >> 16);
    out[at++] = static_cast<char>((rgb >> 8) & 0xFF);
    out[at++] = static_cast<char>(rgb & 0xFF);
  }
  return out;
}

}  // namespace eq
