// The sixel and kitty encoders alone: their streams, decoded by ImageMagick
// (sixel and kitty's PNG) and by the test itself (kitty's plain RGB), give
// back the framebuffer, grown by nearest neighbour or shrunk without losing
// a lit pixel; and the colour a shrunk pixel takes among several.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/screen.h"
#include "platform/term/kitty.h"
#include "platform/term/picture.h"
#include "platform/term/sixel.h"
#include "support/screens.h"

namespace eq {
namespace {

struct Size {
  int w, h;
  int ox = 0, oy = 0;  // the sixel's margin
};
// Whole factors, sizes that are neither (the sixel band of 6 rows does not
// divide 479 or 1), and shrunk ones, down to a single row; some with a
// margin.
const Size sizes[] = {{640, 480}, {1280, 960}, {1000, 701},       {493, 370, 3, 5}, {320, 240},
                      {7, 1},     {160, 480},  {639, 479, 7, 12}, {100, 75, 0, 1},  {1920, 1440}};

TEST(Sixel, DecodesToTheResampledScreen) {
  EQ_NEED_TOOL("convert");
  const Screen s = test::known_picture();
  for (const Size z : sizes) {
    SCOPED_TRACE(std::to_string(z.w) + "x" + std::to_string(z.h) + "+" + std::to_string(z.ox) +
                 "+" + std::to_string(z.oy));
    const std::string six = encode_sixel(s, z.w, z.h, z.ox, z.oy);
    ASSERT_EQ(six.substr(0, 2), "\x1bP");
    ASSERT_EQ(six.substr(six.size() - 2), "\x1b\\");
    int w = 0, h = 0;
    const auto rgb = test::decode_image(six, "sixel:", w, h);
    ASSERT_TRUE(rgb) << "ImageMagick could not read the stream";
    ASSERT_EQ(w, z.ox + z.w);
    ASSERT_EQ(h, z.oy + z.h);
    // The percentages of the sixel palette come back within rounding.
    for (int y = z.oy; y < h; ++y)
      for (int x = z.ox; x < w; ++x) {
        const std::uint8_t* got = rgb->data() + (static_cast<std::size_t>(y) * w + x) * 3;
        const std::uint32_t p = palette[static_cast<std::size_t>(test::nearest_code(got))];
        const int exact[3] = {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
        for (int k = 0; k < 3; ++k)
          ASSERT_LE(std::abs(got[k] - exact[k]), 2) << "at " << x << "," << y;  // 1 % is 2.55
      }
    EXPECT_EQ(test::check_resampled(s, test::codes_of(*rgb, w, z.ox, z.oy, z.w, z.h), z.w, z.h), 0);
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

// A palette PNG as a rule; plain RGB (f=24, with its size), the frame sent
// when no PNG can be made, instead of no frame (or no end) at all.
TEST(Kitty, DecodesToTheResampledScreenExactly) {
  struct Way {
    const char* name;
    std::string (*encode)(const Screen&, int, int, const KittyPlace&);
    bool png;
  };
  const Way ways[] = {{"png", encode_kitty, true}, {"plain_rgb", encode_kitty_rgb, false}};
  const Screen s = test::known_picture();
  for (const Way& way : ways) {
    if (way.png && !test::have_tool("convert")) {
      if (std::getenv("CI")) FAIL() << "convert is not installed (scripts/setup)";
      continue;
    }
    for (const Size z : sizes) {
      SCOPED_TRACE(std::string(way.name) + " " + std::to_string(z.w) + "x" + std::to_string(z.h));
      const KittyFrame f = split_kitty(way.encode(s, z.w, z.h, {}));
      EXPECT_EQ(f.keys,
                std::string("a=T,") + (way.png ? "f=100," : "f=24,") + "q=2,C=1,i=1" +
                    (way.png ? "" : ",s=" + std::to_string(z.w) + ",v=" + std::to_string(z.h)) +
                    ",m=" + (f.chunk_sizes.size() > 1 ? "1" : "0"));
      EXPECT_TRUE(f.chunk_flags_ok);
      for (std::size_t i = 0; i + 1 < f.chunk_sizes.size(); ++i) EXPECT_EQ(f.chunk_sizes[i], 4096u);
      ASSERT_FALSE(f.chunk_sizes.empty());
      EXPECT_LE(f.chunk_sizes.back(), 4096u);
      const auto bytes = unbase64(f.payload);
      std::vector<std::uint8_t> rgb;
      if (way.png) {
        int w = 0, h = 0;
        const auto png = test::decode_image(std::string(bytes.begin(), bytes.end()), "png:", w, h);
        ASSERT_TRUE(png) << "ImageMagick could not read the PNG";
        ASSERT_EQ(w, z.w);
        ASSERT_EQ(h, z.h);
        rgb = *png;
      } else {
        rgb = bytes;
      }
      ASSERT_EQ(rgb.size(), static_cast<std::size_t>(z.w) * static_cast<std::size_t>(z.h) * 3);
      const auto codes = test::codes_of(rgb, z.w, 0, 0, z.w, z.h);
      for (std::size_t i = 0; i < codes.size(); ++i) {  // the palette's colours exactly
        const std::uint32_t got =
            std::uint32_t{rgb[i * 3]} << 16 | std::uint32_t{rgb[i * 3 + 1]} << 8 | rgb[i * 3 + 2];
        ASSERT_EQ(got, palette[codes[i]]) << "pixel " << i;
      }
      EXPECT_EQ(test::check_resampled(s, codes, z.w, z.h), 0);
    }
  }
}

// A frame of the whole screen at twice its size is small: rows repeat, and
// each pixel takes half a byte before deflate.
TEST(Kitty, GrownFramesStaySmall) {
  const Screen s = test::known_picture();
  EXPECT_LT(encode_kitty(s, 1280, 960).size(), 16000u);  // of 614,400 bytes of indices
}

// Where several colours meet in one shrunk pixel, the colour painted last
// wins, whatever the count; with nothing known of the order, the most common
// one, then the higher code.
TEST(Resample, ShrunkPixelTakesTheColourPaintedLast) {
  struct Case {
    const char* name;
    std::vector<int> painted;  // colours in the order they were painted
    int want;
  };
  const Case cases[] = {
      {"nothing known: most common", {}, 15},
      {"axis first, figure after", {15, 4}, 4},
      {"figure first, axis after", {4, 15}, 15},
      {"painted again", {4, 15, 4}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    put_pixel(s, 0, 0, 15);  // three of white, one of red: one pixel at half size
    put_pixel(s, 1, 0, 15);
    put_pixel(s, 0, 1, 15);
    put_pixel(s, 1, 1, 4);
    for (const int p : c.painted) note_painted(s, p);
    std::vector<std::uint8_t> row(320);
    resample_row(s, resample(320, 240), 0, row.data());
    EXPECT_EQ(row[0], c.want);
  }
}

TEST(Kitty, PlacementSizeAndOneIdForEveryFrame) {
  Screen s;
  const KittyFrame a = split_kitty(encode_kitty(s, 640, 480, {80, 24, 3, 5}));
  EXPECT_NE(a.keys.find(",c=80,r=24,X=3,Y=5,"), std::string::npos) << a.keys;
  put_pixel(s, 10, 10, 4);
  const KittyFrame b = split_kitty(encode_kitty(s, 640, 480));
  EXPECT_EQ(b.keys.find("c="), std::string::npos) << b.keys;
  EXPECT_EQ(b.keys.find("X="), std::string::npos) << b.keys;
  EXPECT_NE(a.keys.find("i=1,"), std::string::npos);
  EXPECT_NE(b.keys.find("i=1,"), std::string::npos);
  EXPECT_EQ(kitty_delete(), "\x1b_Ga=d,d=I,q=2,i=1\x1b\\");
}

}  // namespace
}  // namespace eq
