// Random equation texts and points for the differential tests, the fuzzer's
// seeds and the benchmarks: regular texts (every operation in a pair of its
// own) and broken ones (surplus, missing and too many brackets, long and
// wrapping literals, junk characters, several "="), all from one seed.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace eq {

struct Gen {
  explicit Gen(std::uint64_t seed) : rng(seed) {}
  std::mt19937_64 rng;
};

// A whole number in [lo, hi].
std::int64_t gen_int(Gen& g, std::int64_t lo, std::int64_t hi);
// One side: a regular text, often damaged afterwards.
std::string gen_side(Gen& g);
// Two sides around an "=", sometimes with no "=" or with several.
std::string gen_equation(Gen& g);
// A coordinate: often 0, +-1 or near the ends of the 32-bit range.
std::int32_t gen_coord(Gen& g);
// A blur: the values where the comparison turns (0, fractions, the float
// neighbours of +-2^31, 2^24, NaN, infinities) or any float.
float gen_blur(Gen& g);

}  // namespace eq
