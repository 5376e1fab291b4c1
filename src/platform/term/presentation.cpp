// The three presentations over their encoders (kitty.h, sixel.h, blocks.h):
// each picks the size its frames are drawn at. Pixel pictures fit the whole
// cells (some terminals count their border in the pixel size) and keep the
// last row free, so that drawing them never scrolls.
#include "platform/term/presentation.h"

#include <algorithm>

#include "graphics/screen.h"
#include "platform/term/blocks.h"
#include "platform/term/kitty.h"
#include "platform/term/sixel.h"

namespace eq {

namespace {

constexpr int max_sixel_side = 1000;  // xterm's largest sixel image by default

// The largest size of the screen's shape within w x h, at least 1 x 1.
void fit(int w, int h, int& out_w, int& out_h) {
  if (static_cast<long long>(w) * Screen::height <= static_cast<long long>(h) * Screen::width) {
    out_w = w;
    out_h = static_cast<int>(static_cast<long long>(w) * Screen::height / Screen::width);
  } else {
    out_h = h;
    out_w = static_cast<int>(static_cast<long long>(h) * Screen::width / Screen::height);
  }
  out_w = std::max(out_w, 1);
  out_h = std::max(out_h, 1);
}

// The pixels of the whole cells above the last row; 0 when the terminal
// tells no pixel size.
int room_w(const Area& a) {
  return a.w / a.cols * a.cols;
}
int room_h(const Area& a) {
  return a.h / a.rows * (a.rows - 1);
}

class Kitty final : public Presentation {
 public:
  std::string frame(const Screen& s, const Area& a) const override {
    int w = Screen::width, h = Screen::height;
    if (room_w(a) <= 0 || room_h(a) <= 0)  // no pixel size: the terminal stretches the frame
      return "\x1b[H" + encode_kitty(s, w, h, a.cols, std::max(a.rows - 1, 1));
    fit(room_w(a), room_h(a), w, h);
    return "\x1b[H" + encode_kitty(s, w, h);
  }
  std::string finish() const override { return kitty_delete(); }
  bool opens_string() const override { return true; }
};

class Sixel final : public Presentation {
 public:
  std::string frame(const Screen& s, const Area& a) const override {
    int w = Screen::width, h = Screen::height;
    if (room_w(a) > 0 && room_h(a) > 0)
      fit(std::min(room_w(a), max_sixel_side), std::min(room_h(a), max_sixel_side), w, h);
    return "\x1b[H" + encode_sixel(s, w, h);
  }
  bool opens_string() const override { return true; }
};

class Blocks final : public Presentation {
 public:
  std::string frame(const Screen& s, const Area& a) const override {
    return encode_blocks(s, a.cols, a.rows);
  }
  bool opens_string() const override { return false; }
};

}  // namespace

std::unique_ptr<Presentation> kitty_presentation() {
  return std::make_unique<Kitty>();
}
std::unique_ptr<Presentation> sixel_presentation() {
  return std::make_unique<Sixel>();
}
std::unique_ptr<Presentation> blocks_presentation() {
  return std::make_unique<Blocks>();
}

}  // namespace eq
