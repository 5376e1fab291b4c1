// libFuzzer target: arbitrary bytes as a store of 1 to 3 figures drawn from
// polynomials that wrap, over a window wide enough for the walk's shortcuts
// by roots, on a sheet of a few pixels (support/wide_check.h); sampled pixels,
// lit and unlit, are checked against the literal walk. Any difference aborts
// with the case. EQ_WIDE_PER_PX bounds the world points of a pixel and
// EQ_WIDE_BUDGET the reference's tests of one case; EQ_WIDE_SHOW=1 prints each
// case and what was checked of it (to read a unit the fuzzer kept);
// EQ_WIDE_KIND=K draws every figure of kind K alone (support/wide_check.h).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/wide_check.h"

namespace {

// What the run checked, told when it ends.
struct Counts {
  std::uint64_t cases = 0, pixels = 0, lit = 0, tests = 0, sweep = 0, probe = 0, most_per_px = 0;
  ~Counts() {
    std::fprintf(stderr,
                 "wide_fuzz: %llu cases (%llu wide enough for the sweep, %llu for the probe), "
                 "%llu pixels compared (%llu lit), %llu reference tests, up to %llu points a "
                 "pixel\n",
                 static_cast<unsigned long long>(cases), static_cast<unsigned long long>(sweep),
                 static_cast<unsigned long long>(probe), static_cast<unsigned long long>(pixels),
                 static_cast<unsigned long long>(lit), static_cast<unsigned long long>(tests),
                 static_cast<unsigned long long>(most_per_px));
  }
};

std::uint64_t setting(const char* name, std::uint64_t fallback) {
  const char* v = std::getenv(name);
  return v ? std::strtoull(v, nullptr, 10) : fallback;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::uint64_t per_px = setting("EQ_WIDE_PER_PX", 12000000);
  static const std::uint64_t budget = setting("EQ_WIDE_BUDGET", 30000000);
  static const int kind = std::getenv("EQ_WIDE_KIND") ? std::atoi(std::getenv("EQ_WIDE_KIND")) : -1;
  const eq::WideCase c = eq::gen_wide(data, size, per_px, kind);
  std::uint64_t seed = 0;
  for (std::size_t i = 0; i < size; ++i) seed = seed * 131 + data[i];
  static Counts n;
  static const bool show = setting("EQ_WIDE_SHOW", 0) != 0;
  if (show) std::fprintf(stderr, "%s\n", eq::describe(c).c_str());
  eq::WideStats st;
  const std::string miss = eq::check_wide(c, budget, seed, &st);
  if (show)
    std::fprintf(
        stderr, "  %llu pixels (%llu lit), %llu tests, %llu points a pixel%s%s\n",
        static_cast<unsigned long long>(st.pixels), static_cast<unsigned long long>(st.lit),
        static_cast<unsigned long long>(st.points), static_cast<unsigned long long>(st.per_px),
        st.sweep ? ", sweep" : "", st.probe ? ", probe" : "");
  ++n.cases;
  n.pixels += st.pixels;
  n.lit += st.lit;
  n.tests += st.points;
  n.sweep += st.sweep;
  n.probe += st.probe;
  n.most_per_px = std::max(n.most_per_px, st.per_px);
  if (!miss.empty()) {
    std::fprintf(stderr, "%s\n", miss.c_str());
    std::abort();
  }
  return 0;
}
