// Sixel encoder: the screen resampled (picture.h) into bands of six pixel
// rows, one pass per colour present in the band, runs of equal columns
// compressed with "!". Pixels of colour 0 are drawn too (register 0 is
// black), so a frame covers the one before it; the margin is left unset.
#include "platform/term/sixel.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <vector>

#include "graphics/screen.h"
#include "platform/term/picture.h"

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

std::string encode_sixel(const Screen& s, int w, int h, int ox, int oy) {
  assert(w > 0 && h > 0 && ox >= 0 && oy >= 0 && "a sixel image needs a size");
  const Resample r = resample(w, h);
  const int iw = ox + w, ih = oy + h;  // the image, its margin included

  std::string out;
  out.reserve(16384);
  out += "\x1bP0;1;0q";  // pixel aspect 1:1; pixels left unset keep what was there
  out += "\"1;1;";
  put_int(out, iw);
  out += ';';
  put_int(out, ih);
  put_palette(out);

  // bits[c * iw + x]: the six rows of the band in column x that have colour
  // c; colour c is lit in columns [lo[c], hi[c]) only (empty when lo >= hi).
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(16 * iw));
  std::vector<std::uint8_t> codes(static_cast<std::size_t>(w));
  std::array<int, 16> lo{}, hi{};
  for (int y0 = 0; y0 < ih; y0 += 6) {
    for (int c = 0; c < 16; ++c) {  // clear what the last band set
      const auto cu = static_cast<std::size_t>(c);
      if (lo[cu] < hi[cu])
        std::fill(bits.begin() + c * iw + lo[cu], bits.begin() + c * iw + hi[cu], 0);
      lo[cu] = iw;
      hi[cu] = 0;
    }
    for (int b = 0; b < 6 && y0 + b < ih; ++b) {
      const int y = y0 + b - oy;
      if (y < 0) continue;  // the margin above: left unset
      if (!same_as_above(r, y)) resample_row(s, r, y, codes.data());  // else as the row above
      for (int x = 0; x < w; ++x) {
        const int c = codes[static_cast<std::size_t>(x)];
        bits[static_cast<std::size_t>(c * iw + ox + x)] |= static_cast<std::uint8_t>(1u << b);
        const auto cu = static_cast<std::size_t>(c);
        lo[cu] = std::min(lo[cu], ox + x);
        hi[cu] = std::max(hi[cu], ox + x + 1);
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
      put_line(out, bits.data() + static_cast<std::size_t>(c * iw), lo[cu], hi[cu]);
    }
    if (y0 + 6 < ih) out += '-';  // next band
  }
  out += "\x1b\\";
  return out;
}

}  // namespace eq
