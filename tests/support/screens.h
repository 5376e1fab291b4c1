// Helpers for the presentation tests: a known test picture, a literal
// nearest-neighbour scaler to compare presented images with, running outside
// tools (ImageMagick, xdotool) and a private Xvfb display.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graphics/screen.h"

namespace eq::test {

// Lines one pixel wide in every colour (horizontal, vertical, diagonal), single
// pixels, filled blocks and a line of printed text in the text grid.
Screen known_picture();

// The screen scaled to w x h, one colour code per pixel: pixel (x, y) is
// screen pixel (x * 640 / w, y * 480 / h).
std::vector<std::uint8_t> scaled_codes(const Screen& s, int w, int h);

// Whether a program is on PATH. When it is not, a test skips, except in CI
// (CI set), where every tool must be installed and the test fails instead.
bool have_tool(const std::string& name);
#define EQ_NEED_TOOL(name)                                                          \
  do {                                                                              \
    if (!::eq::test::have_tool(name)) {                                             \
      if (std::getenv("CI")) FAIL() << name << " is not installed (scripts/setup)"; \
      GTEST_SKIP() << name << " is not installed; scripts/setup installs it";       \
    }                                                                               \
  } while (0)

// Runs a shell command with input on its standard input; returns its standard
// output, or nothing when it fails.
std::optional<std::string> run_shell(const std::string& cmd, const std::string& input = "");

// RGB bytes decoded from image bytes of any format ImageMagick reads, with the
// format given as a prefix ("sixel:", "xwd:"); nothing on failure.
std::optional<std::vector<std::uint8_t>> decode_image(const std::string& bytes,
                                                      const std::string& format, int& w, int& h);

// A private X server on a free display, stopped when this is destroyed.
struct Xvfb {
  pid_t pid = -1;
  std::string display;  // ":N"
  Xvfb() = default;
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  ~Xvfb();
};
// Starts Xvfb with one 1280 x 1024 screen of 24-bit colour; false on failure.
bool start_xvfb(Xvfb& x);

}  // namespace eq::test
