// libFuzzer target: arbitrary bytes as a store of 1 to 8 figures, a window
// and a pool size (support/picture_check.h); the rasteriser's whole picture
// is checked against the literal walk with the literal evaluator (every
// pixel, or sampled pixels of a window too large to walk). Any difference
// aborts with the case. EQ_PICTURE_POINTS and EQ_PICTURE_BUDGET override the
// bound on a window's points and on the reference's tests.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/picture_check.h"

namespace {

std::uint64_t setting(const char* name, std::uint64_t fallback) {
  const char* v = std::getenv(name);
  return v ? std::strtoull(v, nullptr, 10) : fallback;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::uint64_t max_points = setting("EQ_PICTURE_POINTS", 20000000);
  static const std::uint64_t budget = setting("EQ_PICTURE_BUDGET", 200000);
  const eq::PictureCase c = eq::gen_picture(data, size, max_points);
  std::uint64_t seed = 0;
  for (std::size_t i = 0; i < size; ++i) seed = seed * 131 + data[i];
  const std::string miss = eq::check_picture(c, budget, seed);
  if (!miss.empty()) {
    std::fprintf(stderr, "%s\n", miss.c_str());
    std::abort();
  }
  return 0;
}
