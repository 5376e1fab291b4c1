// Whole pictures of the rasteriser against the literal walk: the cases the
// differential fuzzer (fuzz/picture_fuzz.cpp) once found wrong, and a sweep
// of random ones made the way the fuzzer makes them, on one thread and on
// several.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/picture_check.h"

namespace eq {
namespace {

struct Found {
  const char* why;
  PictureCase c;
};

// Each case as it was found; each is drawn on one thread and on six.
const Found found[] = {
    // A power's corners, (-500)^7 and 500^7, each within 64 bits but 2^64
    // apart: their distance overflowed, the arc was not taken as the whole
    // circle, and every block was judged to pass. y^7 is never 80 modulo
    // 2^32 (an even y gives a multiple of 128, an odd one an odd value).
    {"power of 7 over y across 0", {with_axes({{"(80)=(y^7)", 0, 1}}), -1280, 500, 1279, -500}},
    {"power of 5", {with_axes({{"(80)=(y^5)", 0, 1}}), -12800, 5500, 12799, -5500}},
    {"power of 3", {with_axes({{"(80)=(y^3)", 0, 1}}), -2560000, 1900000, 2559999, -1900000}},
};

TEST(RasterPicture, CasesTheFuzzerFoundMatchTheLiteralWalk) {
  for (const Found& f : found) {
    for (unsigned threads : {1u, 6u}) {
      PictureCase c = f.c;
      c.threads = threads;
      PictureStats st;
      EXPECT_EQ(check_picture(c, 4000000, 1, &st), "") << f.why;
      EXPECT_GE(st.pixels, 5u) << f.why;  // at least the corners
    }
  }
}

// Windows where a pixel stands for about a million points: a strip of one
// row 640 million points wide, and a column of one point 480 million high,
// with figures the rasteriser decides by tables of one period, by bounds
// and by one row or column for all.
TEST(RasterPicture, StripsOfAMillionPointsAPixelMatchTheLiteralWalk) {
  const PictureCase cases[] = {
      {with_axes({{"(((x%(7))^3)%(5))=(1)", 0, 3}, {"((y%(9))*(y%(4)))=(2)", 0, 5}}), -320000000, 0,
       319999999, 0, 4},
      {with_axes({{"((x*x)+(y*y))=(40000)", 200, 4}, {"(((x%(7))^3)%(5))=(1)", 0, 3}}), 7,
       240000000, 7, -239999999, 4},
  };
  for (const PictureCase& c : cases) {
    PictureStats st;
    EXPECT_EQ(check_picture(c, 20000000, 3, &st), "");
    EXPECT_GE(st.per_px, 1000000u);
    EXPECT_GE(st.pixels, 5u);
  }
}

// Random cases as the fuzzer makes them, from fixed seeds: windows small
// enough to walk whole and larger ones checked at sampled pixels.
TEST(RasterPicture, RandomCasesMatchTheLiteralWalk) {
  std::mt19937_64 g(20261226);
  int whole = 0, sampled = 0;
  for (int i = 0; i < 64; ++i) {
    std::vector<std::uint8_t> bytes(512);
    for (auto& v : bytes) v = static_cast<std::uint8_t>(g());
    const PictureCase c = gen_picture(bytes.data(), bytes.size(), 20000000);
    PictureStats st;
    ASSERT_EQ(check_picture(c, 1000000, i, &st), "") << "case " << i;
    (st.whole ? whole : sampled) += 1;
  }
  // Both ways of checking are taken often enough to matter.
  EXPECT_GT(whole, 8);
  EXPECT_GT(sampled, 8);
}

}  // namespace
}  // namespace eq
