// The built eqplot with a display: its terminal (a pseudo-terminal) answers
// no graphics query, so the figure view opens an SDL window on a private Xvfb
// display. Keys come from the terminal and from the window into one queue,
// and every screenshot of the window after a redraw is the picture `eqtool
// render` makes of the same store and camera, scaled by the window's factor.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "graphics/screen.h"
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

// The colour codes of a 640 x 480 PNG, read back through its RGB; empty when
// it cannot be read or holds a colour outside the palette.
std::vector<std::uint8_t> read_png_codes(const std::string& path) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return {};
  img.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) return {};
  if (img.width != Screen::width || img.height != Screen::height) return {};
  std::vector<std::uint8_t> codes;
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    const std::uint32_t c =
        std::uint32_t{rgb[i]} << 16 | std::uint32_t{rgb[i + 1]} << 8 | rgb[i + 2];
    std::size_t k = 0;
    while (k < palette.size() && palette[k] != c) ++k;
    if (k == palette.size()) return {};
    codes.push_back(static_cast<std::uint8_t>(k));
  }
  return codes;
}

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
    return read_png_codes(png);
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

  // Waits up to 20 s for a window named eqplot to be there (open) or gone;
  // whether it came to be so. An open window's id is kept in id.
  bool window_is(bool open) {
    for (int i = 0; i < 100; ++i) {
      if (i > 0) std::this_thread::sleep_for(200ms);
      const auto found = test::run_shell("xdotool search --name '^eqplot$' || true");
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

}  // namespace
}  // namespace eq
