// Raw mode and its restoration. The saved settings live at file scope: a
// signal handler can reach nothing else, so this is the program's one piece of
// state outside its objects. Everything a handler calls is async-signal-safe
// (write, poll, tcsetattr, sigaction, pthread_sigmask, raise).
#include "platform/term/tty.h"

#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace eq {

namespace {

// Mode 1036 (xterm's metaSendsEscape): Alt+key arrives as ESC then the key.
// The terminal's own setting is saved first and put back at the end.
constexpr char meta_on[] = "\x1b[?1036s\x1b[?1036h";
constexpr char meta_off[] = "\x1b[?1036r";
// The alternate screen with the cursor hidden, and the way back.
constexpr char alt_on[] = "\x1b[?1049h\x1b[?25l";
constexpr char alt_off[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
// The mouse: 1002 reports presses, releases and drags, then 1003 every
// motion (for what lies under a resting pointer) where the terminal has it;
// 1006 sends them in the SGR form, whose numbers have no 223 limit and whose
// releases tell the button; 1016 gives the SGR form's positions in pixels.
// The way back resets all four, whichever were set.
constexpr char mouse_cells[] = "\x1b[?1002h\x1b[?1003h\x1b[?1006h";
constexpr char mouse_pixels[] = "\x1b[?1002h\x1b[?1003h\x1b[?1006h\x1b[?1016h";
constexpr char mouse_off[] = "\x1b[?1016l\x1b[?1006l\x1b[?1003l\x1b[?1002l";
// Ends a DCS or APC string cut off in the middle: CAN makes the terminal drop
// the string, and ST closes it where CAN is not understood. Outside a string
// both do nothing.
constexpr char end_string[] = "\x18\x1b\\";

// Deadly signals whose default action ends the process: each restores the
// terminal first, then ends the process as it would have without us.
constexpr int fatal_signals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGPIPE, SIGALRM,
                                 SIGUSR1, SIGUSR2, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,
                                 SIGABRT, SIGTRAP, SIGSYS,  SIGXCPU, SIGXFSZ};
constexpr int max_signal = 65;  // Linux numbers its signals 1 to 64
static_assert([] {
  for (int sig : fatal_signals)
    if (sig >= max_signal) return false;
  return SIGTSTP < max_signal && SIGWINCH < max_signal;
}());

struct Saved {
  volatile std::sig_atomic_t active = 0;      // there is something to put back
  volatile std::sig_atomic_t keys = 0;        // the terminal's settings were changed
  volatile std::sig_atomic_t meta = 0;        // mode 1036 was set
  volatile std::sig_atomic_t alt_screen = 0;  // the alternate screen is on
  volatile std::sig_atomic_t mouse = 0;       // mouse reports are on: 1 in cells, 2 in pixels
  volatile std::sig_atomic_t redraws = 0;     // resumes and resizes seen
  volatile std::sig_atomic_t in_string = 0;   // a picture's DCS or APC string is being written
  volatile std::sig_atomic_t stop_held = 0;   // a Ctrl+Z waits for the string's end
  volatile std::sig_atomic_t screen = 0;      // out_fd is a terminal
  volatile std::sig_atomic_t mid_line = 0;    // its text cursor is not at a line's start
  int in_fd = -1;
  int out_fd = -1;
  termios cooked{};  // the settings found at the start
  termios raw{};     // the program's settings
  struct sigaction old[max_signal] {};
  bool hooked[max_signal]{};
  bool at_exit_registered = false;
};

Saved saved;

void put(const char* s) {
  write_all(saved.out_fd, s, std::strlen(s));
}

// Puts the terminal back as it was found, keeping what open_tty saved. A
// string a signal cut off is ended first: inside it, the rest would be taken
// as the picture's data and the terminal left on the alternate screen.
void leave_terminal() {
  if (saved.in_string) put(end_string);
  if (saved.mouse) put(mouse_off);  // first: no report comes after the program has gone
  if (saved.alt_screen) put(alt_off);
  if (saved.meta) put(meta_off);
  if (saved.screen && saved.mid_line) {  // the shell's prompt on a line of its own
    const bool nl_is_crlf =
        saved.keys && (saved.cooked.c_oflag & OPOST) != 0 && (saved.cooked.c_oflag & ONLCR) != 0;
    put(nl_is_crlf ? "\n" : "\r\n");  // the output settings are the terminal's own
  }
  if (saved.keys) tcsetattr(saved.in_fd, TCSANOW, &saved.cooked);
}

// Takes the terminal over again after a suspension.
void enter_terminal() {
  if (saved.keys) tcsetattr(saved.in_fd, TCSANOW, &saved.raw);
  if (saved.meta) put(meta_on);
  if (saved.alt_screen) put(alt_on);  // the picture comes back with the next redraw
  if (saved.mouse) put(saved.mouse == 2 ? mouse_pixels : mouse_cells);
}

void restore_now() {
  if (!saved.active) return;
  saved.active = 0;
  leave_terminal();
}

void restore_at_exit() {
  restore_now();
}

void on_fatal(int sig) {
  restore_now();
  // The previous action (normally the default one) takes the signal; it is
  // blocked while this handler runs, so it arrives as the handler returns.
  sigaction(sig, &saved.old[sig], nullptr);
  raise(sig);
}

void on_stop(int) {
  if (saved.in_string) {
    saved.stop_held = 1;  // write_string stops once the string is complete
    return;
  }
  const int e = errno;
  leave_terminal();
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  raise(SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);  // stops here until SIGCONT
  signal(SIGTSTP, on_stop);
  if (saved.active) enter_terminal();
  saved.redraws = saved.redraws + 1;
  errno = e;
}

void on_resize(int) {
  saved.redraws = saved.redraws + 1;
}

void hook(int sig, void (*handler)(int)) {
  struct sigaction now {};
  sigaction(sig, nullptr, &saved.old[sig]);
  if (saved.old[sig].sa_handler == SIG_IGN) return;  // ignored (nohup): stays ignored
  now.sa_handler = handler;
  sigemptyset(&now.sa_mask);
  now.sa_flags = SA_RESTART;
  sigaction(sig, &now, nullptr);
  saved.hooked[sig] = true;
}

void unhook_all() {
  for (int sig = 1; sig < max_signal; ++sig) {
    if (!saved.hooked[sig]) continue;
    sigaction(sig, &saved.old[sig], nullptr);
    saved.hooked[sig] = false;
  }
}

}  // namespace

bool write_all(int fd, const char* bytes, unsigned long n) {
  while (n > 0) {
    const ssize_t w = write(fd, bytes, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // A terminal left non-blocking (by a shell or another program on it)
        // is full: wait until it takes more instead of losing the rest.
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, -1) < 0 && errno != EINTR) return false;
        continue;
      }
      return false;
    }
    bytes += w;
    n -= static_cast<unsigned long>(w);
  }
  return true;
}

// A Ctrl+Z meanwhile is held until the string is complete: stopping in the
// middle would leave the rest of the picture to be shown as text after the
// resume. It is caught, not blocked, so that it still wakes a write waiting
// for the terminal (which drops its queued output on Ctrl+Z). Deadly signals
// are not held, as the write may never end; they end the string themselves.
bool write_string(int fd, const char* bytes, unsigned long n) {
  saved.in_string = 1;
  const bool ok = write_all(fd, bytes, n);
  saved.in_string = 0;
  if (saved.stop_held) {  // a Ctrl+Z from here on stops at once
    saved.stop_held = 0;
    raise(SIGTSTP);
  }
  return ok;
}

TtyInfo open_tty(int in_fd, int out_fd) {
  assert(!saved.active && "one terminal at a time");
  TtyInfo info;
  info.keys = isatty(in_fd) == 1 && tcgetattr(in_fd, &saved.cooked) == 0;
  info.screen = isatty(out_fd) == 1;
  if (!info.keys && !info.screen) return info;  // nothing of a terminal to take over

  saved.in_fd = in_fd;
  saved.out_fd = out_fd;
  saved.keys = 0;
  saved.meta = 0;
  saved.alt_screen = 0;
  saved.mouse = 0;
  saved.screen = info.screen ? 1 : 0;
  saved.mid_line = 0;
  if (!saved.at_exit_registered) {
    std::atexit(restore_at_exit);  // std::exit skips the destructors of main's objects
    std::at_quick_exit(restore_at_exit);
    saved.at_exit_registered = true;
  }
  for (int sig : fatal_signals) hook(sig, on_fatal);
  hook(SIGWINCH, on_resize);
  saved.active = 1;

  if (info.keys) {
    termios raw = saved.cooked;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON);         // bytes arrive as typed, not by lines
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);  // the line editor echoes itself
    raw.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);         // Ctrl+V and Ctrl+O arrive as bytes
    // ISIG stays on: Ctrl+C, Ctrl+\ and Ctrl+Z remain signals.
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON);  // Ctrl+S does not freeze the output
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);  // Enter arrives as CR, as sent
    raw.c_iflag &= ~static_cast<tcflag_t>(ISTRIP);                 // all 8 bits, for UTF-8
    // c_oflag stays: output processing turns each line feed into CR LF.
    raw.c_cc[VMIN] = 1;   // a read returns as soon as one byte is there; 0 means end of input
    raw.c_cc[VTIME] = 0;  // no inter-byte timer: the reader waits with poll
    saved.raw = raw;
    if (tcsetattr(in_fd, TCSANOW, &raw) == 0) {
      saved.keys = 1;
      hook(SIGTSTP, on_stop);
    } else {
      info.keys = false;
    }
  }
  if (info.keys && info.screen) {
    saved.meta = 1;
    put(meta_on);
  }
  return info;
}

void close_tty() {
  restore_now();
  unhook_all();
}

void tty_mid_line(bool mid_line) {
  saved.mid_line = mid_line ? 1 : 0;
}

int tty_redraws() {
  return saved.redraws;
}

void tty_mouse(bool on, bool pixels) {
  const std::sig_atomic_t want = !on ? 0 : pixels ? 2 : 1;
  if (!saved.active || !saved.screen || !saved.keys || want == saved.mouse)
    return;  // reports need both
  // Marked on before the bytes go and off only after, so that a signal
  // between the two never leaves the reports on.
  if (saved.mouse) put(mouse_off);
  if (want != 0) {
    saved.mouse = want;
    put(want == 2 ? mouse_pixels : mouse_cells);
  } else {
    saved.mouse = 0;
  }
}

void tty_alt_screen(bool on) {
  if (!saved.active || on == static_cast<bool>(saved.alt_screen)) return;
  if (on) {
    put(alt_on);
    saved.alt_screen = 1;
  } else {
    saved.alt_screen = 0;
    put(alt_off);
  }
}

}  // namespace eq
