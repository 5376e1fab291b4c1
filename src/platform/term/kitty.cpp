// Kitty graphics frames: the resampled screen (picture.h) as a palette PNG
// (graphics/png.h; plain RGB should it fail), base64-encoded and split into
// APC chunks.
// Sending with a=T under one image id makes the terminal drop the previous
// frame with that id.
#include "platform/term/kitty.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/png.h"
#include "graphics/screen.h"
#include "platform/term/picture.h"

namespace eq {

namespace {

constexpr std::size_t chunk_size = 4096;  // base64 bytes per APC, a multiple of 4

// What encode_png asks for a row of the resampled screen: a repeated row
// (one that covers the same screen rows as the row above) is said to be the
// same and not resampled again.
struct Rows {
  const Screen& s;
  const Resample& r;
};
bool resampled_row(const void* ctx, int y, std::uint8_t* codes) {
  const Rows& rows = *static_cast<const Rows*>(ctx);
  if (same_as_above(rows.r, y)) return true;
  resample_row(rows.s, rows.r, y, codes);
  return false;
}

// The resampled screen as RGB bytes, uncompressed.
std::vector<std::uint8_t> plain_rgb(const Screen& s, const Resample& r) {
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h) * 3);
  std::vector<std::uint8_t> codes(static_cast<std::size_t>(r.w));
  for (int y = 0; y < r.h; ++y) {
    if (!same_as_above(r, y)) resample_row(s, r, y, codes.data());
    for (const std::uint8_t c : codes) {
      out.push_back(static_cast<std::uint8_t>(palette[c] >> 16));
      out.push_back(static_cast<std::uint8_t>(palette[c] >> 8));
      out.push_back(static_cast<std::uint8_t>(palette[c]));
    }
  }
  return out;
}

std::string base64(const std::vector<std::uint8_t>& in) {
  static constexpr char digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= in.size(); i += 3) {
    const std::uint32_t v = std::uint32_t{in[i]} << 16 | std::uint32_t{in[i + 1]} << 8 | in[i + 2];
    out += digits[v >> 18];
    out += digits[v >> 12 & 63];
    out += digits[v >> 6 & 63];
    out += digits[v & 63];
  }
  if (i < in.size()) {
    const bool two = i + 1 < in.size();
    const std::uint32_t v = std::uint32_t{in[i]} << 16 | (two ? std::uint32_t{in[i + 1]} << 8 : 0);
    out += digits[v >> 18];
    out += digits[v >> 12 & 63];
    out += two ? digits[v >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

// The frame of a picture's bytes: a PNG (f=100, which tells its own size)
// or w x h RGB (f=24), transmitted and shown at once; no reply (q=2); the
// cursor stays (C=1).
std::string kitty_frame(const std::vector<std::uint8_t>& bytes, bool png, int w, int h,
                        const KittyPlace& at) {
  const std::string data = base64(bytes);
  std::string keys = std::string("a=T,") + (png ? "f=100," : "f=24,") +
                     "q=2,C=1,i=" + std::to_string(kitty_image_id);
  if (!png) keys += ",s=" + std::to_string(w) + ",v=" + std::to_string(h);
  if (at.cols > 0) keys += ",c=" + std::to_string(at.cols);
  if (at.rows > 0) keys += ",r=" + std::to_string(at.rows);
  if (at.x > 0) keys += ",X=" + std::to_string(at.x);
  if (at.y > 0) keys += ",Y=" + std::to_string(at.y);

  std::string out;
  out.reserve(data.size() + data.size() / chunk_size * 16 + 96);
  std::size_t pos = 0;
  do {
    const std::size_t n = std::min(chunk_size, data.size() - pos);
    const bool more = pos + n < data.size();
    out += "\x1b_G";
    if (pos == 0) out += keys + ',';
    out += more ? "m=1;" : "m=0;";
    out.append(data, pos, n);
    out += "\x1b\\";
    pos += n;
  } while (pos < data.size());
  return out;
}

}  // namespace

std::string encode_kitty(const Screen& s, int w, int h, const KittyPlace& at) {
  assert(w > 0 && h > 0 && "a kitty frame needs a size");
  const Resample r = resample(w, h);
  const Rows rows{s, r};
  std::vector<std::uint8_t> bytes;
  // Any repeat: a grown pixel spans bytes, and text repeats in patterns.
  if (encode_png(w, h, PngRows{resampled_row, &rows}, PngMatch::any, bytes))
    return kitty_frame(bytes, true, w, h, at);
  // Should the PNG fail, the frame goes as plain RGB: larger, but the
  // picture is still shown, where skipping it would leave the screen blank
  // for good.
  return encode_kitty_rgb(s, w, h, at);
}

std::string encode_kitty_rgb(const Screen& s, int w, int h, const KittyPlace& at) {
  assert(w > 0 && h > 0 && "a kitty frame needs a size");
  return kitty_frame(plain_rgb(s, resample(w, h)), false, w, h, at);
}

std::string kitty_delete() {
  return "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(kitty_image_id) + "\x1b\\";
}

}  // namespace eq
