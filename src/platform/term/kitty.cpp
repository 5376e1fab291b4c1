// Kitty graphics frames: the resampled screen (picture.h) as a palette PNG
// (plain RGB should zlib fail), base64-encoded and split into APC chunks.
// Sending with a=T under one image id makes the terminal drop the previous
// frame with that id.
#include "platform/term/kitty.h"

#include <zlib.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <iterator>
#include <vector>

#include "graphics/screen.h"
#include "platform/term/picture.h"

namespace eq {

namespace {

constexpr std::size_t chunk_size = 4096;  // base64 bytes per APC, a multiple of 4

// zlib's level for the frames: the fastest, as a plot is mostly long runs,
// which every level finds.
constexpr int kitty_level = 1;

// The resampled screen's rows of colour codes in turn: row_done(y, codes,
// same) gets each (same: it equals the row before) and returns false to stop.
template <typename F>
void code_rows(const Screen& s, const Resample& r, F&& row_done) {
  std::vector<std::uint8_t> codes(static_cast<std::size_t>(r.w));
  for (int y = 0; y < r.h; ++y) {
    const bool same = same_as_above(r, y);
    if (!same) resample_row(s, r, y, codes.data());
    if (!row_done(y, codes, same)) return;
  }
}

void put_be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int sh = 24; sh >= 0; sh -= 8) out.push_back(static_cast<std::uint8_t>(v >> sh));
}

// One PNG chunk: length, type, data, and the CRC of type and data.
void put_chunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data,
               std::size_t n) {
  put_be32(out, static_cast<std::uint32_t>(n));
  const std::size_t at = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + n);
  const uLong crc = crc32(0, out.data() + at, static_cast<uInt>(n + 4));
  put_be32(out, static_cast<std::uint32_t>(crc));
}

// The resampled screen as a PNG of 4-bit palette indices, deflated at the
// given zlib level a row at a time: half a byte a pixel where RGB takes three,
// and a row equal to the one above is sent as "up" (all zeros), which costs
// deflate next to nothing. False when zlib cannot start or fails.
bool palette_png(const Screen& s, const Resample& r, int level, std::vector<std::uint8_t>& out) {
  z_stream z{};
  if (deflateInit(&z, level) != Z_OK) return false;
  const std::size_t row_bytes = static_cast<std::size_t>(r.w + 1) / 2 + 1;  // a filter byte first
  std::vector<std::uint8_t> packed(row_bytes), up(row_bytes, 0);
  up[0] = 2;  // filter "up": each byte is the one above plus zero
  std::vector<std::uint8_t> idat;
  std::uint8_t buf[65536];
  bool ok = true;
  code_rows(s, r, [&](int y, const std::vector<std::uint8_t>& codes, bool same) {
    if (!same) {
      packed[0] = 0;  // filter "none"
      const std::size_t n = codes.size();
      for (std::size_t x = 0; x + 1 < n; x += 2)  // two pixels a byte, the left one high
        packed[1 + x / 2] = static_cast<std::uint8_t>(codes[x] << 4 | codes[x + 1]);
      if (n % 2 != 0) packed[row_bytes - 1] = static_cast<std::uint8_t>(codes[n - 1] << 4);
    }
    z.next_in = same ? up.data() : packed.data();
    z.avail_in = static_cast<uInt>(row_bytes);
    const int flush = y + 1 == r.h ? Z_FINISH : Z_NO_FLUSH;
    int rc = Z_OK;
    do {
      z.next_out = buf;
      z.avail_out = sizeof buf;
      rc = deflate(&z, flush);
      if (rc == Z_STREAM_ERROR) {
        ok = false;
        return false;
      }
      idat.insert(idat.end(), buf, buf + (sizeof buf - z.avail_out));
    } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    return true;
  });
  deflateEnd(&z);
  if (!ok) return false;

  static constexpr std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  out.assign(std::begin(signature), std::end(signature));
  std::vector<std::uint8_t> head;
  put_be32(head, static_cast<std::uint32_t>(r.w));
  put_be32(head, static_cast<std::uint32_t>(r.h));
  head.insert(head.end(), {4, 3, 0, 0, 0});  // 4 bits, palette, deflate, no interlace
  put_chunk(out, "IHDR", head.data(), head.size());
  std::uint8_t plte[16 * 3];
  for (std::size_t c = 0; c < 16; ++c) {
    plte[c * 3] = static_cast<std::uint8_t>(palette[c] >> 16);
    plte[c * 3 + 1] = static_cast<std::uint8_t>(palette[c] >> 8);
    plte[c * 3 + 2] = static_cast<std::uint8_t>(palette[c]);
  }
  put_chunk(out, "PLTE", plte, sizeof plte);
  put_chunk(out, "IDAT", idat.data(), idat.size());
  put_chunk(out, "IEND", nullptr, 0);
  return true;
}

// The resampled screen as RGB bytes, uncompressed.
std::vector<std::uint8_t> plain_rgb(const Screen& s, const Resample& r) {
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h) * 3);
  code_rows(s, r, [&out](int, const std::vector<std::uint8_t>& codes, bool) {
    for (const std::uint8_t c : codes) {
      out.push_back(static_cast<std::uint8_t>(palette[c] >> 16));
      out.push_back(static_cast<std::uint8_t>(palette[c] >> 8));
      out.push_back(static_cast<std::uint8_t>(palette[c]));
    }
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
  std::vector<std::uint8_t> bytes;
  if (palette_png(s, resample(w, h), kitty_level, bytes)) return kitty_frame(bytes, true, w, h, at);
  // Should zlib fail, the frame goes as plain RGB: larger, but the picture
  // is still shown, where skipping it would leave the screen blank for good.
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
