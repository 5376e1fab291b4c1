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
#include "platform/term/blocks.h"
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

// The largest size of the screen's shape within the whole cells but the
// last row, as the back end sizes terminal pictures.
void fitted(const Report& r, int cap, int& w, int& h) {
  const int room_w = std::min(r.xpix / r.cols * r.cols, cap);
  const int room_h = std::min(r.ypix / r.rows * (r.rows - 1), cap);
  if (room_w * Screen::height <= room_h * Screen::width) {
    w = room_w;
    h = room_w * Screen::height / Screen::width;
  } else {
    h = room_h;
    w = room_h * Screen::width / Screen::height;
  }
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
  int w = 0, h = 0;
  fitted(r, 1000, w, h);
  const test::Found f =
      test::wait_for_picture("xterm", test::scaled_codes(test::known_picture(), w, h), w, h);
  EXPECT_EQ(f.wrong, 0) << w << "x" << h << " at " << f.x << "," << f.y;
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
  int w = 0, h = 0;
  fitted(r, 1 << 30, w, h);
  const test::Found f =
      test::wait_for_picture("kitty", test::scaled_codes(test::known_picture(), w, h), w, h);
  EXPECT_EQ(f.wrong, 0) << w << "x" << h << " at " << f.x << "," << f.y;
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
  const auto want = test::parse_cells(encode_blocks(test::known_picture(), cols, rows), cols, rows);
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
