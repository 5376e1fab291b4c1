// The built eqplot with a display: its terminal (a pseudo-terminal) answers
// no graphics query, so the figure view opens an SDL window on a private Xvfb
// display. Keys come from the terminal and from the window into one queue,
// and every screenshot of the window after a redraw is the picture `eqtool
// render` makes of the same store and camera, scaled by the window's factor.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "graphics/screen.h"
#include "menu/pointer.h"
#include "support/pty.h"
#include "support/screens.h"
#include "support/store_files.h"

namespace eq {
namespace {

using namespace std::chrono_literals;
using eqtest::Pty;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EQ_ASAN 1
#endif
#endif

// The camera's corners, in the order startx, starty, endx, endy.
struct Corners {
  std::int32_t sx, sy, ex, ey;
};

struct E2eWindow : ::testing::Test {
  eqtest::TempDir dir;
  test::Xvfb x;
  std::string id;  // the X window id of eqplot's window

  void SetUp() override {
    EQ_START_XVFB(x);  // DISPLAY for xdotool and xwd
  }

  // eqplot's environment beyond its terminal's.
  std::vector<std::string> env() const {
    std::vector<std::string> e = {"DISPLAY=" + x.display};
#ifdef EQ_ASAN
    // OpenGL drivers are loaded at run time and leak what LeakSanitizer cannot
    // be told about; SDL's own renderer shows the same pixels. D-Bus is the
    // system library's to free.
    eqtest::write_bytes(dir.file("lsan.supp"), "leak:libdbus-1.so\n");
    e.push_back("SDL_RENDER_DRIVER=software");
    e.push_back("SDL_FRAMEBUFFER_ACCELERATION=0");
    e.push_back("LSAN_OPTIONS=suppressions=" + dir.file("lsan.supp"));
#endif
    return e;
  }

  // What eqtool render draws of the store as it is now, over the camera.
  std::vector<std::uint8_t> rendered(const Corners& c) {
    // The running eqplot holds eqns.dat; a copy of its bytes is free to open.
    const std::string copy = dir.file("copy.dat");
    const std::string png = dir.file("want.png");
    eqtest::write_bytes(copy, eqtest::read_bytes(dir.file("eqns.dat")));
    const std::string cmd = std::string("'") + EQTOOL_BIN + "' render --camera " +
                            std::to_string(c.sx) + " " + std::to_string(c.sy) + " " +
                            std::to_string(c.ex) + " " + std::to_string(c.ey) + " --file '" + copy +
                            "' -o '" + png + "'";
    const int st = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << cmd;
    return test::read_png_codes(png);
  }

  // Screenshots the window until it shows the picture want (640 x 480 colour
  // codes) scaled by a whole factor, for at most 20 s; the last mismatch
  // otherwise.
  ::testing::AssertionResult shows(const std::vector<std::uint8_t>& want) {
    if (want.size() != std::size_t{Screen::width} * Screen::height)
      return ::testing::AssertionFailure() << "no picture to compare with";
    std::string why = "no screenshot";
    for (int attempt = 0; attempt < 100; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(200ms);
      const auto shot = test::run_shell("xwd -silent -id " + id);
      if (!shot) continue;
      int w = 0, h = 0;
      const auto rgb = test::decode_image(*shot, "xwd:", w, h);
      if (!rgb) continue;
      const int k = w / Screen::width;
      if (k < 1 || w != Screen::width * k || h != Screen::height * k) {
        why = "the window is " + std::to_string(w) + " x " + std::to_string(h);
        continue;
      }
      std::size_t wrong = 0, first = 0;
      for (std::size_t i = 0; i < rgb->size() / 3; ++i) {
        const std::size_t px = i % static_cast<std::size_t>(w) / static_cast<std::size_t>(k);
        const std::size_t py = i / static_cast<std::size_t>(w) / static_cast<std::size_t>(k);
        const std::uint32_t got = std::uint32_t{(*rgb)[i * 3]} << 16 |
                                  std::uint32_t{(*rgb)[i * 3 + 1]} << 8 | (*rgb)[i * 3 + 2];
        if (got != palette[want[py * Screen::width + px]] && wrong++ == 0) first = i;
      }
      if (wrong == 0) return ::testing::AssertionSuccess();
      why = std::to_string(wrong) + " window pixels differ, the first at " +
            std::to_string(first % static_cast<std::size_t>(w)) + "," +
            std::to_string(first / static_cast<std::size_t>(w)) + " (factor " + std::to_string(k) +
            ")";
    }
    return ::testing::AssertionFailure() << why;
  }

  // Waits up to 20 s for the window's title to be want (or, with prefix,
  // to begin with it).
  bool title_is(const std::string& want, bool prefix = false) {
    std::string got;
    for (int i = 0; i < 100; ++i) {
      if (i > 0) std::this_thread::sleep_for(200ms);
      const auto name = test::run_shell("xdotool getwindowname " + id);
      got = name ? name->substr(0, name->find('\n')) : "";
      if (prefix ? got.starts_with(want) : got == want) return true;
    }
    ADD_FAILURE() << "the title is " << got;
    return false;
  }

  // Waits up to 20 s for a window named eqplot (and maybe its status after
  // it) to be there (open) or gone;
  // whether it came to be so. An open window's id is kept in id.
  bool window_is(bool open) {
    for (int i = 0; i < 100; ++i) {
      if (i > 0) std::this_thread::sleep_for(200ms);
      const auto found = test::run_shell("xdotool search --name '^eqplot( |$)' || true");
      const std::string line = found ? found->substr(0, found->find('\n')) : "";
      if (line.empty() != open) {
        if (open) id = line;
        return true;
      }
    }
    return false;
  }
};

TEST_F(E2eWindow, TheViewInTheWindowIsTheRenderedPictureAfterEachKey) {
  Pty t({EQPLOT_BIN}, eqtest::eqplot_start(dir.path.string(), env()));
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_for(eqtest::menu_prompt));
  ASSERT_TRUE(eqtest::add_figure(t, "((x*x)+(y*y))=(10000)", "150", "4"));
  ASSERT_TRUE(eqtest::add_figure(t, "(y)=((x*2)+(10))", "1", "10"));

  const std::size_t view_start = t.out().size();
  t.send("4");
  ASSERT_TRUE(window_is(true)) << "no window opened";

  // The prompt, printed on the graphics screen, is all it shows at first.
  Screen prompt;
  draw_text(prompt, "\n\n\n\n\n\n\n\n\n\n\n\n\t\t\t\tPress Enter Key to display");
  EXPECT_TRUE(shows({prompt.px.begin(), prompt.px.end()}));

  // Enter typed in the terminal: the picture of the default camera.
  t.send("\r");
  EXPECT_TRUE(shows(rendered({-320, 240, 319, -239})));

  // The plus sign typed in the terminal zooms in by 100 and 75.
  t.send("+");
  EXPECT_TRUE(shows(rendered({-220, 165, 219, -164})));

  // Left pressed in the window pans by 100 towards smaller x.
  ASSERT_TRUE(test::run_shell("xdotool windowfocus --sync " + id + " key Left"));
  EXPECT_TRUE(shows(rendered({-320, 165, 119, -164})));
  // The window's title is the status line: the camera, its step, the keys.
  EXPECT_TRUE(
      title_is("eqplot \u00b7 (-320,165)-(119,-164) step 100 \u00b7 arrows/Home/End/PgUp/PgDn pan "
               "\u00b7 + - "
               "zoom \u00b7 ESC menu"));

  // ESC in the terminal closes the window and brings the menu back.
  t.send("\x1b");
  EXPECT_TRUE(window_is(false)) << "the window stays after ESC";
  ASSERT_TRUE(t.wait_for("M E N U"));
  ASSERT_TRUE(t.wait_for(eqtest::menu_prompt));
  EXPECT_EQ(t.out().find("\x1b[1;1H", view_start), std::string::npos)
      << "the terminal drew a picture of its own";
  t.send("5");
  ASSERT_TRUE(t.wait_for("\u263b(-320,165)"));
  ASSERT_TRUE(t.wait_for("\u263b(119,-164)"));
  ASSERT_TRUE(t.wait_for("by : 100"));
  ASSERT_TRUE(t.wait_for("[ Y / N ] ? "));
  t.send("n");
  ASSERT_TRUE(t.wait_for("Main MENU ..."));
  t.send(" ");
  ASSERT_TRUE(t.wait_for(eqtest::menu_prompt));
  t.send("\x1b");
  EXPECT_EQ(t.finish(), 0) << t.out().substr(t.out().size() -
                                             std::min<std::size_t>(t.out().size(), 2000));
}

// The mouse in the window: a drag moves the picture with it, the wheel zooms
// about the point under the pointer, and resting on a pixel tells in the
// title what lies there; the window's pixels are mapped through its scale
// to the screen's. Each picture is the one eqtool renders of the camera the
// title shows, and choice 5 shows that camera afterwards.
TEST_F(E2eWindow, TheMouseDragsAndZoomsThePicture) {
  Pty t({EQPLOT_BIN}, eqtest::eqplot_start(dir.path.string(), env()));
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_for(eqtest::menu_prompt));
  ASSERT_TRUE(eqtest::add_figure(t, "((x*x)+(y*y))=(10000)", "150", "4"));
  t.send("4");
  ASSERT_TRUE(window_is(true)) << "no window opened";
  t.send("\r");
  EXPECT_TRUE(shows(rendered({-320, 240, 319, -239})));
  const auto geometry = test::run_shell("xdotool getwindowgeometry " + id);
  ASSERT_TRUE(geometry);
  const int k = geometry->find("1280x960") != std::string::npos ? 2 : 1;  // the window's factor
  const auto at = [&](int px, int py) {
    char b[64];
    std::snprintf(b, sizeof b, " %d %d", px * k, py * k);
    return " mousemove --window " + id + b;
  };

  // Down at screen pixel (100, 100), up at (130, 120): the picture follows,
  // 30 points right and 20 down.
  ASSERT_TRUE(test::run_shell("xdotool" + at(100, 100) + " mousedown 1" + at(115, 110) +
                              " sleep 0.1" + at(130, 120) + " sleep 0.1 mouseup 1"));
  EXPECT_TRUE(
      title_is("eqplot \u00b7 (-350,260)-(289,-219) step 100 \u00b7 x=-220 y=140 \u00b7 "
               "((x*x)+(y*y))=(10000) \u00b7 unlit, least |L-R| 58000, blur 150"));
  EXPECT_TRUE(shows(rendered({-350, 260, 289, -219})));

  // A notch of the wheel away from the user there zooms in by 1.25 about
  // world point (-220, 140).
  ASSERT_TRUE(test::run_shell("xdotool click --window " + id + " 4"));
  const Camera in = wheeled(Camera{-350, 260, 289, -219, 100}, 130, 120, 1);
  char corners[96], top_left[48];
  std::snprintf(corners, sizeof corners, "(%d,%d)-(%d,%d)", in.startx, in.starty, in.endx, in.endy);
  std::snprintf(top_left, sizeof top_left, "\u263b(%d,%d)", in.startx, in.starty);
  EXPECT_TRUE(
      title_is(std::string("eqplot \u00b7 ") + corners + " step 100 \u00b7 x=-220 y=140", true));
  EXPECT_TRUE(shows(rendered({in.startx, in.starty, in.endx, in.endy})));

  // The readout of the screen's middle pixel.
  ASSERT_TRUE(test::run_shell("xdotool" + at(320, 240)));
  EXPECT_TRUE(title_is(std::string("eqplot \u00b7 ") + corners + " step 100 \u00b7 x=", true));
  const auto middle = test::run_shell("xdotool getwindowname " + id);
  ASSERT_TRUE(middle);

  // Off the picture the title is the camera's and the keys' again.
  const std::string keys =
      std::string("eqplot \u00b7 ") + corners +
      " step 100 \u00b7 arrows/Home/End/PgUp/PgDn pan \u00b7 + - zoom \u00b7 ESC menu";
  ASSERT_TRUE(test::run_shell("xdotool mousemove 1279 1023"));
  EXPECT_TRUE(title_is(keys));

  // In a window of 700 x 500 the screen is shown once, centred 30 and 10
  // pixels in: the same pixel has the same readout there.
  ASSERT_TRUE(test::run_shell("xdotool windowsize --sync " + id + " 700 500"));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(test::run_shell("xdotool mousemove --window " + id + " 349 249"));
  EXPECT_TRUE(title_is(std::string("eqplot \u00b7 ") + corners + " step 100 \u00b7 x=", true));
  ASSERT_TRUE(test::run_shell("xdotool mousemove --window " + id + " 350 250"));
  EXPECT_TRUE(title_is(middle->substr(0, middle->find('\n'))));
  ASSERT_TRUE(test::run_shell("xdotool mousemove --window " + id + " 29 9"));
  EXPECT_TRUE(title_is(keys));

  t.send("\x1b");
  EXPECT_TRUE(window_is(false));
  ASSERT_TRUE(t.wait_for(eqtest::menu_prompt));
  t.send("5");
  ASSERT_TRUE(t.wait_for(top_left));
  ASSERT_TRUE(t.wait_for("[ Y / N ] ? "));
  t.send("n");
  ASSERT_TRUE(t.wait_for("Main MENU ..."));
  t.send(" ");
  ASSERT_TRUE(t.wait_for(eqtest::menu_prompt));
  t.send("\x1b");
  EXPECT_EQ(t.finish(), 0);
}

// Asked for by name, the window opens without a question to the terminal,
// and the window is the one presentation the view uses.
TEST_F(E2eWindow, TheWindowAskedForOpensWithoutAskingTheTerminal) {
  std::vector<std::string> e = env();
  e.push_back("EQPLOT_SCREEN=window");
  Pty t({EQPLOT_BIN}, eqtest::eqplot_start(dir.path.string(), e));
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_for(eqtest::menu_prompt));
  t.send("4");
  ASSERT_TRUE(window_is(true)) << "no window opened";
  t.send("\x1b");
  EXPECT_TRUE(window_is(false));
  ASSERT_TRUE(t.wait_for(eqtest::menu_prompt));
  t.send("\x1b");
  EXPECT_EQ(t.finish(), 0);
  EXPECT_EQ(t.out().find("\x1b_G"), std::string::npos) << "the terminal was asked";
}

}  // namespace
}  // namespace eq
