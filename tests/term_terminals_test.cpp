// The terminal back end's choice of presentation in real terminals: xterm as a
// VT340 answers that it shows sixels, kitty that it shows its graphics, tmux
// neither. A helper shows the test picture through the back end as eqplot
// would; the picture must then appear at the size the back end fits to the
// terminal (a screenshot on a private Xvfb display), or as block symbols in
// tmux.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "graphics/screen.h"
#include "platform/term/presentation.h"
#include "support/screens.h"

namespace eq {
namespace {

using namespace std::chrono_literals;

const std::string probe = std::string(EQ_HELPER_DIR) + "/term_probe";

// What the helper reports: whether graphics started, and the terminal's size.
struct Report {
  bool on = false;
  int cols = 0, rows = 0, xpix = 0, ypix = 0;
};

struct ReportFile {
  std::string path =
      std::filesystem::temp_directory_path() / ("eq_term_report_" + std::to_string(getpid()));
  ~ReportFile() { std::filesystem::remove(path); }
  // Waits up to 20 s for the helper's report.
  bool wait(Report& r) const {
    for (int i = 0; i < 200; ++i) {
      std::ifstream f(path);
      std::string state;
      if (f >> state >> r.cols >> r.rows >> r.xpix >> r.ypix) {
        r.on = state == "on";
        return true;
      }
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }
};

// Where the back end puts a terminal picture: within the whole cells but the
// last row (and at most cap pixels a side), the screen times the largest
// whole factor that fits, or when it does not fit once the largest size of
// its shape; centred in the room.
struct Fitted {
  int x = 0, y = 0, w = 0, h = 0;
};
Fitted fitted(const Report& r, int cap) {
  const int room_w = r.xpix / r.cols * r.cols, room_h = r.ypix / r.rows * (r.rows - 1);
  const int cap_w = std::min(room_w, cap), cap_h = std::min(room_h, cap);
  Fitted f;
  const int k = std::min(cap_w / Screen::width, cap_h / Screen::height);
  if (k >= 1) {
    f.w = k * Screen::width;
    f.h = k * Screen::height;
  } else if (cap_w * Screen::height <= cap_h * Screen::width) {
    f.w = cap_w;
    f.h = cap_w * Screen::height / Screen::width;
  } else {
    f.h = cap_h;
    f.w = cap_h * Screen::width / Screen::height;
  }
  f.x = (room_w - f.w) / 2;
  f.y = (room_h - f.h) / 2;
  return f;
}

// Waits for the test picture where the back end puts it in a terminal that
// reported r, allowing for the terminal's own border.
test::Found wait_for_placed(const std::string& cls, const Report& r, int cap) {
  const Fitted p = fitted(r, cap);
  SCOPED_TRACE(std::to_string(p.w) + "x" + std::to_string(p.h) + " at " + std::to_string(p.x) +
               "," + std::to_string(p.y));
  const test::Found f = test::wait_for_picture(
      cls, test::shown_codes(test::known_picture(), p.w, p.h), p.w, p.h, p.x, p.y);
  EXPECT_EQ(f.wrong, 0) << p.w << "x" << p.h << " found at " << f.x << "," << f.y;
  return f;
}

struct OnXvfb : ::testing::Test {
  test::Xvfb x;
  ReportFile report;
  void SetUp() override {
    EQ_START_XVFB(x);  // the terminal's display; the helper must not open a window on it
    setenv("SDL_VIDEODRIVER", "eq_no_such_driver", 1);
    setenv("SDL_AUDIODRIVER", "eq_no_such_driver", 1);
  }
};

TEST_F(OnXvfb, XtermAsAVt340GetsSixels) {
  EQ_NEED_TOOL("xterm");
  test::Child term;
  ASSERT_TRUE(test::spawn(term, {"xterm", "-ti", "vt340", "-geometry", "110x40+0+0", "-e", probe,
                                 "show", report.path}));
  Report r;
  ASSERT_TRUE(report.wait(r));
  ASSERT_TRUE(r.on);
  ASSERT_GT(r.xpix, 0) << "xterm tells its pixel size";
  wait_for_placed("xterm", r, 1000);
}

TEST_F(OnXvfb, KittyGetsItsGraphicsFrames) {
  EQ_NEED_TOOL("kitty");
  test::Child term;
  ASSERT_TRUE(
      test::spawn(term, {"kitty", "--config", "NONE", "-o", "linux_display_server=x11", "-o",
                         "initial_window_width=760", "-o", "initial_window_height=600", "-o",
                         "window_padding_width=0", "-o", "placement_strategy=top-left", "-o",
                         "remember_window_size=no", probe, "show", report.path}));
  Report r;
  ASSERT_TRUE(report.wait(r));
  ASSERT_TRUE(r.on);
  ASSERT_GT(r.xpix, 0) << "kitty tells its pixel size";
  wait_for_placed("kitty", r, 1 << 30);
}

// tmux shows neither sixels nor kitty frames: block symbols over the whole
// pane, with the printed text readable.
TEST(TermTmux, GetsBlockSymbols) {
  EQ_NEED_TOOL("tmux");
  ReportFile report;
  const std::string sock = "-L eqterm-" + std::to_string(getpid());
  const int cols = 100, rows = 40;
  // -u: UTF-8 whatever the locale; -f /dev/null: no user configuration.
  ASSERT_TRUE(test::run_shell(
      "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=none TERM=xterm-256color tmux -u " + sock +
      " -f /dev/null new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
      " '" + probe + " show " + report.path + "'"));
  Report r;
  const bool reported = report.wait(r);
  const auto want = test::parse_cells(
      blocks_presentation()->frame(test::known_picture(), Area{r.cols, r.rows, r.xpix, r.ypix}),
      cols, rows);
  std::vector<test::Cell> got;
  for (int attempt = 0; reported && attempt < 50; ++attempt) {
    std::this_thread::sleep_for(100ms);
    const auto cap = test::run_shell("tmux " + sock + " capture-pane -p -e");
    if (!cap) continue;
    got = test::parse_cells(*cap, cols, rows);
    bool same = true;
    for (std::size_t i = 0; i < want.size() && same; ++i)
      same = got[i].glyph == want[i].glyph && got[i].bg == want[i].bg &&
             (want[i].glyph == " " || got[i].fg == want[i].fg);
    if (same) break;
  }
  test::run_shell("tmux " + sock + " kill-server");
  ASSERT_TRUE(reported);
  EXPECT_TRUE(r.on);
  ASSERT_EQ(got.size(), want.size());
  std::string text;  // the printed line, text row 2 of 30, on terminal row 3 of 40
  for (int c = 0; c < 12; ++c) text += got[static_cast<std::size_t>(3 * cols + c)].glyph;
  EXPECT_EQ(text, "Hello ☻↕↔░▒▓");
  int differ = 0;
  for (std::size_t i = 0; i < want.size(); ++i)
    differ += got[i].glyph != want[i].glyph || got[i].bg != want[i].bg;
  EXPECT_EQ(differ, 0) << "cells that differ from the block picture";
}

}  // namespace
}  // namespace eq
