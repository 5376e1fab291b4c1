// The terminal back end and its presentations in real terminals. A helper
// (term_probe) shows the test picture through the back end as eqplot would:
// xterm as a VT340 answers that it shows sixels, kitty that it shows its
// graphics, tmux neither, and the picture must then appear at the size the
// back end fits to the terminal (a screenshot on a private Xvfb display), or
// as block symbols in their colours with the text readable in tmux. Kitty
// replaces a frame sent under the same image id (the helper screens_show
// sends the encoder's frames itself). And with no terminal at all, the
// program's back end (the helper screens_demo) shows the picture in an SDL
// window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "graphics/screen.h"
#include "menu/pointer.h"
#include "platform/term/presentation.h"
#include "support/pty.h"
#include "support/screens.h"
#include "support/store_files.h"

namespace eq {
namespace {

using namespace std::chrono_literals;

const std::string probe = std::string(EQ_HELPER_DIR) + "/term_probe";
const std::string show = std::string(EQ_HELPER_DIR) + "/screens_show";
const std::string demo = std::string(EQ_HELPER_DIR) + "/screens_demo";

// Starts kitty with no user configuration in a window of w x h pixels with
// no padding at the top left of the display, running cmd.
bool spawn_kitty(test::Child& term, int w, int h, const std::vector<std::string>& cmd) {
  std::vector<std::string> argv = {"kitty",
                                   "--config",
                                   "NONE",
                                   "-o",
                                   "linux_display_server=x11",
                                   "-o",
                                   "initial_window_width=" + std::to_string(w),
                                   "-o",
                                   "initial_window_height=" + std::to_string(h),
                                   "-o",
                                   "window_padding_width=0",
                                   "-o",
                                   "placement_strategy=top-left",
                                   "-o",
                                   "remember_window_size=no"};
  argv.insert(argv.end(), cmd.begin(), cmd.end());
  return test::spawn(term, argv);
}

// A detached tmux server of its own (socket name sock) with one session of
// cols x rows cells running cmd; killed when this is destroyed.
struct Tmux {
  std::string sock;
  bool started = false;
  Tmux(const std::string& name, int cols, int rows, const std::string& env, const std::string& cmd)
      : sock("-L " + name + "-" + std::to_string(getpid())) {
    // -u: UTF-8 whatever the locale; -f /dev/null: no user configuration.
    started =
        test::run_shell(env + " tmux -u " + sock + " -f /dev/null new-session -d -x " +
                        std::to_string(cols) + " -y " + std::to_string(rows) + " '" + cmd + "'")
            .has_value();
  }
  ~Tmux() { test::run_shell("tmux " + sock + " kill-server"); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;
};

// The pane's cells, captured with their colours until done says they are
// what was wanted, or 5 s pass; the last capture (empty when none worked).
std::vector<test::Cell> tmux_cells(
    const Tmux& t, int cols, int rows,
    const std::function<bool(const std::vector<test::Cell>&)>& done) {
  std::vector<test::Cell> got;
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::this_thread::sleep_for(100ms);
    const auto cap = test::run_shell("tmux " + t.sock + " capture-pane -p -e");
    if (!cap) continue;
    got = test::parse_cells(*cap, cols, rows);
    if (done(got)) break;
  }
  return got;
}

// What term_probe reports: whether graphics started, and the terminal's size.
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

// Waits for the picture s (the test picture unless given) where the back end
// puts it in a terminal that reported r, allowing for the terminal's own
// border.
test::Found wait_for_placed(const std::string& cls, const Report& r, int cap,
                            const Screen& s = test::known_picture()) {
  const Fitted p = fitted(r, cap);
  SCOPED_TRACE(std::to_string(p.w) + "x" + std::to_string(p.h) + " at " + std::to_string(p.x) +
               "," + std::to_string(p.y));
  const test::Found f =
      test::wait_for_picture(cls, test::shown_codes(s, p.w, p.h), p.w, p.h, p.x, p.y);
  EXPECT_EQ(f.wrong, 0) << p.w << "x" << p.h << " found at " << f.x << "," << f.y;
  return f;
}

// A terminal on a private display, whose program must show its picture in
// the terminal: SDL finds neither a window nor a speaker.
struct InTerminal : ::testing::Test {
  test::Xvfb x;
  ReportFile report;
  void SetUp() override {
    EQ_START_XVFB(x);
    setenv("SDL_VIDEODRIVER", "eq_no_such_driver", 1);
    setenv("SDL_AUDIODRIVER", "eq_no_such_driver", 1);
  }
};

TEST_F(InTerminal, XtermAsAVt340GetsSixels) {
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

TEST_F(InTerminal, KittyGetsItsGraphicsFrames) {
  EQ_NEED_TOOL("kitty");
  test::Child term;
  ASSERT_TRUE(spawn_kitty(term, 760, 600, {probe, "show", report.path}));
  Report r;
  ASSERT_TRUE(report.wait(r));
  ASSERT_TRUE(r.on);
  ASSERT_GT(r.xpix, 0) << "kitty tells its pixel size";
  wait_for_placed("kitty", r, 1 << 30);
}

// Waits for the test picture, unscaled, in the newest window of class cls.
test::Found wait_for_known(const std::string& cls) {
  const auto want = test::scaled_codes(test::known_picture(), Screen::width, Screen::height);
  return test::wait_for_picture(cls, want, Screen::width, Screen::height);
}

std::optional<std::vector<std::uint8_t>> screenshot(const std::string& find, int& w, int& h) {
  const auto id = test::run_shell(find + " | tail -1");
  if (!id || id->empty()) return std::nullopt;
  const auto shot = test::run_shell("xwd -silent -id " + id->substr(0, id->find('\n')));
  if (!shot) return std::nullopt;
  return test::decode_image(*shot, "xwd:", w, h);
}

TEST_F(InTerminal, KittyReplacesTheFrameBeforeUnderTheSameId) {
  EQ_NEED_TOOL("kitty");
  test::Child term;
  ASSERT_TRUE(spawn_kitty(term, 760, 580, {show, "kitty", "640", "480", "twice"}));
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

// tmux shows neither sixels nor kitty frames: block symbols over the whole
// pane in their colours, with the printed text readable.
TEST(TermTmux, GetsBlockSymbolsInTheirColours) {
  EQ_NEED_TOOL("tmux");
  ReportFile report;
  const int cols = 100, rows = 40;
  const Tmux tmux("eqterm", cols, rows,
                  "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=none TERM=xterm-256color",
                  probe + " show " + report.path);
  ASSERT_TRUE(tmux.started);
  Report r;
  ASSERT_TRUE(report.wait(r));
  EXPECT_TRUE(r.on);
  const auto want = test::parse_cells(
      blocks_presentation()->frame(test::known_picture(), Area{r.cols, r.rows, r.xpix, r.ypix}),
      cols, rows);
  // Glyph and background in every cell, the foreground where a glyph shows.
  const auto same = [&want](const std::vector<test::Cell>& got) {
    for (std::size_t i = 0; i < want.size(); ++i)
      if (got[i].glyph != want[i].glyph || got[i].bg != want[i].bg ||
          (want[i].glyph != " " && got[i].fg != want[i].fg))
        return false;
    return true;
  };
  const std::vector<test::Cell> got = tmux_cells(tmux, cols, rows, same);
  ASSERT_EQ(got.size(), want.size());
  EXPECT_TRUE(same(got)) << "tmux shows other cells than were sent";
  std::string text;  // the printed line, text row 2 of 30, on terminal row 3 of 40
  for (int c = 0; c < 12; ++c) text += got[static_cast<std::size_t>(3 * cols + c)].glyph;
  EXPECT_EQ(text, "Hello ☻↕↔░▒▓");
  EXPECT_EQ(got[static_cast<std::size_t>(3 * cols)].fg, 97);
  int differ = 0;
  for (std::size_t i = 0; i < want.size(); ++i)
    differ += got[i].glyph != want[i].glyph || got[i].bg != want[i].bg;
  EXPECT_EQ(differ, 0) << "cells that differ from the block picture";
}

// The picture screens_demo shows.
Screen demo_picture() {
  Screen s = test::known_picture();
  draw_text(s, test::demo_line);
  return s;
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

// A private display on which the program's window is to open.
struct OnXvfb : ::testing::Test {
  test::Xvfb x;
  void SetUp() override {
    EQ_START_XVFB(x);
    unsetenv("WAYLAND_DISPLAY");  // the window must open on this display
    unsetenv("SDL_VIDEODRIVER");  // as InTerminal may have set them
    unsetenv("SDL_AUDIODRIVER");
  }
};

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

// eqplot itself in a real terminal, run under script(1) so that what it
// writes is also logged, where the test reads the status line back.
struct Eqplot {
  std::string cls;  // the terminal's X class
  int cap;          // the largest picture side the terminal's graphics take
  // How many pixels the pointer is moved on to be read at the pixel meant
  // (none: eqplot reads kitty's pixel reports, counted from 0, and xterm's,
  // counted from 1, each as its terminal counts them).
  int skew;
  test::Child term;  // the terminal
  std::string id;    // its X window
  std::string log;   // the bytes eqplot wrote
  Report r;          // the terminal's size
};

// Waits up to 20 s for text in the log after byte from; where it ends, or 0.
std::size_t in_log(const Eqplot& e, std::size_t from, const std::string& text) {
  std::string got;
  for (int i = 0; i < 200; ++i) {
    if (i > 0) std::this_thread::sleep_for(100ms);
    got = read_file(e.log);
    const std::size_t at = got.find(text, from);
    if (at != std::string::npos) return at + text.size();
  }
  // The status lines it wrote instead, without the pictures between them.
  std::string lines;
  for (std::size_t at = got.find("\x1b[2K", from); at != std::string::npos;
       at = got.find("\x1b[2K", at + 1))
    lines += "\n  " + got.substr(at + 4, got.find('\x1b', at + 4) - at - 4);
  ADD_FAILURE() << "eqplot never wrote " << text << "; its status lines:" << lines;
  return 0;
}

// Presses an X key (a keysym name) in the terminal's window.
bool key(const Eqplot& e, const std::string& name) {
  return test::run_shell("xdotool windowfocus --sync " + e.id + " key " + name).has_value();
}

// What eqtool renders of the store at path over a camera, as a screen.
std::unique_ptr<Screen> rendered(const eqtest::TempDir& dir, const std::string& store,
                                 const Camera& c) {
  // The running eqplot holds the store; a copy of its bytes is free to open.
  const std::string copy = dir.file("copy.dat"), png = dir.file("want.png");
  eqtest::write_bytes(copy, eqtest::read_bytes(store));
  auto s = std::make_unique<Screen>();
  std::string cmd = std::string(EQTOOL_BIN) + " render --camera";
  for (const std::int32_t v : {c.startx, c.starty, c.endx, c.endy}) {
    cmd += ' ';
    cmd += std::to_string(v);
  }
  cmd += " --file '" + copy + "' -o '" + png + "'";
  const bool ran = test::run_shell(cmd).has_value();
  const auto codes = test::read_png_codes(png);
  EXPECT_TRUE(ran && codes.size() == s->px.size()) << "eqtool render failed";
  if (codes.size() == s->px.size()) std::copy(codes.begin(), codes.end(), s->px.begin());
  return s;
}

// The camera's corners as the status line and choice 5 print them.
std::string corners(const Camera& c) {
  char b[96];
  std::snprintf(b, sizeof b, "(%d,%d)-(%d,%d)", c.startx, c.starty, c.endx, c.endy);
  return b;
}

// In the figure view the mouse drags the picture and the wheel zooms it, as
// in the window: the terminal reports the pointer (in pixels, where it says
// it can), and every picture it then shows is the one eqtool renders of the
// camera on the status line, which choice 5 shows afterwards.
void drag_and_zoom(
    Eqplot& e, const std::vector<std::string>& term_argv,
    const std::function<bool(test::Child&, const std::vector<std::string>&)>& spawn) {
  eqtest::TempDir dir;
  ReportFile report;
  const std::string store = dir.file("eqns.dat");
  e.log = dir.file("typescript");
  ASSERT_TRUE(test::run_shell("'" + std::string(EQTOOL_BIN) + "' --file '" + store +
                              "' add '((x*x)+(y*y))=(10000)' 150 4"));
  const std::string cmd = "'" + probe + "' size '" + report.path + "' && exec script -qfec \"'" +
                          EQPLOT_BIN + "' --file '" + store + "'\" '" + e.log + "'";
  std::vector<std::string> argv = term_argv;
  argv.insert(argv.end(), {"sh", "-c", cmd});
  ASSERT_TRUE(spawn(e.term, argv));
  ASSERT_TRUE(report.wait(e.r));
  ASSERT_GT(e.r.xpix, 0) << e.cls << " tells its pixel size";
  std::size_t at = in_log(e, 0, eqtest::menu_prompt);
  ASSERT_GT(at, 0u);
  const auto ids = test::run_shell("xdotool search --class " + e.cls + " | tail -1");
  ASSERT_TRUE(ids && !ids->empty());
  e.id = ids->substr(0, ids->find('\n'));

  ASSERT_TRUE(key(e, "4"));
  // The view asks for the pointer in pixels, as both terminals say they
  // report it so.
  ASSERT_GT(at = in_log(e, at, "\x1b[?1006h\x1b[?1016h"), 0u);
  ASSERT_TRUE(key(e, "Return"));
  ASSERT_GT(at = in_log(e, at, "\x1b[2K(-320,240)-(319,-239) step 100"), 0u);
  const test::Found f = wait_for_placed(e.cls, e.r, e.cap, *rendered(dir, store, Camera{}));
  ASSERT_EQ(f.wrong, 0);
  const int k = fitted(e.r, e.cap).w / Screen::width;  // window pixels a screen pixel
  ASSERT_GE(k, 1);
  // A screenshot holds the window's X border, which the pointer's
  // coordinates within the window leave out.
  int shot_w = 0, shot_h = 0;
  ASSERT_TRUE(screenshot("echo " + e.id, shot_w, shot_h));
  const auto size = test::run_shell("xdotool getwindowgeometry --shell " + e.id);
  ASSERT_TRUE(size && size->find("WIDTH=") != std::string::npos);
  const int border = (shot_w - std::atoi(size->c_str() + size->find("WIDTH=") + 6)) / 2;
  // The middle of the window pixels that show screen pixel (px, py).
  const auto over = [&](int px, int py) {
    return " mousemove --window " + e.id + " " +
           std::to_string(f.x - border + px * k + k / 2 + e.skew) + " " +
           std::to_string(f.y - border + py * k + k / 2 + e.skew);
  };

  // Down at screen pixel (100, 100), up at (130, 120): the picture follows,
  // 30 points right and 20 down, and the status line tells what lies under
  // the pointer: world point (-220, 140).
  ASSERT_TRUE(test::run_shell("xdotool" + over(100, 100) + " mousedown 1" + over(115, 110) +
                              over(130, 120) + " mouseup 1"));
  const Camera dragged{-350, 260, 289, -219, 100};
  // (The narrower kitty's status line ends after the figure's text.)
  ASSERT_GT(
      at = in_log(e, at,
                  corners(dragged) + " step 100 \u00b7 x=-220 y=140 \u00b7 ((x*x)+(y*y))=(10000)"),
      0u);
  EXPECT_EQ(wait_for_placed(e.cls, e.r, e.cap, *rendered(dir, store, dragged)).wrong, 0);

  // A notch of the wheel away from the user there zooms in by 1.25 about
  // world point (-220, 140).
  ASSERT_TRUE(test::run_shell("xdotool click 4"));
  const Camera in = wheeled(dragged, 130, 120, 1);
  ASSERT_GT(at = in_log(e, at, corners(in) + " step 100 \u00b7 x=-220 y=140"), 0u);
  EXPECT_EQ(wait_for_placed(e.cls, e.r, e.cap, *rendered(dir, store, in)).wrong, 0);

  ASSERT_TRUE(key(e, "Escape"));
  ASSERT_GT(at = in_log(e, at, eqtest::menu_prompt), 0u);
  ASSERT_TRUE(key(e, "5"));
  char top_left[48];
  std::snprintf(top_left, sizeof top_left, "\u263b(%d,%d)", in.startx, in.starty);
  ASSERT_GT(at = in_log(e, at, top_left), 0u);
  ASSERT_GT(at = in_log(e, at, "[ Y / N ] ? "), 0u);
  ASSERT_TRUE(key(e, "n"));
  ASSERT_GT(at = in_log(e, at, "Main MENU ..."), 0u);
  ASSERT_TRUE(key(e, "space"));
  ASSERT_GT(at = in_log(e, at, eqtest::menu_prompt), 0u);
  ASSERT_TRUE(key(e, "Escape"));
}

TEST_F(InTerminal, KittyTheMouseDragsAndZoomsThePicture) {
  EQ_NEED_TOOL("kitty");
  EQ_NEED_TOOL("script");
  Eqplot e{"kitty", 1 << 30, 0, {}, {}, {}, {}};
  drag_and_zoom(e, {}, [](test::Child& c, const std::vector<std::string>& cmd) {
    return spawn_kitty(c, 760, 600, cmd);
  });
}

TEST_F(InTerminal, XtermTheMouseDragsAndZoomsThePicture) {
  EQ_NEED_TOOL("xterm");
  EQ_NEED_TOOL("script");
  Eqplot e{"xterm", 1000, 0, {}, {}, {}, {}};
  drag_and_zoom(
      e, {"xterm", "-ti", "vt340", "-geometry", "110x40+0+0", "-e"},
      [](test::Child& c, const std::vector<std::string>& argv) { return test::spawn(c, argv); });
}

}  // namespace
}  // namespace eq
