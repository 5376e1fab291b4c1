// The terminal back end: one key queue filled by the decoder from standard
// input, keys and mouse reports alike (and, while a window shows the
// graphics, by the window's keys too),
// console text as UTF-8 on standard output, the tone through the speaker or
// the bell, and the graphics screen shown the best way there is: terminal
// pixels (kitty or sixel), an SDL window, or block symbols. What the
// terminal can show is asked by queries.h, the text console kept for
// repaints by text_screen.h, and the status line fitted by status_line.h.
#include "platform/term/term.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "graphics/cp437.h"
#include "graphics/screen.h"
#include "os/threads.h"
#include "platform/queue.h"
#include "platform/term/decode.h"
#include "platform/term/presentation.h"
#include "platform/term/queries.h"
#include "platform/term/status_line.h"
#include "platform/term/text_screen.h"
#include "platform/term/tty.h"
#include "platform/window/speaker.h"
#include "platform/window/window.h"

namespace eq {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int pump_slice_ms = 10;  // how often a second key source is polled while waiting

struct TermState {
  int in_fd = 0;
  int out_fd = 1;
  TtyInfo tty;
  Decoder dec;
  std::deque<int> keys;  // the one key queue
  bool ended = false;    // standard input has ended: no key will come from it again
  // Inside tmux or screen, which take the kitty query's APC string for a
  // title to show and pass no kitty graphics on.
  bool multiplexed = false;
  Clock::time_point last_byte{};
  // A second key source, polled between waits; it never blocks.
  std::function<void(std::deque<int>&)> pump;
  Abilities can;
  ScreenChoice choice = ScreenChoice::best;  // how the graphics screen is to be shown
  // How the graphics screen is shown while graphics is on: in the terminal
  // by a presentation, or handed to a window; neither while it is off.
  std::unique_ptr<Presentation> shows;
  WindowPtr window;
  SpeakerPtr speaker;
  bool speaker_tried = false;
  std::unique_ptr<Screen> shown;  // a copy of the screen last presented in the terminal
  int redraws = 0;                // tty_redraws() when it was presented
  Area framed;                    // the terminal's area at the last frame
  bool mouse_pixels = false;      // the mouse reports in pixels while the picture shows
  Status status;                  // the status line while graphics is on
  TextScreen text;                // what the text console shows
};

void put(TermState& term, std::string_view s) {
  write_all(term.out_fd, s.data(), s.size());
}

// Bytes that open a DCS or APC string: a picture, the kitty query.
void put_string(TermState& term, std::string_view s) {
  write_string(term.out_fd, s.data(), s.size());
}

int ms_since(Clock::time_point t0) {
  const auto d = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0);
  return static_cast<int>(std::min<long long>(d.count(), 1'000'000));
}

void end_input(TermState& term) {
  term.ended = true;
  decode_timeout(term.dec, term.keys);  // a last lone ESC is still the ESC key
}

// One step of waiting for keys: reads what standard input has (blocking when
// nothing else needs the time, or for at most max_ms when that is not
// negative), ends a held sequence after its wait, and polls the second key
// source. Each step either reads or waits, or ends a held sequence.
void fill_keys(TermState& term, int max_ms = -1) {
  // A held sequence whose wait ran out while nobody read (a redraw) is ended
  // before anything more is read: the bytes queued since came after its wait,
  // so they are keys of their own (ESC, then a key typed later, is not Alt).
  if (decode_waiting(term.dec) && ms_since(term.last_byte) >= decode_wait_ms) {
    decode_timeout(term.dec, term.keys);
    return;
  }
  const bool waiting = decode_waiting(term.dec);
  int timeout = max_ms;
  const auto at_most = [&timeout](int ms) { timeout = timeout < 0 ? ms : std::min(timeout, ms); };
  if (waiting) at_most(std::max(0, decode_wait_ms - ms_since(term.last_byte)));
  if (term.pump) at_most(pump_slice_ms);

  pollfd p{term.in_fd, POLLIN, 0};
  const int r = poll(&p, 1, timeout);
  if (term.pump) term.pump(term.keys);
  if (r < 0) {
    if (errno != EINTR) end_input(term);
    return;
  }
  if (r == 0) {
    if (waiting && ms_since(term.last_byte) >= decode_wait_ms) decode_timeout(term.dec, term.keys);
    return;
  }
  // Everything queued is read at once, so that no sequence is cut by the
  // buffer's end and left held while the program is busy.
  char buf[4096];
  for (;;) {
    const ssize_t n = read(term.in_fd, buf, sizeof buf);
    if (n > 0) {
      decode(term.dec, std::string_view(buf, static_cast<std::size_t>(n)), term.keys);
      term.last_byte = Clock::now();
      pollfd more{term.in_fd, POLLIN, 0};
      if (static_cast<std::size_t>(n) < sizeof buf || poll(&more, 1, 0) <= 0) return;
      continue;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    end_input(term);  // end of file, a hang-up, or an error: no more input either way
    return;
  }
}

// Asks the terminal what it shows (queries.h), when its answer can be read.
void ask_abilities(TermState& term) {
  term.can.asked = true;
  if (!term.tty.keys || !term.tty.screen) return;  // the answer could not be read
  const Asking ask{[&term](std::string_view query) { put_string(term, query); },
                   [&term](int ms) {
                     if (term.ended) return false;
                     fill_keys(term, ms);
                     return !term.ended;
                   },
                   &term.dec.replies};
  term.can = ask_terminal(ask, term.multiplexed);
}

Area term_area(const TermState& term) {
  Area a{80, 24, 0, 0};
  winsize ws{};
  if (ioctl(term.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    a = {ws.ws_col, ws.ws_row, ws.ws_xpixel, ws.ws_ypixel};
  }
  return a;
}

bool same_area(const Area& a, const Area& b) {
  return a.cols == b.cols && a.rows == b.rows && a.w == b.w && a.h == b.h;
}

// A window, opened with the terminal's signals blocked, so that the threads
// SDL starts leave them to the main thread.
WindowPtr open_window_blocked() {
  const SignalsBlocked blocked;
  return open_window();
}

class Term final : public Platform {
 public:
  Term(int in_fd, int out_fd, ScreenChoice choice = ScreenChoice::best) {
    st_.choice = choice;
    st_.multiplexed = multiplexed();
    st_.in_fd = in_fd;
    st_.out_fd = out_fd;
    st_.tty = open_tty(in_fd, out_fd);
    st_.dec.tty = st_.tty.keys;
  }
  ~Term() override {
    close_graphics();
    close_tty();
  }
  Term(const Term&) = delete;
  Term& operator=(const Term&) = delete;

  void clear_text() override {
    clear_cells(st_.text);
    tty_mid_line(false);
    put(st_, "\x1b[H\x1b[2J");
  }

  void write_text(std::string_view cp437) override {
    write_cells(st_.text, cp437, false);
    tty_mid_line(st_.text.cx != 0);
    put(st_, cp437_to_utf8(cp437));
  }
  void write_glyphs(std::string_view cp437) override {
    write_cells(st_.text, cp437, true);
    tty_mid_line(st_.text.cx != 0);
    put(st_, cp437_glyphs_to_utf8(cp437));
  }

  int read_key() override {
    Pointer p;
    for (;;)
      if (const int k = read_input(p); k != key::pointer) return k;
  }

  int read_input(Pointer& p) override {
    for (;;) {
      if (!st_.keys.empty()) return take_input(st_.keys, p);
      if (st_.ended) throw EndOfInput{};
      if (st_.redraws != tty_redraws()) {  // after a resume the screen may hold anything
        st_.redraws = tty_redraws();
        if (st_.shown)
          put_frame(*st_.shown, true);
        else if (!st_.shows && st_.tty.screen)  // the text console is what the terminal shows
          put(st_, repaint_cells(st_.text, term_area(st_).rows));
      }
      fill_keys(st_);
    }
  }

  // The tone comes from the audio device when one opens (tried at the first
  // tone); otherwise the bell rings once as the tone starts.
  void sound(unsigned hz) override {
    if (!st_.speaker_tried) {
      const SignalsBlocked blocked;  // the audio library's threads leave them to this one
      st_.speaker = open_speaker();
      st_.speaker_tried = true;
    }
    if (st_.speaker) {
      speaker_on(*st_.speaker, hz);
    } else if (st_.tty.screen) {
      put(st_, "\a");
    }
  }
  void nosound() override {
    if (st_.speaker) speaker_off(*st_.speaker);
  }

  void delay(unsigned ms) override {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
      const auto left = until - Clock::now();
      if (!st_.pump) {
        std::this_thread::sleep_for(left);
        continue;
      }
      std::this_thread::sleep_for(
          std::min<Clock::duration>(left, std::chrono::milliseconds(pump_slice_ms)));
      st_.pump(st_.keys);
    }
  }

  // Why the chosen presentation cannot be used here; empty when it can (or
  // when none was chosen). Asks the terminal what it shows when that decides.
  std::string refusal() {
    const bool tty = st_.tty.keys && st_.tty.screen;
    switch (st_.choice) {
      case ScreenChoice::best:
        return {};
      case ScreenChoice::kitty:
      case ScreenChoice::sixel: {
        if (!tty) return "standard input and output must be a terminal, to ask it what it shows";
        tty_alt_screen(true);  // as in open_graphics: a stray reply leaves no trace
        ask_abilities(st_);
        tty_alt_screen(false);
        if (st_.choice == ScreenChoice::kitty && !st_.can.kitty)
          return "the terminal does not answer that it shows kitty graphics";
        if (st_.choice == ScreenChoice::sixel && !st_.can.sixel)
          return "the terminal does not answer that it shows sixels";
        return {};
      }
      case ScreenChoice::window: {
        const SignalsBlocked blocked;  // as for the window itself
        if (!window_usable())
          return "no window can open: no display is named (DISPLAY, WAYLAND_DISPLAY) or it "
                 "cannot be reached";
        return {};
      }
      case ScreenChoice::blocks:
        if (!st_.tty.screen) return "standard output is not a terminal";
        return {};
    }
    return {};
  }

  // The presentation chosen, or else the best there is: pixels in the
  // terminal, a window, block symbols in the terminal; none when there is no
  // display and standard output is no terminal.
  bool open_graphics() override {
    const ScreenChoice choice = st_.choice;
    const bool best = choice == ScreenChoice::best;
    if (best && !st_.can.asked) {
      // On the alternate screen, so that a terminal that prints the kitty
      // query instead of answering it leaves no trace on the text screen.
      tty_alt_screen(true);
      ask_abilities(st_);
    }
    if (choice == ScreenChoice::kitty || (best && st_.can.kitty)) {
      st_.shows = kitty_presentation();
    } else if (choice == ScreenChoice::sixel || (best && st_.can.sixel)) {
      st_.shows = sixel_presentation();
    } else if ((best || choice == ScreenChoice::window) && (st_.window = open_window_blocked())) {
      tty_alt_screen(false);
      pointer_window(*st_.window, true);  // the figure view takes the mouse beside the keys
      st_.pump = [window = st_.window.get()](std::deque<int>& keys) { pump_window(*window, keys); };
      return true;
    } else if ((best || choice == ScreenChoice::blocks) && st_.tty.screen) {
      st_.shows = blocks_presentation();
    } else {
      tty_alt_screen(false);
      return false;
    }
    tty_alt_screen(true);
    put(st_, "\x1b[H\x1b[2J");
    st_.framed = term_area(st_);
    // The mouse in pixels where the terminal said it can and tells its
    // cell's size, to find the picture by; else in cells. Inside tmux it
    // reaches the program as tmux forwards it (its mouse option on), in cells.
    st_.mouse_pixels = st_.can.pixels && !st_.multiplexed && st_.framed.w > 0 && st_.framed.h > 0;
    st_.dec.map = pointer_map(st_.shows->spot(st_.framed), st_.framed, st_.mouse_pixels);
    st_.dec.map.origin = st_.mouse_pixels ? pixel_origin() : 1;
    tty_mouse(true, st_.mouse_pixels);
    st_.dec.mouse = st_.tty.keys && st_.tty.screen;  // as tty_mouse asks for them
    return true;
  }

  void status(const Status& parts) override {
    if (!st_.window && !st_.shows) return;  // graphics is off
    st_.status = parts;
    if (st_.window) {
      title_window(*st_.window, cp437_to_utf8("eqplot \xFA " + join_status(st_.status)));
    } else {
      put_status();
    }
  }

  std::uint64_t now_ms() override {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
            .count());
  }

  void close_graphics() override {
    st_.status = {};
    if (st_.window) {
      st_.pump = nullptr;
      close_window(st_.window, st_.keys);  // keys typed in the window are kept
    } else if (st_.shows) {
      tty_mouse(false, false);
      st_.dec.mouse = false;  // a late report is dropped
      const std::string bye = st_.shows->finish();
      if (!bye.empty()) put_string(st_, bye);
      tty_alt_screen(false);
      st_.shows = nullptr;
    } else {
      return;
    }
    st_.shown = nullptr;
  }

  void present(const Screen& s) override {
    if (st_.window) {
      show_window(*st_.window, s);
    } else if (st_.shows) {
      st_.redraws = tty_redraws();
      if (!st_.shown) st_.shown = std::make_unique<Screen>();
      *st_.shown = s;  // drawn again should the terminal lose it or change size
      put_frame(s);
    }
  }

 private:
  // Draws a frame of s; first clears the terminal when asked or when its
  // size changed, so that nothing of an earlier picture stays beside this one.
  void put_frame(const Screen& s, bool clear = false) {
    const Area a = term_area(st_);
    std::string frame;
    if (clear || !same_area(a, st_.framed)) frame = "\x1b[0m\x1b[2J";
    st_.framed = a;
    st_.dec.map = pointer_map(st_.shows->spot(a), a, st_.mouse_pixels);
    st_.dec.map.origin = st_.mouse_pixels ? pixel_origin() : 1;
    frame += st_.shows->frame(s, a);
    if (!status_parts(st_.status).empty()) frame += status_line(st_.status, a);
    if (st_.shows->opens_string()) {
      put_string(st_, frame);
    } else {
      put(st_, frame);  // characters and SGR codes only, no string to end
    }
  }

  void put_status() { put(st_, status_line(st_.status, term_area(st_))); }

  TermState st_;
};

}  // namespace

std::unique_ptr<Platform> open_term(int in_fd, int out_fd) {
  return std::make_unique<Term>(in_fd, out_fd);
}

std::unique_ptr<Platform> open_term() {
  return open_term(STDIN_FILENO, STDOUT_FILENO);
}

bool parse_screen(std::string_view name, ScreenChoice& out) {
  struct Named {
    std::string_view name;
    ScreenChoice choice;
  };
  static constexpr Named names[] = {{"kitty", ScreenChoice::kitty},
                                    {"sixel", ScreenChoice::sixel},
                                    {"window", ScreenChoice::window},
                                    {"blocks", ScreenChoice::blocks}};
  for (const Named& n : names)
    if (n.name == name) {
      out = n.choice;
      return true;
    }
  return false;
}

std::unique_ptr<Platform> open_term(ScreenChoice choice, std::string& why) {
  auto term = std::make_unique<Term>(STDIN_FILENO, STDOUT_FILENO, choice);
  why = term->refusal();
  if (!why.empty()) return nullptr;  // the terminal is restored as term goes
  return term;
}

}  // namespace eq
