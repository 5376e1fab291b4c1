// Sixel encoder: bands of six pixel rows, one pass per colour present in the
// band, runs of equal columns compressed with "!". Pixels of colour 0 are
// drawn too (register 0 is black), so a frame covers the one before it.
#include "platform/term/sixel.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <vector>

#include "graphics/screen.h"

namespace eq {

namespace {

void put_int(std::string& out, int v) {
  out += std::to_string(v);
}

// A colour channel 0..255 as the percentage sixel palettes take, rounded.
int percent(std::uint32_t channel) {
  return static_cast<int>((channel * 100 + 127) / 255);
}

void put_palette(std::string& out) {
  for (int c = 0; c < 16; ++c) {
    const std::uint32_t rgb = palette[static_cast<std::size_t>(c)];
    out += '#';
    put_int(out, c);
    out += ";2;";
    put_int(out, percent(rgb >> 16 & 0xFF));
    out += ';';
    put_int(out, percent(rgb >> 8 & 0xFF));
    out += ';';
    put_int(out, percent(rgb & 0xFF));
  }
}

void put_run(std::string& out, char ch, int n) {
  if (n > 3) {
    out += '!';
    put_int(out, n);
    out += ch;
  } else {
    out.append(static_cast<std::size_t>(n), ch);
  }
}

// One colour's line of a band, lit only within columns [lo, hi): bits[x]
// holds which of the six rows are lit in column x.
void put_line(std::string& out, const std::uint8_t* bits, int lo, int hi) {
  if (lo > 0) put_run(out, '?', lo);  // nothing lit before lo
  int x = lo;
  while (x < hi) {  // the carriage return skips what follows hi
    int n = 1;
    while (x + n < hi && bits[x + n] == bits[x]) ++n;
    put_run(out, static_cast<char>('?' + bits[x]), n);
    x += n;
  }
}

}  // namespace

std::string encode_sixel(const Screen& s, int w, int h) {
  assert(w > 0 && h > 0 && "a sixel image needs a size");
  std::vector<int> src_x(static_cast<std::size_t>(w));
  for (int x = 0; x < w; ++x)
    src_x[static_cast<std::size_t>(x)] =
        static_cast<int>(static_cast<long long>(x) * Screen::width / w);

  std::string out;
  out.reserve(16384);
  out += "\x1bP0;1;0q";  // pixel aspect 1:1; pixels left unset keep what was there
  out += "\"1;1;";
  put_int(out, w);
  out += ';';
  put_int(out, h);
  put_palette(out);

  // bits[c * w + x]: the six rows of the band in column x that have colour c;
  // colour c is lit in columns [lo[c], hi[c]) only (empty when lo >= hi).
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(16 * w));
  std::array<int, 16> lo{}, hi{};
  for (int y0 = 0; y0 < h; y0 += 6) {
    for (int c = 0; c < 16; ++c) {  // clear what the last band set
      const auto cu = static_cast<std::size_t>(c);
      if (lo[cu] < hi[cu])
        std::fill(bits.begin() + c * w + lo[cu], bits.begin() + c * w + hi[cu], 0);
      lo[cu] = w;
      hi[cu] = 0;
    }
    for (int r = 0; r < 6 && y0 + r < h; ++r) {
      const int sy = static_cast<int>(static_cast<long long>(y0 + r) * Screen::height / h);
      const std::uint8_t* row = s.px.data() + static_cast<std::size_t>(sy) * Screen::width;
      for (int x = 0; x < w; ++x) {
        const int c = row[src_x[static_cast<std::size_t>(x)]] & 15;
        bits[static_cast<std::size_t>(c * w + x)] |= static_cast<std::uint8_t>(1u << r);
        const auto cu = static_cast<std::size_t>(c);
        lo[cu] = std::min(lo[cu], x);
        hi[cu] = std::max(hi[cu], x + 1);
      }
    }
    bool first = true;
    for (int c = 0; c < 16; ++c) {
      const auto cu = static_cast<std::size_t>(c);
      if (lo[cu] >= hi[cu]) continue;  // not in this band
      if (!first) out += '$';          // back to the band's first column for the next colour
      first = false;
      out += '#';
      put_int(out, c);
      put_line(out, bits.data() + static_cast<std::size_t>(c * w), lo[cu], hi[cu]);
    }
    if (y0 + 6 < h) out += '-';  // next band
  }
  out += "\x1b\\";
  return out;
}

}  // namespace eq
