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
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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

// What the 80 x 25 text console shows, kept as it is written, so that it can
// be drawn again when the terminal lost it (after Ctrl+Z and fg): a code
// page 437 byte per cell (0: blank) and the cursor. Lines wrap at 80 columns
// and the console scrolls at the bottom, as the PC's did.
struct TextScreen {
  static constexpr int cols = 80;
  static constexpr int rows = 25;
  std::array<std::uint8_t, cols * rows> cells{};
  int cx = 0, cy = 0;
};

void clear_cells(TextScreen& t) {
  t.cells.fill(0);
  t.cx = t.cy = 0;
}

void new_line(TextScreen& t) {
  t.cx = 0;
  if (t.cy + 1 < TextScreen::rows) {
    ++t.cy;
    return;
  }
  std::copy(t.cells.begin() + TextScreen::cols, t.cells.end(), t.cells.begin());
  std::fill(t.cells.end() - TextScreen::cols, t.cells.end(), 0);
}

// Writes bytes as the terminal shows them: tab, line feed, carriage return
// and backspace move the cursor (the bell shows nothing) unless glyphs asks
// for every byte's glyph.
void write_cells(TextScreen& t, std::string_view bytes, bool glyphs) {
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (!glyphs) {
      if (b == '\n') {
        new_line(t);
        continue;
      }
      if (b == '\r') {
        t.cx = 0;
        continue;
      }
      if (b == '\b') {
        if (t.cx > 0) --t.cx;
        continue;
      }
      if (b == '\t') {
        t.cx = std::min((t.cx / 8 + 1) * 8, TextScreen::cols - 1);
        continue;
      }
      if (b == '\a') continue;
    }
    if (t.cx >= TextScreen::cols) new_line(t);
    t.cells[static_cast<std::size_t>(t.cy * TextScreen::cols + t.cx)] = b;
    ++t.cx;
  }
}

// The bytes that draw the text console again on a terminal of `rows` rows:
// cleared, every line that holds something, and the cursor where it was
// (the lines above it that do not fit are left out).
std::string repaint_cells(const TextScreen& t, int rows) {
  const int top = std::max(0, t.cy + 1 - std::max(rows, 1));
  std::string out = "\x1b[0m\x1b[H\x1b[2J";
  for (int r = top; r < TextScreen::rows && r - top < std::max(rows, 1); ++r) {
    const std::uint8_t* line = t.cells.data() + r * TextScreen::cols;
    int end = TextScreen::cols;
    while (end > 0 && line[end - 1] == 0) --end;
    if (end == 0) continue;
    out += "\x1b[" + std::to_string(r - top + 1) + ";1H";
    for (int c = 0; c < end; ++c) out += cp437_glyph(line[c]);
  }
  out += "\x1b[" + std::to_string(t.cy - top + 1) + ';' +
         std::to_string(std::min(t.cx, TextScreen::cols - 1) + 1) + 'H';
  return out;
}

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
  std::string status;             // the status line, code page 437, while graphics is on
  TextScreen text;                // what the text console shows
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
// source. Each step either reads or waits, or ends a held sequence.
void fill_keys(TermState& t, int max_ms = -1) {
  // A held sequence whose wait ran out while nobody read (a redraw) is ended
  // before anything more is read: the bytes queued since came after its wait,
  // so they are keys of their own (ESC, then a key typed later, is not Alt).
  if (decode_waiting(t.dec) && ms_since(t.last_byte) >= decode_wait_ms) {
    decode_timeout(t.dec, t.keys);
    return;
  }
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
  // Everything queued is read at once, so that no sequence is cut by the
  // buffer's end and left held while the program is busy.
  char buf[4096];
  for (;;) {
    const ssize_t n = read(t.in_fd, buf, sizeof buf);
    if (n > 0) {
      decode(t.dec, std::string_view(buf, static_cast<std::size_t>(n)), t.keys);
      t.last_byte = Clock::now();
      pollfd more{t.in_fd, POLLIN, 0};
      if (static_cast<std::size_t>(n) < sizeof buf || poll(&more, 1, 0) <= 0) return;
      continue;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    end_input(t);  // end of file, a hang-up, or an error: no more input either way
    return;
  }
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
  put_string(t, t.multiplexed ? "\x1b[c" : "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c");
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

// The status line cut to fit n columns: its parts are separated by " \xFA "
// (a middle dot); while it is too long, the longest part but the first is
// dropped, so that as many parts show as can; then the first is cut.
std::string fit_status(std::string_view s, std::size_t n) {
  constexpr std::string_view sep = " \xFA ";
  std::vector<std::string_view> parts;
  for (std::size_t at = 0;;) {
    const std::size_t next = s.find(sep, at);
    parts.push_back(s.substr(at, next == std::string_view::npos ? next : next - at));
    if (next == std::string_view::npos) break;
    at = next + sep.size();
  }
  auto length = [&] {
    std::size_t len = 0;
    for (const std::string_view p : parts) len += p.size();
    return len + (parts.size() - 1) * sep.size();
  };
  while (parts.size() > 1 && length() > n) {
    auto longest = parts.begin() + 1;
    for (auto it = longest; it != parts.end(); ++it)
      if (it->size() > longest->size()) longest = it;
    parts.erase(longest);
  }
  std::string out(parts[0]);
  for (std::size_t i = 1; i < parts.size(); ++i) (out += sep) += parts[i];
  return out.substr(0, n);
}

// Whether the program runs inside a terminal multiplexer (tmux, screen).
bool multiplexed() {
  const char* tmux = std::getenv("TMUX");
  if (tmux != nullptr && *tmux != '\0') return true;
  const char* term = std::getenv("TERM");
  const std::string_view t = term == nullptr ? "" : term;
  return t.starts_with("tmux") || t.starts_with("screen");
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
    for (;;) {
      if (!st_.keys.empty()) {
        const int k = st_.keys.front();
        st_.keys.pop_front();
        return k;
      }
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
        ask_terminal(st_);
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
      ask_terminal(st_);
    }
    if (choice == ScreenChoice::kitty || (best && st_.can.kitty)) {
      st_.shows = kitty_presentation();
    } else if (choice == ScreenChoice::sixel || (best && st_.can.sixel)) {
      st_.shows = sixel_presentation();
    } else if ((best || choice == ScreenChoice::window) && (st_.window = open_window_blocked())) {
      tty_alt_screen(false);
      st_.pump = [w = st_.window.get()](std::deque<int>& keys) { pump_window(*w, keys); };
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
    return true;
  }

  void status(std::string_view cp437) override {
    if (!st_.window && !st_.shows) return;  // graphics is off
    st_.status = cp437;
    if (st_.window) {
      title_window(*st_.window, cp437_to_utf8("eqplot \xFA " + st_.status));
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
    st_.status.clear();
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
  // Draws a frame of s; first clears the terminal when asked or when its
  // size changed, so that nothing of an earlier picture stays beside this one.
  void put_frame(const Screen& s, bool clear = false) {
    const Area a = term_area(st_);
    std::string frame;
    if (clear || !same_area(a, st_.framed)) frame = "\x1b[0m\x1b[2J";
    st_.framed = a;
    frame += st_.shows->frame(s, a);
    if (!st_.status.empty()) frame += status_line(a);
    if (st_.shows->opens_string()) {
      put_string(st_, frame);
    } else {
      put(st_, frame);  // characters and SGR codes only, no string to end
    }
  }

  // The bytes that write the status line on the terminal's last row, when
  // the picture leaves it free (two rows or more), cut to all but the last
  // column so that the terminal never wraps or scrolls.
  std::string status_line(const Area& a) const {
    if (a.rows < 2) return {};
    const auto room = static_cast<std::size_t>(std::max(a.cols - 1, 0));
    return "\x1b[" + std::to_string(a.rows) + ";1H\x1b[0m\x1b[2K" +
           cp437_to_utf8(fit_status(st_.status, room));
  }
  void put_status() { put(st_, status_line(term_area(st_))); }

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
  auto t = std::make_unique<Term>(STDIN_FILENO, STDOUT_FILENO, choice);
  why = t->refusal();
  if (!why.empty()) return nullptr;  // the terminal is restored as t goes
  return t;
}

}  // namespace eq
