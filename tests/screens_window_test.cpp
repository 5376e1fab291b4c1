// The SDL window on a private Xvfb display: the screenshot is the framebuffer
// scaled up pixel for pixel, keys typed with xdotool arrive as the program's
// codes, and closing the window is ESC. Without any display it does not open.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "graphics/screen.h"
#include "platform/window/window.h"
#include "support/screens.h"

// Under LeakSanitizer: SDL's D-Bus connection is the system library's to free.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}

namespace eq {
namespace {

using namespace std::chrono_literals;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EQ_ASAN 1
#endif
#endif

TEST(WindowNoDisplay, DoesNotOpen) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  EXPECT_EQ(open_window(), nullptr);  // and SDL's offscreen driver is not taken instead
}

struct WindowTest : ::testing::Test {
  test::Xvfb x;
  WindowPtr w;
  std::string id;  // the X window id

  void SetUp() override {
    EQ_START_XVFB(x);
    unsetenv("SDL_VIDEODRIVER");
#ifdef EQ_ASAN
    // The OpenGL driver is loaded and unloaded at run time, and what it
    // leaks cannot be named to LeakSanitizer; SDL's own renderer draws the same.
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);  // or it loads OpenGL for its framebuffer
#endif
    w = open_window();
    ASSERT_NE(w, nullptr);
    const auto found = test::run_shell("xdotool search --sync --name '^eqplot$' | head -1");
    ASSERT_TRUE(found);
    id = found->substr(0, found->find('\n'));
    ASSERT_FALSE(id.empty());
  }

  // Takes the display's events into SDL's queue, leaving them there, until
  // the key sym is let go among them or five seconds pass.
  static bool wait_for_queued_release(SDL_Keycode sym) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    do {
      SDL_PumpEvents();
      SDL_Event queued[64];
      const int n = SDL_PeepEvents(queued, 64, SDL_PEEKEVENT, SDL_KEYUP, SDL_KEYUP);
      for (int i = 0; i < n; ++i)
        if (queued[i].key.keysym.sym == sym) return true;
      std::this_thread::sleep_for(5ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }

  // Pumps the window until keys holds n codes or two seconds pass.
  std::vector<int> wait_keys(std::deque<int>& keys, std::size_t n) {
    for (int i = 0; i < 200 && keys.size() < n; ++i) {
      pump_window(*w, keys);
      std::this_thread::sleep_for(10ms);
    }
    return {keys.begin(), keys.end()};
  }
};

TEST_F(WindowTest, ShowsTheScreenScaledByAWholeFactor) {
  const Screen s = test::known_picture();
  show_window(*w, s);
  // Xvfb's 1280 x 1024 screen takes the picture twice over.
  const int k = 2;
  std::vector<std::uint8_t> rgb;
  int width = 0, height = 0;
  for (int attempt = 0; attempt < 50; ++attempt) {  // until the server has drawn it
    std::deque<int> keys;
    pump_window(*w, keys);
    const auto shot = test::run_shell("xwd -silent -id " + id);
    ASSERT_TRUE(shot);
    const auto got = test::decode_image(*shot, "xwd:", width, height);
    if (!got) std::ofstream("/tmp/eq-shot.xwd", std::ios::binary) << *shot;
    ASSERT_TRUE(got) << "xwd gave " << shot->size() << " bytes ImageMagick cannot read";
    rgb = *got;
    if (rgb[(static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(width)) * 3] == 0xFF) break;
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_EQ(width, Screen::width * k);
  ASSERT_EQ(height, Screen::height * k);
  const auto want = test::scaled_codes(s, width, height);
  int wrong = 0;
  for (std::size_t i = 0; i < want.size() && wrong < 5; ++i) {
    const std::uint32_t got =
        std::uint32_t{rgb[i * 3]} << 16 | std::uint32_t{rgb[i * 3 + 1]} << 8 | rgb[i * 3 + 2];
    if (got != palette[want[i]]) {
      ++wrong;
      ADD_FAILURE() << "window pixel " << i % static_cast<std::size_t>(width) << ","
                    << i / static_cast<std::size_t>(width) << " is " << std::hex << got;
    }
  }
}

TEST_F(WindowTest, KeysArriveAsTheProgramsCodes) {
  ASSERT_TRUE(test::run_shell("xdotool windowfocus --sync " + id));
  ASSERT_TRUE(test::run_shell(
      "xdotool key --delay 20 Up Down Left Right Home End Prior Next Delete alt+n plus minus "
      "KP_Up KP_Home KP_Next KP_Delete Return a Escape"));
  std::deque<int> keys;
  const std::vector<int> want = {0,  72, 0,  80, 0,  75, 0,  77, 0,  71, 0,  79, 0,  73, 0,  81, 0,
                                 83, 0,  49, 43, 45, 0,  72, 0,  71, 0,  81, 0,  83, 13, 97, 27};
  EXPECT_EQ(wait_keys(keys, want.size()), want);
  std::this_thread::sleep_for(100ms);
  pump_window(*w, keys);
  EXPECT_EQ(keys.size(), want.size()) << "no text event may follow a key taken as a code";
}

TEST_F(WindowTest, TypeAheadSurvivesClosingTheWindow) {
  ASSERT_TRUE(test::run_shell("xdotool windowfocus --sync " + id));
  ASSERT_TRUE(test::run_shell("xdotool key --delay 5 1 2 Escape"));
  // The keys wait in SDL's queue while the program is busy, until the last
  // one, Escape, is let go.
  EXPECT_TRUE(wait_for_queued_release(SDLK_ESCAPE));
  std::deque<int> keys{65};
  close_window(w, keys);
  EXPECT_EQ(w, nullptr);
  EXPECT_EQ(std::vector<int>(keys.begin(), keys.end()), (std::vector<int>{65, '1', '2', 27}));
}

TEST_F(WindowTest, OpensAgainAfterClosing) {
  std::deque<int> keys;
  close_window(w, keys);
  w = open_window();  // the figure view starts graphics afresh each time
  ASSERT_NE(w, nullptr) << SDL_GetError();
  show_window(*w, test::known_picture());
  EXPECT_TRUE(test::run_shell("xdotool search --sync --name '^eqplot$'"));
}

TEST_F(WindowTest, ClosingTheWindowIsEsc) {
  // What the desktop sends when its close button is pressed.
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  e.window.windowID = 1;
  SDL_PushEvent(&e);
  SDL_Event q{};
  q.type = SDL_QUIT;
  SDL_PushEvent(&q);
  std::deque<int> keys;
  EXPECT_EQ(wait_keys(keys, 1), std::vector<int>{27});
}

}  // namespace
}  // namespace eq
