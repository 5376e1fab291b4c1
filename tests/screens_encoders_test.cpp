// The sixel and kitty encoders alone: their streams, decoded by ImageMagick
// (sixel) and by the test itself (kitty, deflated or not), give back the
// scaled framebuffer.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/screen.h"
#include "platform/term/kitty.h"
#include "platform/term/sixel.h"
#include "support/screens.h"

namespace eq {
namespace {

struct Size {
  int w, h;
};
// The natural size, whole multiples, and sizes that are neither (the sixel
// band of 6 rows does not divide 479 or 1).
const Size sizes[] = {{640, 480}, {1280, 960}, {1000, 701}, {320, 240}, {7, 1}};

TEST(Sixel, DecodesToTheScaledScreenWithinPercentRounding) {
  EQ_NEED_TOOL("convert");
  const Screen s = test::known_picture();
  for (const Size z : sizes) {
    SCOPED_TRACE(std::to_string(z.w) + "x" + std::to_string(z.h));
    const std::string six = encode_sixel(s, z.w, z.h);
    ASSERT_EQ(six.substr(0, 2), "\x1bP");
    ASSERT_EQ(six.substr(six.size() - 2), "\x1b\\");
    int w = 0, h = 0;
    const auto rgb = test::decode_image(six, "sixel:", w, h);
    ASSERT_TRUE(rgb) << "ImageMagick could not read the stream";
    ASSERT_EQ(w, z.w);
    ASSERT_EQ(h, z.h);
    const auto want = test::scaled_codes(s, z.w, z.h);
    int wrong = 0;
    for (std::size_t i = 0; i < want.size() && wrong < 5; ++i) {
      const std::uint8_t* got = rgb->data() + i * 3;
      const std::uint32_t p = palette[want[i]];
      const int exact[3] = {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
      bool close = true;
      for (int k = 0; k < 3; ++k) close = close && std::abs(got[k] - exact[k]) <= 2;  // 1 % is 2.55
      if (!close || test::nearest_code(got) != want[i]) {
        ++wrong;
        ADD_FAILURE() << "pixel " << i % static_cast<std::size_t>(z.w) << ","
                      << i / static_cast<std::size_t>(z.w) << " is " << int(got[0]) << ","
                      << int(got[1]) << "," << int(got[2]) << ", wanted colour " << int(want[i]);
      }
    }
  }
}

TEST(Sixel, RunsAreCompressedAndColoursOnlySentWhereUsed) {
  Screen s;  // all black: one run of the full width per band
  const std::string six = encode_sixel(s, 640, 480);
  EXPECT_NE(six.find("#0!640~"), std::string::npos);
  EXPECT_LT(six.size(), 2000u);
  EXPECT_EQ(six.find("#1!"), std::string::npos);  // no band uses blue
}

// The parts of one kitty stream.
struct KittyFrame {
  std::string keys;     // of the first chunk
  std::string payload;  // all chunks' base64, joined
  std::vector<std::size_t> chunk_sizes;
  bool chunk_flags_ok = true;  // m=1 on every chunk but the last, which has m=0
};

KittyFrame split_kitty(const std::string& s) {
  KittyFrame f;
  std::size_t pos = 0;
  while (pos < s.size()) {
    EXPECT_EQ(s.compare(pos, 3, "\x1b_G"), 0) << "at " << pos;
    const std::size_t semi = s.find(';', pos);
    const std::size_t end = s.find("\x1b\\", pos);
    if (semi == std::string::npos || end == std::string::npos || semi > end) {
      ADD_FAILURE() << "a chunk without payload or end at " << pos;
      return f;
    }
    const std::string keys = s.substr(pos + 3, semi - pos - 3);
    if (f.chunk_sizes.empty()) f.keys = keys;
    const bool last = end + 2 == s.size();
    const std::string m = keys.substr(keys.size() - 3);
    if (m != (last ? "m=0" : "m=1")) f.chunk_flags_ok = false;
    f.payload += s.substr(semi + 1, end - semi - 1);
    f.chunk_sizes.push_back(end - semi - 1);
    pos = end + 2;
  }
  return f;
}

std::vector<std::uint8_t> unbase64(const std::string& in) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::vector<std::uint8_t> out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : in) {
    if (c == '=') break;
    const int v = value(c);
    EXPECT_GE(v, 0) << "not base64: " << int(c);
    acc = acc << 6 | static_cast<std::uint32_t>(v & 63);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(acc >> bits));
    }
  }
  return out;
}

std::vector<std::uint8_t> inflate_all(const std::vector<std::uint8_t>& z, std::size_t size) {
  std::vector<std::uint8_t> out(size + 1);  // one spare byte shows data past the end
  uLongf n = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(out.data(), &n, z.data(), static_cast<uLong>(z.size())), Z_OK);
  out.resize(n);
  return out;
}

// Deflated as a rule; sent uncompressed (no o=z) when zlib does not start,
// as with a level it does not know, instead of no frame (or no end) at all.
TEST(Kitty, DecodesToTheScaledScreenExactly) {
  struct Way {
    const char* name;
    int level;
    bool deflated;
  };
  const Way ways[] = {{"deflated", kitty_level, true}, {"zlib_fails", 42, false}};
  const Screen s = test::known_picture();
  for (const Way& way : ways) {
    for (const Size z : sizes) {
      SCOPED_TRACE(std::string(way.name) + " " + std::to_string(z.w) + "x" + std::to_string(z.h));
      const KittyFrame f = split_kitty(encode_kitty(s, z.w, z.h, 0, 0, way.level));
      EXPECT_EQ(f.keys, std::string("a=T,f=24,") + (way.deflated ? "o=z," : "") +
                            "q=2,C=1,i=1,s=" + std::to_string(z.w) + ",v=" + std::to_string(z.h) +
                            ",m=" + (f.chunk_sizes.size() > 1 ? "1" : "0"));
      EXPECT_TRUE(f.chunk_flags_ok);
      for (std::size_t i = 0; i + 1 < f.chunk_sizes.size(); ++i) EXPECT_EQ(f.chunk_sizes[i], 4096u);
      ASSERT_FALSE(f.chunk_sizes.empty());
      EXPECT_LE(f.chunk_sizes.back(), 4096u);
      const std::size_t size = static_cast<std::size_t>(z.w) * static_cast<std::size_t>(z.h) * 3;
      const auto bytes = unbase64(f.payload);
      const auto rgb = way.deflated ? inflate_all(bytes, size) : bytes;
      ASSERT_EQ(rgb.size(), size);
      const auto want = test::scaled_codes(s, z.w, z.h);
      for (std::size_t i = 0; i < want.size(); ++i) {
        const std::uint32_t got =
            std::uint32_t{rgb[i * 3]} << 16 | std::uint32_t{rgb[i * 3 + 1]} << 8 | rgb[i * 3 + 2];
        ASSERT_EQ(got, palette[want[i]]) << "pixel " << i % static_cast<std::size_t>(z.w) << ","
                                         << i / static_cast<std::size_t>(z.w);
      }
    }
  }
}

TEST(Kitty, PlacementSizeAndOneIdForEveryFrame) {
  Screen s;
  const KittyFrame a = split_kitty(encode_kitty(s, 640, 480, 80, 24));
  EXPECT_NE(a.keys.find(",c=80,r=24"), std::string::npos) << a.keys;
  put_pixel(s, 10, 10, 4);
  const KittyFrame b = split_kitty(encode_kitty(s, 640, 480));
  EXPECT_EQ(b.keys.find("c="), std::string::npos) << b.keys;
  EXPECT_NE(a.keys.find("i=1,"), std::string::npos);
  EXPECT_NE(b.keys.find("i=1,"), std::string::npos);
  EXPECT_EQ(kitty_delete(), "\x1b_Ga=d,d=I,q=2,i=1\x1b\\");
}

}  // namespace
}  // namespace eq
