// See warn.h. The blur's own warnings (NaN, infinities) come first; a
// negative blur that one of them already covers is not told twice.
#include "tool/warn.h"

#include "tool/blur.h"

namespace eq {

std::vector<std::string> add_warnings(const std::string& s, float v, long long color) {
  std::vector<std::string> w;
  if (std::string b = blur_warning(s, v); !b.empty()) {
    w.push_back(std::move(b));
  } else if (v < 0) {
    w.emplace_back("a negative blur draws nothing");
  }
  if (color == 0) w.emplace_back("drawn in black on black");  // the figure view's background
  return w;
}

}  // namespace eq
