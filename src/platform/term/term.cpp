// The terminal back end: one key queue filled by the decoder from standard
// input (and, while a window shows the graphics, by the window's keys too),
// console text as UTF-8 on standard output, the tone through the speaker or
// the bell, and the graphics screen shown the best way there is: terminal
// pixels (kitty or sixel), an SDL window, or block symbols.
#include "platform/term/term.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "graphics/cp437.h"
#include "graphics/screen.h"
#include "os/threads.h"
#include "platform/term/decode.h"
#include "platform/term/presentation.h"
#include "platform/term/tty.h"
#include "platform/window/speaker.h"
#include "platform/window/window.h"

namespace eq {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int pump_slice_ms = 10;   // how often a second key source is polled while waiting
constexpr int query_wait_ms = 300;  // how long the terminal has to answer what it can show

// What the terminal said it can show, asked once per run.
struct Abilities {
  bool asked = false;
  bool kitty = false;
  bool sixel = false;
};

struct TermState {
  int in_fd = 0;
  int out_fd = 1;
  TtyInfo tty;
  Decoder dec;
  std::deque<int> keys;  // the one key queue
  bool ended = false;    // standard input has ended: no key will come from it again
  Clock::time_point last_byte{};
  // A second key source, polled between waits; it never blocks.
  std::function<void(std::deque<int>&)> pump;
  Abilities can;
  // How the graphics screen is shown while graphics is on: in the terminal
  // by a presentation, or handed to a window; neither while it is off.
  std::unique_ptr<Presentation> shows;
  WindowPtr window;
  SpeakerPtr speaker;
  bool speaker_tried = false;
  std::unique_ptr<Screen> shown;  // a copy of the screen last presented in the terminal
  int redraws = 0;                // tty_redraws() when it was presented
};

void put(TermState& t, std::string_view s) {
  write_all(t.out_fd, s.data(), s.size());
}

// Bytes that open a DCS or APC string: a picture, the kitty query.
void put_string(TermState& t, std::string_view s) {
  write_string(t.out_fd, s.data(), s.size());
}

int ms_since(Clock::time_point t0) {
  const auto d = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0);
  return static_cast<int>(std::min<long long>(d.count(), 1'000'000));
}

void end_input(TermState& t) {
  t.ended = true;
  decode_timeout(t.dec, t.keys);  // a last lone ESC is still the ESC key
}

// One step of waiting for keys: reads what standard input has (blocking when
// nothing else needs the time, or for at most max_ms when that is not
// negative), ends a held sequence after its wait, and polls the second key
// source. Each step either reads or waits.
void fill_keys(TermState& t, int max_ms = -1) {
  const bool waiting = decode_waiting(t.dec);
  int timeout = max_ms;
  const auto at_most = [&timeout](int ms) { timeout = timeout < 0 ? ms : std::min(timeout, ms); };
  if (waiting) at_most(std::max(0, decode_wait_ms - ms_since(t.last_byte)));
  if (t.pump) at_most(pump_slice_ms);

  pollfd p{t.in_fd, POLLIN, 0};
  const int r = poll(&p, 1, timeout);
  if (t.pump) t.pump(t.keys);
  if (r < 0) {
    if (errno != EINTR) end_input(t);
    return;
  }
  if (r == 0) {
    if (waiting && ms_since(t.last_byte) >= decode_wait_ms) decode_timeout(t.dec, t.keys);
    return;
  }
  char buf[4096];
  const ssize_t n = read(t.in_fd, buf, sizeof buf);
  if (n > 0) {
    decode(t.dec, std::string_view(buf, static_cast<std::size_t>(n)), t.keys);
    t.last_byte = Clock::now();
    return;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  end_input(t);  // end of file, a hang-up, or an error: no more input either way
}

// Whether a DA1 answer (ESC [ ? 62 ; 4 ; ... c) lists 4, sixel graphics.
bool lists_sixel(std::string_view da1) {
  std::string_view params = da1.substr(3, da1.size() - 4);
  while (!params.empty()) {
    const std::size_t semi = params.find(';');
    if (params.substr(0, semi) == "4") return true;
    if (semi == std::string_view::npos) break;
    params.remove_prefix(semi + 1);
  }
  return false;
}

// Asks the terminal whether it shows kitty graphics and sixels: the kitty
// query, then DA1, which every terminal answers and answers last. Keys typed
// meanwhile go to the key queue as usual.
void ask_terminal(TermState& t) {
  t.can.asked = true;
  if (!t.tty.keys || !t.tty.screen) return;  // the answer could not be read
  t.dec.replies.clear();
  put_string(t, "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c");
  const auto start = Clock::now();
  bool answered = false;
  while (!answered && !t.ended && ms_since(start) < query_wait_ms) {
    fill_keys(t, query_wait_ms - ms_since(start));
    for (const std::string& r : t.dec.replies) {
      if (r.rfind("\x1b_Gi=31;", 0) == 0 && r.find(";OK") != std::string::npos) t.can.kitty = true;
      if (r.rfind("\x1b[?", 0) == 0 && r.back() == 'c') {
        t.can.sixel = lists_sixel(r);
        answered = true;
      }
    }
  }
  t.dec.replies.clear();
}

Area term_area(const TermState& t) {
  Area a{80, 24, 0, 0};
  winsize ws{};
  if (ioctl(t.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    a = {ws.ws_col, ws.ws_row, ws.ws_xpixel, ws.ws_ypixel};
  }
  return a;
}

// One frame of the screen for the terminal, as the presentation draws it.
std::string terminal_frame(const TermState& t, const Screen& s) {
  return t.shows->frame(s, term_area(t));
}

// A window, opened with the terminal's signals blocked, so that the threads
// SDL starts leave them to the main thread.
WindowPtr open_window_blocked() {
  const SignalsBlocked blocked;
  return open_window();
}

class Term final : public Platform {
 public:
  Term(int in_fd, int out_fd) {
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

  void clear_text() override { put(st_, "\x1b[H\x1b[2J"); }

  void write_text(std::string_view cp437) override { put(st_, cp437_to_utf8(cp437)); }
  void write_glyphs(std::string_view cp437) override { put(st_, cp437_glyphs_to_utf8(cp437)); }

  int read_key() override {
    for (;;) {
      if (!st_.keys.empty()) {
        const int k = st_.keys.front();
        st_.keys.pop_front();
        return k;
      }
      if (st_.ended) throw EndOfInput{};
      if (st_.shown && st_.redraws != tty_redraws()) {
        st_.redraws = tty_redraws();
        put_frame(*st_.shown);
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

  // The best presentation there is: pixels in the terminal, a window, block
  // symbols in the terminal; none when there is no display and standard
  // output is no terminal.
  bool open_graphics() override {
    if (!st_.can.asked) {
      // On the alternate screen, so that a terminal that prints the kitty
      // query instead of answering it leaves no trace on the text screen.
      tty_alt_screen(true);
      ask_terminal(st_);
    }
    if (st_.can.kitty) {
      st_.shows = kitty_presentation();
    } else if (st_.can.sixel) {
      st_.shows = sixel_presentation();
    } else if ((st_.window = open_window_blocked())) {
      tty_alt_screen(false);
      st_.pump = [w = st_.window.get()](std::deque<int>& keys) { pump_window(*w, keys); };
      return true;
    } else if (st_.tty.screen) {
      st_.shows = blocks_presentation();
    } else {
      tty_alt_screen(false);
      return false;
    }
    tty_alt_screen(true);
    put(st_, "\x1b[H\x1b[2J");
    return true;
  }

  void close_graphics() override {
    if (st_.window) {
      st_.pump = nullptr;
      close_window(st_.window, st_.keys);  // keys typed in the window are kept
    } else if (st_.shows) {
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
  void put_frame(const Screen& s) {
    const std::string frame = terminal_frame(st_, s);
    if (st_.shows->opens_string()) {
      put_string(st_, frame);
    } else {
      put(st_, frame);  // characters and SGR codes only, no string to end
    }
  }

  TermState st_;
};

}  // namespace

std::unique_ptr<Platform> open_term(int in_fd, int out_fd) {
  return std::make_unique<Term>(in_fd, out_fd);
}

std::unique_ptr<Platform> open_term() {
  return open_term(STDIN_FILENO, STDOUT_FILENO);
}

}  // namespace eq
