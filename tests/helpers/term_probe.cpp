// A small program over the terminal back end, run in a pseudo-terminal by the
// terminal tests: prints "ready", then each key code it reads, and at the key
// 'q' ends in the way its argument names, so that each way out can be checked
// for leaving the terminal as it found it. 'g' opens graphics and shows a
// known picture, 'n' the same with a picture of noise (its frames are large,
// to be cut off by a signal), 'c' closes it, 'b' sounds a tone, 'w' keeps it
// busy for a while without reading keys. "show FILE" opens graphics
// at once, shows the test picture and writes to FILE whether graphics started
// and the terminal's size, for the tests that run it in real terminals;
// "size FILE" writes the size alone and ends, for a test that then runs
// eqplot in the same terminal.
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "graphics/screen.h"
#include "platform/term/term.h"
#include "support/screens.h"

// Under LeakSanitizer: SDL's D-Bus connection is the system library's to free.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}

namespace {

// Ends the program the way `how` says; returns only for "return".
void leave(const std::string& how) {
  if (how == "exit") std::exit(0);
  if (how == "quick_exit") std::quick_exit(0);
  if (how == "throw") throw std::runtime_error("unwinds through main");
  if (how == "terminate") std::terminate();
  if (how == "segv") std::raise(SIGSEGV);
  if (how == "fpe") std::raise(SIGFPE);
  if (how == "abort") std::abort();
}

// Writes to file the state word, then the terminal's cells and pixels.
void report(const std::string& file, const char* state) {
  winsize ws{};
  ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws);
  std::ofstream(file) << state << ' ' << ws.ws_col << ' ' << ws.ws_row << ' ' << ws.ws_xpixel << ' '
                      << ws.ws_ypixel << '\n';
}

// Shows the test picture until the terminal closes or the program is killed.
int show(const std::string& file) {
  auto term = eq::open_term();
  const bool ok = term->open_graphics();
  const auto s = std::make_unique<eq::Screen>(eq::test::known_picture());
  if (ok) term->present(*s);
  report(file, ok ? "on" : "off");
  for (;;) term->read_key();
}

int probe(const std::string& how) {
  auto term = eq::open_term();
  term->write_text("ready\n");
  for (;;) {
    const int k = term->read_key();
    term->write_text("key " + std::to_string(k) + "\n");
    if (k == 'g' || k == 'n') {
      const bool ok = term->open_graphics();
      if (ok) {
        auto s = std::make_unique<eq::Screen>();
        if (k == 'n') {
          std::uint32_t r = 1;  // the same noise every run
          for (std::uint8_t& px : s->px) {
            r = r * 1664525u + 1013904223u;
            px = static_cast<std::uint8_t>(r >> 28);
          }
        }
        for (int x = 0; x < eq::Screen::width; ++x) eq::put_pixel(*s, x, 100, 14);  // a yellow line
        for (int y = 0; y < eq::Screen::height; ++y) eq::put_pixel(*s, 320, y, 12);  // a red one
        term->present(*s);
      }
      term->write_text(ok ? "graphics on\n" : "graphics off\n");
    }
    if (k == 'c') term->close_graphics();
    if (k == 'b') {
      term->sound(2000);
      term->nosound();
    }
    if (k == 'w') {  // busy without reading keys, as a long redraw is
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      term->write_text("awake\n");
    }
    if (k == 'q') {
      leave(how);
      return 0;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string how = argc > 1 ? argv[1] : "return";
  try {
    if (how == "show" && argc > 2) return show(argv[2]);
    if (how == "size" && argc > 2) {
      report(argv[2], "size");
      return 0;
    }
    return probe(how);
  } catch (const std::runtime_error&) {
    return 3;
  } catch (const eq::EndOfInput&) {
    return 4;
  }
}
