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

// What the helper screens_demo prints over the test picture.
inline constexpr const char* demo_line = "\nPress a key";

// The screen scaled to w x h, one colour code per pixel: pixel (x, y) is
// screen pixel (x * 640 / w, y * 480 / h).
std::vector<std::uint8_t> scaled_codes(const Screen& s, int w, int h);

// Checks a w x h picture of colour codes shown for the screen s, and reports
// up to five faults with ADD_FAILURE; returns how many pixels are wrong. A
// direction that grows shows screen pixel i * 640 / w (or i * 480 / h) at i;
// one that shrinks gives shown pixel i the slice [i * 640 / w, (i + 1) * 640
// / w) of screen pixels: then every lit screen pixel's shown column and row
// is lit, and each shown pixel is black when its slices hold nothing lit and
// otherwise shows one of the colours lit there.
int check_resampled(const Screen& s, const std::vector<std::uint8_t>& codes, int w, int h);

// The colour codes nearest to the RGB pixels of a picture, the part w x h at
// (x, y) of an image img_w wide.
std::vector<std::uint8_t> codes_of(const std::vector<std::uint8_t>& rgb, int img_w, int x, int y,
                                   int w, int h);

// The colour code whose palette colour is nearest to an RGB triple.
int nearest_code(const std::uint8_t* rgb);

// Where a w x h picture of colour codes lies in an RGB screenshot, looked for
// with its top left within `reach` pixels of the shot's top left, and how many
// of its pixels then show another colour (compared as nearest colour codes,
// which allows for a terminal's colour rounding). -1 when the shot is smaller.
struct Found {
  int x = 0, y = 0, wrong = -1;
};
// The search starts at (x0, y0) instead of the top left when they are given.
Found find_picture(const std::vector<std::uint8_t>& shot, int shot_w, int shot_h,
                   const std::vector<std::uint8_t>& want, int w, int h, int reach, int x0 = 0,
                   int y0 = 0);

// Takes screenshots of the newest window of X class cls until a w x h picture
// of colour codes shows in full, with its top left within 24 pixels right of
// and below (x0, y0), or 20 s pass; returns the last try.
Found wait_for_picture(const std::string& cls, const std::vector<std::uint8_t>& want, int w, int h,
                       int x0 = 0, int y0 = 0);

// The screen as the pixel presentations show it at w x h (picture.h).
std::vector<std::uint8_t> shown_codes(const Screen& s, int w, int h);

// The colour codes of a 640 x 480 PNG (as eqtool renders), read back through
// its RGB; empty when it cannot be read or holds a colour outside the palette.
std::vector<std::uint8_t> read_png_codes(const std::string& path);

// A child process, killed (SIGTERM) and reaped when this is destroyed.
struct Child {
  pid_t pid = -1;
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();
};
// Starts argv[0] from PATH with standard error sent to /dev/null, standard
// output to the file out (/dev/null when empty) and standard input from in_fd
// (unchanged when negative).
bool spawn(Child& c, const std::vector<std::string>& argv, const std::string& out = "",
           int in_fd = -1);

// One character cell of a text terminal: SGR colour codes and a UTF-8 glyph.
struct Cell {
  int fg = 39, bg = 40;
  std::string glyph = " ";
};
// The cols x rows cells that a stream of text leaves on a blank terminal; the
// stream may hold cursor moves (CSI H), SGR colour codes (16 colours, 0, 39
// and 49, which counts as black), line feeds and UTF-8 characters. What else
// it holds is a test failure.
std::vector<Cell> parse_cells(const std::string& s, int cols, int rows);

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

// In a fixture's SetUp: needs the X tools the screenshot tests use, starts x
// and points DISPLAY at it.
#define EQ_START_XVFB(x)                       \
  do {                                         \
    EQ_NEED_TOOL("Xvfb");                      \
    EQ_NEED_TOOL("xdotool");                   \
    EQ_NEED_TOOL("xwd");                       \
    EQ_NEED_TOOL("convert");                   \
    ASSERT_TRUE(::eq::test::start_xvfb(x));    \
    setenv("DISPLAY", (x).display.c_str(), 1); \
  } while (0)

}  // namespace eq::test
