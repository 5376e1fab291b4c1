// Kitty graphics frames: the scaled screen as RGB bytes, deflated with zlib
// (sent as they are should zlib fail), base64-encoded and split into APC chunks. Sending with a=T
// under one image id makes the terminal drop the previous frame with that id.
#include "platform/term/kitty.h"

#include <zlib.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <vector>

#include "graphics/screen.h"

namespace eq {

namespace {

constexpr std::size_t chunk_size = 4096;  // base64 bytes per APC, a multiple of 4

// The screen scaled to w x h, row by row: row_done(y, row) gets the RGB bytes
// of each row in turn (a row with the same source row as the one before is
// not made again) and returns false to stop.
template <typename F>
void scaled_rows(const Screen& s, int w, int h, F&& row_done) {
  std::vector<int> src_x(static_cast<std::size_t>(w));
  for (int x = 0; x < w; ++x)
    src_x[static_cast<std::size_t>(x)] =
        static_cast<int>(static_cast<long long>(x) * Screen::width / w);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
  int made = -1;  // the source row now in row
  for (int y = 0; y < h; ++y) {
    const int sy = static_cast<int>(static_cast<long long>(y) * Screen::height / h);
    if (sy != made) {
      const std::uint8_t* src = s.px.data() + static_cast<std::size_t>(sy) * Screen::width;
      std::uint8_t* p = row.data();
      for (int x = 0; x < w; ++x) {
        const std::uint32_t c = palette[src[src_x[static_cast<std::size_t>(x)]] & 15];
        *p++ = static_cast<std::uint8_t>(c >> 16);
        *p++ = static_cast<std::uint8_t>(c >> 8);
        *p++ = static_cast<std::uint8_t>(c);
      }
      made = sy;
    }
    if (!row_done(y, row)) return;
  }
}

// The screen scaled to w x h as RGB bytes, deflated at the given zlib level,
// a row at a time, so that no whole uncompressed frame is ever held. False
// when zlib cannot start or fails (no memory, a level it does not know).
bool deflated_rgb(const Screen& s, int w, int h, int level, std::vector<std::uint8_t>& out) {
  z_stream z{};
  if (deflateInit(&z, level) != Z_OK) return false;
  std::uint8_t buf[65536];
  bool ok = true;
  scaled_rows(s, w, h, [&](int y, std::vector<std::uint8_t>& row) {
    z.next_in = row.data();
    z.avail_in = static_cast<uInt>(row.size());
    const int flush = y + 1 == h ? Z_FINISH : Z_NO_FLUSH;
    int rc = Z_OK;
    do {
      z.next_out = buf;
      z.avail_out = sizeof buf;
      rc = deflate(&z, flush);
      if (rc == Z_STREAM_ERROR) {
        ok = false;
        return false;
      }
      out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
    } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    return true;
  });
  deflateEnd(&z);
  return ok;
}

// The same bytes uncompressed.
std::vector<std::uint8_t> plain_rgb(const Screen& s, int w, int h) {
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  scaled_rows(s, w, h, [&out](int, const std::vector<std::uint8_t>& row) {
    out.insert(out.end(), row.begin(), row.end());
    return true;
  });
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

}  // namespace

std::string encode_kitty(const Screen& s, int w, int h, int cols, int rows, int level) {
  assert(w > 0 && h > 0 && "a kitty frame needs a size");
  // Should zlib fail, the frame goes uncompressed: larger, but the picture
  // is still shown, where skipping it would leave the screen blank for good.
  std::vector<std::uint8_t> rgb;
  const bool deflated = deflated_rgb(s, w, h, level, rgb);
  if (!deflated) rgb = plain_rgb(s, w, h);
  const std::string data = base64(rgb);

  // Transmit and show, RGB, deflated (o=z) when it could be; no reply (q=2);
  // the cursor stays (C=1).
  std::string keys = std::string("a=T,f=24,") + (deflated ? "o=z," : "") +
                     "q=2,C=1,i=" + std::to_string(kitty_image_id) + ",s=" + std::to_string(w) +
                     ",v=" + std::to_string(h);
  if (cols > 0) keys += ",c=" + std::to_string(cols);
  if (rows > 0) keys += ",r=" + std::to_string(rows);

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

std::string kitty_delete() {
  return "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(kitty_image_id) + "\x1b\\";
}

}  // namespace eq
