// eqtool render's choice of threads: one while the window's work (its points,
// or its pixels when there are more of them, times the figures drawn) is at
// most that of the default window with sixteen figures, else all it may use.
#include <gtest/gtest.h>

#include <cstdint>

#include "tool/render_threads.h"

namespace eq {
namespace {

constexpr std::uint64_t screen = 640 * 480;

TEST(RenderThreads, OneThreadUpToTheWorkOfTheDefaultWindowWithSixteenFigures) {
  struct Case {
    const char* what;
    std::uint64_t points, pixels, figures;
    unsigned usable, want;
  };
  const Case cases[] = {
      {"the stock store at the default window", screen, screen, 10, 4, 1},
      {"sixteen figures: the edge, still alone", screen, screen, 16, 4, 1},
      {"seventeen figures", screen, screen, 17, 4, 4},
      {"the axes alone over four default windows", 4 * screen, screen, 2, 4, 1},
      {"the axes alone over one point more", 8 * screen + 1, screen, 2, 4, 4},
      {"ten times the default window each way", 100 * screen, screen, 10, 15, 15},
      {"a huge sheet of one point: its pixels count", 1, 8192 * 8192, 2, 4, 4},
      {"a small sheet of a large window: its points count", 8 * screen + 1, 100, 2, 4, 4},
      {"the whole plane, 2^64 points as 0", 0, screen, 2, 4, 4},
      {"more figures than tests allowed: no wrap", 1, 1, std::uint64_t{1} << 40, 4, 4},
      {"no figures counts as one", 16 * screen, screen, 0, 4, 1},
      {"one usable thread", 100 * screen, screen, 10, 1, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(render_threads(c.points, c.pixels, c.figures, c.usable), c.want) << c.what;
}

}  // namespace
}  // namespace eq
