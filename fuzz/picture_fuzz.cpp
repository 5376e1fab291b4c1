// libFuzzer target: arbitrary bytes as a store of 1 to 8 figures, a window
// and a pool size (support/picture_check.h); the rasteriser's whole picture
// is checked against the literal walk with the literal evaluator (every
// pixel, or sampled pixels of a window too large to walk). Any difference
// aborts with the case. EQ_PICTURE_POINTS, EQ_PICTURE_STRIP_POINTS and
// EQ_PICTURE_BUDGET override the bounds on a window's points (most windows,
// and the strips of up to a million points a pixel) and on the reference's
// tests.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/picture_check.h"

namespace {

// What the run checked, told when it ends.
struct Counts {
  std::uint64_t pictures = 0, whole = 0, pixels = 0, tests = 0, figures = 0, across = 0, unfit = 0,
                most_per_px = 0;
  std::uint64_t threads[9] = {};
  ~Counts() {
    std::fprintf(stderr,
                 "picture_fuzz: %llu pictures (%llu walked whole, %llu sampled), %llu figures, "
                 "%llu pixels compared, %llu reference tests; %llu windows across an end of "
                 "the range, %llu that cannot be drawn, up to %llu points a pixel; threads",
                 static_cast<unsigned long long>(pictures), static_cast<unsigned long long>(whole),
                 static_cast<unsigned long long>(pictures - whole),
                 static_cast<unsigned long long>(figures), static_cast<unsigned long long>(pixels),
                 static_cast<unsigned long long>(tests), static_cast<unsigned long long>(across),
                 static_cast<unsigned long long>(unfit),
                 static_cast<unsigned long long>(most_per_px));
    for (int t = 1; t <= 8; ++t)
      std::fprintf(stderr, " %d:%llu", t, static_cast<unsigned long long>(threads[t]));
    std::fprintf(stderr, "\n");
  }
};

std::uint64_t setting(const char* name, std::uint64_t fallback) {
  const char* v = std::getenv(name);
  return v ? std::strtoull(v, nullptr, 10) : fallback;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::uint64_t max_points = setting("EQ_PICTURE_POINTS", 20000000);
  static const std::uint64_t strip_points = setting("EQ_PICTURE_STRIP_POINTS", 640000000);
  static const std::uint64_t budget = setting("EQ_PICTURE_BUDGET", 200000);
  const eq::PictureCase c = eq::gen_picture(data, size, max_points, strip_points, true);
  std::uint64_t seed = 0;
  for (std::size_t i = 0; i < size; ++i) seed = seed * 131 + data[i];
  static Counts n;
  eq::PictureStats st;
  const std::string miss = eq::check_picture(c, budget, seed, &st);
  ++n.pictures;
  n.whole += st.whole;
  n.pixels += st.pixels;
  n.tests += st.points;
  n.figures += c.figs.size();
  n.threads[c.threads] += 1;
  n.unfit += st.per_px == 0;
  n.most_per_px = std::max(n.most_per_px, st.per_px);
  const bool wraps_x = static_cast<std::int32_t>(c.ex)<c.sx, wraps_y = c.ey> c.sy;
  n.across += st.per_px != 0 && (wraps_x || wraps_y);
  if (!miss.empty()) {
    std::fprintf(stderr, "%s\n", miss.c_str());
    std::abort();
  }
  return 0;
}
