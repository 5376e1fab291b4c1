// The picture's size and place in the terminal, and its resampling; see
// picture.h.
#include "platform/term/picture.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "graphics/screen.h"

namespace eq {

namespace {

// Shown position i of n along a screen side of len pixels: its first screen
// pixel and the one past its last.
void axis(int n, int len, std::vector<int>& lo, std::vector<int>& hi) {
  lo.resize(static_cast<std::size_t>(n));
  hi.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const auto at = static_cast<std::size_t>(i);
    lo[at] = static_cast<int>(static_cast<long long>(i) * len / n);
    hi[at] = n >= len ? lo[at] + 1  // grown: one screen pixel
                      : std::max(static_cast<int>(static_cast<long long>(i + 1) * len / n),
                                 lo[at] + 1);  // shrunk: its slice, never empty
  }
}

}  // namespace

Placement place_picture(int room_w, int room_h) {
  Placement p;
  const int factor = std::min(room_w / Screen::width, room_h / Screen::height);
  if (factor >= 1) {
    p.w = Screen::width * factor;
    p.h = Screen::height * factor;
  } else if (static_cast<long long>(room_w) * Screen::height <=
             static_cast<long long>(room_h) * Screen::width) {
    p.w = room_w;
    p.h = static_cast<int>(static_cast<long long>(room_w) * Screen::height / Screen::width);
  } else {
    p.h = room_h;
    p.w = static_cast<int>(static_cast<long long>(room_h) * Screen::width / Screen::height);
  }
  p.w = std::max(p.w, 1);
  p.h = std::max(p.h, 1);
  p.x = std::max(0, (room_w - p.w) / 2);
  p.y = std::max(0, (room_h - p.h) / 2);
  return p;
}

Resample resample(int w, int h) {
  Resample r;
  r.w = w;
  r.h = h;
  axis(w, Screen::width, r.x0, r.x1);
  axis(h, Screen::height, r.y0, r.y1);
  return r;
}

int pick_colour(const Screen& s, const int* count, std::uint32_t lit) {
  if ((lit & (lit - 1)) == 0) return std::countr_zero(lit);  // one colour: nothing to choose
  int best = 0;
  for (std::uint32_t m = lit; m != 0; m &= m - 1) {
    const int c = std::countr_zero(m);
    const auto cu = static_cast<std::size_t>(c), bu = static_cast<std::size_t>(best);
    if (best == 0 || s.painted[cu] > s.painted[bu] ||
        (s.painted[cu] == s.painted[bu] && count[c] >= count[best]))
      best = c;  // bits run upwards, so a tie goes to the higher code
  }
  return best;
}

void resample_row(const Screen& s, const Resample& r, int y, std::uint8_t* out) {
  const auto yu = static_cast<std::size_t>(y);
  const int y0 = r.y0[yu], y1 = r.y1[yu];
  const std::uint8_t* top = s.px.data() + static_cast<std::size_t>(y0) * Screen::width;
  if (y1 == y0 + 1 && r.w % Screen::width == 0) {  // a whole factor across: each pixel k times
    const int k = r.w / Screen::width;
    for (int x = 0; x < Screen::width; ++x, out += k) std::memset(out, top[x] & 15, k);
    return;
  }
  if (y1 == y0 + 1 && r.w >= Screen::width) {  // grown across and one row: nearest neighbour
    for (int x = 0; x < r.w; ++x) out[x] = top[r.x0[static_cast<std::size_t>(x)]] & 15;
    return;
  }
  for (int x = 0; x < r.w; ++x) {
    const auto xu = static_cast<std::size_t>(x);
    const int sx0 = r.x0[xu], sx1 = r.x1[xu];
    const std::uint8_t first = top[sx0] & 15;
    bool one = true;  // most pixels cover one colour only (black, mostly): no counting
    const std::uint8_t* row = top;
    for (int sy = y0; sy < y1 && one; ++sy, row += Screen::width)
      for (int sx = sx0; sx < sx1 && one; ++sx) one = (row[sx] & 15) == first;
    if (one) {
      out[x] = first;
      continue;
    }
    int count[16] = {};
    std::uint32_t lit = 0;
    row = top;
    for (int sy = y0; sy < y1; ++sy, row += Screen::width)
      for (int sx = sx0; sx < sx1; ++sx) {
        const int c = row[sx] & 15;
        ++count[c];
        lit |= 1u << c;
      }
    lit &= ~1u;  // black counts only when nothing else is there
    out[x] = static_cast<std::uint8_t>(lit == 0 ? 0 : pick_colour(s, count, lit));
  }
}

}  // namespace eq
