// The presentations in real terminals: xterm as a VT340 shows the sixel
// stream and kitty its graphics frames (on a private Xvfb display, compared
// with the framebuffer through a screenshot), and tmux keeps the block symbols
// in their colours with the text readable; the helper screens_show sends one
// encoder's stream itself. And with no terminal at all, the program's back end
// (the helper screens_demo) shows the picture in an SDL window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "graphics/screen.h"
#include "platform/term/blocks.h"
#include "support/screens.h"

namespace eq {
namespace {

using namespace std::chrono_literals;

const std::string show = std::string(EQ_HELPER_DIR) + "/screens_show";
const std::string demo = std::string(EQ_HELPER_DIR) + "/screens_demo";

// The picture screens_demo shows.
Screen demo_picture() {
  Screen s = test::known_picture();
  draw_text(s, test::demo_line);
  return s;
}

std::optional<std::vector<std::uint8_t>> screenshot(const std::string& find, int& w, int& h) {
  const auto id = test::run_shell(find + " | tail -1");
  if (!id || id->empty()) return std::nullopt;
  const auto shot = test::run_shell("xwd -silent -id " + id->substr(0, id->find('\n')));
  if (!shot) return std::nullopt;
  return test::decode_image(*shot, "xwd:", w, h);
}

// The picture at whatever size the back end chose: found by its corners (the
// top left pixel is white, the bottom right light red, and no pixel of those
// colours lies further out), then compared with the screen scaled to that size.
struct Shown {
  int x = 0, y = 0, w = 0, h = 0;
  int wrong = -1;
};
Shown find_scaled(const std::vector<std::uint8_t>& rgb, int shot_w, int shot_h, const Screen& s) {
  Shown f;
  long best_tl = -1, best_br = -1;
  int x1 = 0, y1 = 0;
  for (int y = 0; y < shot_h; ++y)
    for (int x = 0; x < shot_w; ++x) {
      const int code =
          test::nearest_code(rgb.data() + (static_cast<std::size_t>(y) * shot_w + x) * 3);
      if (code == 15 && (best_tl < 0 || x + y < best_tl)) {
        best_tl = x + y;
        f.x = x;
        f.y = y;
      }
      if (code == 12 && x + y > best_br) {
        best_br = x + y;
        x1 = x;
        y1 = y;
      }
    }
  f.w = x1 - f.x + 1;
  f.h = y1 - f.y + 1;
  if (best_tl < 0 || best_br < 0 || f.w < 64 || f.h < 48) return f;
  const auto want = test::scaled_codes(s, f.w, f.h);
  f.wrong = 0;
  for (int y = 0; y < f.h; ++y)
    for (int x = 0; x < f.w; ++x) {
      const std::size_t at =
          (static_cast<std::size_t>(f.y + y) * shot_w + static_cast<std::size_t>(f.x + x)) * 3;
      f.wrong += test::nearest_code(rgb.data() + at) != want[static_cast<std::size_t>(y * f.w + x)];
    }
  return f;
}

// Screenshots of the window that `find` names until the picture shows in
// full, or 20 s pass; the last try.
Shown wait_for_scaled(const std::string& find, const Screen& s) {
  Shown f;
  for (int attempt = 0; attempt < 100 && f.wrong != 0; ++attempt) {
    std::this_thread::sleep_for(200ms);
    int w = 0, h = 0;
    if (const auto rgb = screenshot(find, w, h)) f = find_scaled(*rgb, w, h, s);
  }
  return f;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Waits for the test picture, unscaled, in the newest window of class cls.
test::Found wait_for_known(const std::string& cls) {
  const auto want = test::scaled_codes(test::known_picture(), Screen::width, Screen::height);
  return test::wait_for_picture(cls, want, Screen::width, Screen::height);
}

struct OnXvfb : ::testing::Test {
  test::Xvfb x;
  void SetUp() override {
    EQ_START_XVFB(x);
    unsetenv("WAYLAND_DISPLAY");  // the window must open on this display
  }
};

TEST_F(OnXvfb, XtermShowsTheSixelPicture) {
  EQ_NEED_TOOL("xterm");
  test::Child term;
  ASSERT_TRUE(test::spawn(term, {"xterm", "-ti", "vt340", "-geometry", "120x45+0+0", "-e", show,
                                 "sixel", "640", "480"}));
  const test::Found f = wait_for_known("xterm");
  EXPECT_EQ(f.wrong, 0) << "at " << f.x << "," << f.y;
}

TEST_F(OnXvfb, KittyShowsTheGraphicsFrame) {
  EQ_NEED_TOOL("kitty");
  test::Child term;
  ASSERT_TRUE(
      test::spawn(term, {"kitty", "--config", "NONE", "-o", "linux_display_server=x11", "-o",
                         "initial_window_width=700", "-o", "initial_window_height=540", "-o",
                         "window_padding_width=0", "-o", "placement_strategy=top-left", "-o",
                         "remember_window_size=no", show, "kitty", "640", "480"}));
  const test::Found f = wait_for_known("kitty");
  EXPECT_EQ(f.wrong, 0) << "at " << f.x << "," << f.y;
}

TEST_F(OnXvfb, KittyReplacesTheFrameBeforeUnderTheSameId) {
  EQ_NEED_TOOL("kitty");
  test::Child term;
  ASSERT_TRUE(test::spawn(term, {"kitty",
                                 "--config",
                                 "NONE",
                                 "-o",
                                 "linux_display_server=x11",
                                 "-o",
                                 "initial_window_width=760",
                                 "-o",
                                 "initial_window_height=580",
                                 "-o",
                                 "window_padding_width=0",
                                 "-o",
                                 "placement_strategy=top-left",
                                 "-o",
                                 "remember_window_size=no",
                                 show,
                                 "kitty",
                                 "640",
                                 "480",
                                 "twice"}));
  const test::Found f = wait_for_known("kitty");
  EXPECT_EQ(f.wrong, 0) << "at " << f.x << "," << f.y;
  int w = 0, h = 0;
  const auto rgb = screenshot("xdotool search --class kitty", w, h);
  ASSERT_TRUE(rgb);
  ASSERT_GE(w, f.x + 700);
  ASSERT_GE(h, f.y + 520);
  int left = 0;  // pixels of the first, larger frame still showing beside the picture
  for (int py = f.y; py < f.y + 520; ++py)
    for (int px = f.x + 640; px < f.x + 700; ++px)
      left += test::nearest_code(rgb->data() + (static_cast<std::size_t>(py) * w + px) * 3) == 9;
  EXPECT_EQ(left, 0);
}

TEST_F(OnXvfb, TheProgramShowsAWindowWithoutATerminal) {
  const std::string out = "/tmp/eqscreens-demo-" + std::to_string(getpid());
  int in[2];
  ASSERT_EQ(pipe(in), 0);  // standard input stays open, and is no terminal
  test::Child prog;
  ASSERT_TRUE(test::spawn(prog, {demo}, out, in[0]));
  close(in[0]);
  const Shown f = wait_for_scaled("xdotool search --sync --name '^eqplot$'", demo_picture());
  EXPECT_EQ(f.wrong, 0) << f.w << "x" << f.h << " at " << f.x << "," << f.y;
  EXPECT_EQ(f.w, 2 * Screen::width);  // the largest whole factor on 1280 x 1024
  EXPECT_EQ(f.x, 0);
  const auto id = test::run_shell("xdotool search --name '^eqplot$' | tail -1");
  ASSERT_TRUE(id);
  test::run_shell("xdotool windowfocus --sync " + id->substr(0, id->find('\n')) + " key Up");
  std::string said;
  for (int i = 0; i < 100 && said.find('\n') == std::string::npos; ++i) {
    std::this_thread::sleep_for(50ms);
    said = read_file(out);
  }
  close(in[1]);
  unlink(out.c_str());
  EXPECT_EQ(said, "key 1072\n") << "Up arrives as 0, 72 through the one key queue";
}

TEST(Tmux, KeepsTheBlockSymbolsAndTheirColours) {
  EQ_NEED_TOOL("tmux");
  const std::string sock = "-L eqscreens-" + std::to_string(getpid());
  const int cols = 100, rows = 40;
  // -u: UTF-8 whatever the locale; -f /dev/null: no user configuration.
  ASSERT_TRUE(test::run_shell("TERM=xterm-256color tmux -u " + sock +
                              " -f /dev/null new-session -d -x " + std::to_string(cols) + " -y " +
                              std::to_string(rows) + " '" + show + " blocks " +
                              std::to_string(cols) + " " + std::to_string(rows) + "'"));
  const Screen s = test::known_picture();
  const auto want = test::parse_cells(encode_blocks(s, cols, rows), cols, rows);
  std::vector<test::Cell> got;
  auto same = [&] {
    for (std::size_t i = 0; i < want.size(); ++i) {
      const bool blank = want[i].glyph == " ";
      if (got[i].glyph != want[i].glyph || got[i].bg != want[i].bg ||
          (!blank && got[i].fg != want[i].fg))
        return false;
    }
    return true;
  };
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::this_thread::sleep_for(100ms);
    const auto cap = test::run_shell("tmux " + sock + " capture-pane -p -e");
    if (!cap) continue;
    got = test::parse_cells(*cap, cols, rows);
    if (same()) break;
  }
  test::run_shell("tmux " + sock + " kill-server");
  ASSERT_EQ(got.size(), want.size());
  EXPECT_TRUE(same()) << "tmux shows other cells than were sent";
  std::string text;  // the printed line, text row 2 of 30, on terminal row 3 of 40
  for (int c = 0; c < 12; ++c) text += got[static_cast<std::size_t>(3 * cols + c)].glyph;
  EXPECT_EQ(text, "Hello ☻↕↔░▒▓");
  EXPECT_EQ(got[static_cast<std::size_t>(3 * cols)].fg, 97);
}

}  // namespace
}  // namespace eq
