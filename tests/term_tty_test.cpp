// The terminal back end in a real pseudo-terminal: the mode it keeps while it
// runs, the keys as a terminal sends them, and the terminal left as it was
// found after every way out (return, std::exit, exceptions, signals, crashes,
// Ctrl+Z and resume, also in the middle of a picture), for a small probe
// program and for eqplot itself, whose worker threads leave signals alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "os/threads.h"
#include "support/pty.h"
#include "support/sanitized.h"
#include "support/screens.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* meta_on = "\x1b[?1036s\x1b[?1036h";
constexpr const char* meta_off = "\x1b[?1036r";

using eqtest::Pty;
using eqtest::PtyStart;

// The probe as a job of a shell, so that Ctrl+Z can stop it.
PtyStart as_job() {
  PtyStart how;
  how.job_control = true;
  return how;
}
// With a display, the program may open windows on it.
PtyStart on_display(const std::string& display) {
  PtyStart how;
  how.display = display;
  return how;
}
PtyStart in_folder(const std::string& dir) {
  PtyStart how;
  how.dir = dir;
  return how;
}

void expect_restored(const Pty& p) {
  const termios t = p.now();
  EXPECT_EQ(t.c_lflag, p.initial().c_lflag);
  EXPECT_EQ(t.c_iflag, p.initial().c_iflag);
  EXPECT_EQ(t.c_oflag, p.initial().c_oflag);
  EXPECT_EQ(t.c_cflag, p.initial().c_cflag);
  for (std::size_t i = 0; i < NCCS; ++i) EXPECT_EQ(t.c_cc[i], p.initial().c_cc[i]) << "c_cc " << i;
}

void expect_program_mode(const Pty& p) {
  const termios t = p.now();
  EXPECT_EQ(t.c_lflag & ICANON, 0u);
  EXPECT_EQ(t.c_lflag & ECHO, 0u);
  EXPECT_NE(t.c_lflag & ISIG, 0u) << "Ctrl+C stays a signal";
  EXPECT_NE(t.c_oflag & OPOST, 0u) << "a line feed still starts a new line";
  EXPECT_EQ(t.c_cc[VMIN], 1);
}

using eqtest::sanitized;

std::string probe() {
  return std::string(EQ_HELPER_DIR) + "/term_probe";
}

std::string read_text(const std::string& path) {
  std::ifstream f(path);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(TermTty, KeepsTheProgramsModeAndDecodesWhatTheTerminalSends) {
  Pty p({probe()});
  ASSERT_TRUE(p.wait_from(0, "ready\r\n"));
  EXPECT_NE(p.out().find(meta_on), std::string::npos);
  expect_program_mode(p);
  const std::size_t from = p.out().size();

  struct Typed {
    std::string bytes;
    std::string shown;
  };
  const Typed typed[] = {
      {"xyz", "key 120\r\nkey 121\r\nkey 122\r\n"},  // not echoed by the terminal
      {"\r", "key 13\r\n"},
      {"\x7f", "key 8\r\n"},
      {"\x1b", "key 27\r\n"},  // a lone ESC, after its short wait
      {"\x1b[A", "key 0\r\nkey 72\r\n"},
      {"\x1b[1~", "key 0\r\nkey 71\r\n"},
      {"\x1bn", "key 0\r\nkey 49\r\n"},  // Alt+N
      {"\xc3\xa9", "key 130\r\n"},       // a typed e acute, as code page 437 has it
      {"\x1b[?62;4c"
       "z",
       "key 122\r\n"},
  };
  std::string expect;
  for (const Typed& t : typed) {
    p.send(t.bytes);
    expect += t.shown;
    ASSERT_TRUE(p.wait_from(from, expect)) << "after " << t.bytes;
  }
  p.send("q");
  ASSERT_TRUE(p.wait_end());
  EXPECT_EQ(p.out().substr(from), expect + "key 113\r\n" + meta_off);
  EXPECT_TRUE(WIFEXITED(p.status()) && WEXITSTATUS(p.status()) == 0) << p.status();
  expect_restored(p);
}

// Keys typed while the program reads nothing (busy with a long redraw) are
// read afterwards as they were typed, one after another: an ESC still waiting
// for more bytes when the program went busy is the ESC key, never Alt with a
// key typed later, and keys queued meanwhile decode as if typed slowly.
TEST(TermTty, KeysTypedWhileTheProgramIsBusyKeepTheirOrderAndMeaning) {
  struct Queued {
    const char* name;
    std::string with_w;              // sent with the 'w' that makes the probe busy
    std::vector<std::string> typed;  // typed one by one while it is busy
    std::string keys;                // what it reads once it is awake
  };
  const Queued cases[] = {
      {"an ESC held, then x", "\x1b", {"x"}, "key 27\r\nkey 120\r\n"},
      {"an ESC held, then ESC", "\x1b", {"\x1b"}, "key 27\r\nkey 27\r\n"},
      {"ESC, ESC", "", {"\x1b", "\x1b"}, "key 27\r\nkey 27\r\n"},
      {"ESC, a blank", "", {"\x1b", " "}, "key 27\r\nkey 32\r\n"},
      {"ESC, Up, ESC", "", {"\x1b", "\x1b[A", "\x1b"}, "key 27\r\nkey 0\r\nkey 72\r\nkey 27\r\n"},
  };
  for (const Queued& c : cases) {
    SCOPED_TRACE(c.name);
    Pty p({probe()});
    ASSERT_TRUE(p.wait_from(0, "ready\r\n"));
    const std::size_t from = p.out().size();
    p.send("w" + c.with_w);
    ASSERT_TRUE(p.wait_from(from, "key 119\r\n"));
    for (const std::string& k : c.typed) p.send(k);
    ASSERT_TRUE(p.wait_from(from, "awake\r\n" + c.keys)) << p.out().substr(from);
    p.send("q");
    ASSERT_TRUE(p.wait_end());
    EXPECT_EQ(p.out().substr(from), "key 119\r\nawake\r\n" + c.keys + "key 113\r\n" + meta_off);
  }
}

// Each way out of the program leaves the terminal as it was.
TEST(TermTty, RestoresTheTerminalOnEveryWayOut) {
  struct Way {
    const char* name;
    const char* how;  // the probe's argument
    const char* end;  // what ends it: typed bytes, or "" for the signal below
    int sig;          // the signal sent (end ""), or the one expected
    int status;       // the exit status expected when sig is 0
    bool crash;       // a crash: a sanitizer may report it and end the process instead
  };
  const Way ways[] = {
      {"return", "return", "q", 0, 0, false},
      {"esc_then_end_of_input", "return", "\x1b", 0, 0, false},
      {"exit", "exit", "q", 0, 0, false},
      {"quick_exit", "quick_exit", "q", 0, 0, false},
      {"exception_through_main", "throw", "q", 0, 3, false},
      {"uncaught_exception", "terminate", "q", SIGABRT, 0, true},
      {"abort", "abort", "q", SIGABRT, 0, true},
      {"segv", "segv", "q", SIGSEGV, 0, true},
      {"fpe", "fpe", "q", SIGFPE, 0, true},
      {"ctrl_c", "return", "\x03", SIGINT, 0, false},
      {"sigint", "return", "", SIGINT, 0, false},
      {"sigterm", "return", "", SIGTERM, 0, false},
      {"sighup", "return", "", SIGHUP, 0, false},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    Pty p({probe(), w.how});
    ASSERT_TRUE(p.wait_from(0, "ready\r\n"));
    expect_program_mode(p);
    if (*w.end != 0) {
      p.send(w.end);
    } else {
      kill(p.pid(), w.sig);
    }
    if (std::string_view(w.end) == "\x1b") {
      ASSERT_TRUE(p.wait_from(0, "key 27\r\n"));
      p.send("\x04");  // ^D does nothing in the program's mode: the probe goes on reading
      p.settle(100);
      kill(p.pid(), SIGTERM);
    }
    ASSERT_TRUE(p.wait_end());
    if (std::string_view(w.end) == "\x1b") {
      EXPECT_TRUE(WIFSIGNALED(p.status()) && WTERMSIG(p.status()) == SIGTERM);
    } else if (w.sig == 0) {
      EXPECT_TRUE(WIFEXITED(p.status()) && WEXITSTATUS(p.status()) == w.status) << p.status();
    } else if (w.crash) {
      // A sanitizer reports the crash first and ends the process its own way.
      EXPECT_TRUE((WIFSIGNALED(p.status()) && WTERMSIG(p.status()) == w.sig) ||
                  (sanitized && (WIFSIGNALED(p.status()) || WEXITSTATUS(p.status()) != 0)))
          << p.status();
    } else {
      EXPECT_TRUE(WIFSIGNALED(p.status()) && WTERMSIG(p.status()) == w.sig) << p.status();
    }
    EXPECT_NE(p.out().find(meta_off), std::string::npos);
    expect_restored(p);
  }
}

// The state letter of a process ('T' when stopped), or 0 when it is gone.
char proc_state(pid_t pid) {
  const std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

// Ctrl+Z gives the terminal back while the program is stopped and takes it
// over again when it resumes.
TEST(TermTty, SuspendsWithTheTerminalRestored) {
  Pty p({probe()}, as_job());
  ASSERT_TRUE(p.wait_from(0, "ready\r\n"));
  const std::string kids = read_text("/proc/" + std::to_string(p.pid()) + "/task/" +
                                     std::to_string(p.pid()) + "/children");
  const pid_t job = static_cast<pid_t>(std::atoi(kids.c_str()));
  ASSERT_GT(job, 0);
  p.send("\x1a");
  const auto end = Clock::now() + 5s;
  while (proc_state(job) != 'T' && Clock::now() < end) p.pump(10);
  ASSERT_EQ(proc_state(job), 'T');
  expect_restored(p);
  const std::size_t from = p.out().size();
  kill(job, SIGCONT);
  ASSERT_TRUE(p.wait_from(from, meta_on));
  expect_program_mode(p);
  p.send("x");
  ASSERT_TRUE(p.wait_from(from, "key 120\r\n"));
  p.send("q");
  ASSERT_TRUE(p.wait_end());
  EXPECT_TRUE(WIFEXITED(p.status()) && WEXITSTATUS(p.status()) == 0) << p.status();
  expect_restored(p);
}

constexpr const char* alt_on = "\x1b[?1049h\x1b[?25l";
constexpr const char* alt_off = "\x1b[0m\x1b[?25h\x1b[?1049l";
// The mouse's reports, on while the picture shows (in cells: this terminal
// does not answer whether it reports pixels) and off on every way out.
constexpr const char* mouse_on = "\x1b[?1002h\x1b[?1003h\x1b[?1006h";
constexpr const char* mouse_off = "\x1b[?1016l\x1b[?1006l\x1b[?1003l\x1b[?1002l";
constexpr const char* query = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[?1016$p\x1b[c";

// The presentation follows what the terminal answers to the queries, also
// when it answers late (a terminal just started on a busy machine, a slow
// link); keys typed while it answers still arrive; the text screen comes
// back after.
TEST(TermTty, ShowsGraphicsAsTheTerminalAnswers) {
  struct Answer {
    const char* name;
    std::string reply;                  // "" : the terminal says nothing
    std::string shows;                  // a mark of the presentation in the output
    std::chrono::milliseconds late{0};  // from the query to the reply
  };
  const Answer answers[] = {
      {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[?62;c", "\x1b_Ga=T,f=100"},
      {"sixel", "\x1b[?62;4;6c", "\x1bP0;1;0q"},
      {"sixel_last", "\x1b[?63;1;4c", "\x1bP0;1;0q"},
      {"no_sixel_in_14", "\x1b[?62;14c", "\u2580"},
      {"kitty_error", "\x1b_Gi=31;ENOTSUPPORTED:\x1b\\\x1b[?1;2c", "\u2580"},
      {"silent", "", "\u2580"},
      {"kitty_late", "\x1b_Gi=31;OK\x1b\\\x1b[?62;c", "\x1b_Ga=T,f=100", 800ms},
      {"sixel_late", "\x1b[?62;4;6c", "\x1bP0;1;0q", 800ms},
  };
  for (const Answer& a : answers) {
    SCOPED_TRACE(a.name);
    Pty p({probe()});
    ASSERT_TRUE(p.wait_from(0, "ready\r\n"));
    p.send("g");
    ASSERT_TRUE(p.wait_from(0, query));
    p.send("z");
    std::this_thread::sleep_for(a.late);
    p.send(a.reply);
    ASSERT_TRUE(p.wait_from(0, "graphics on\r\n", 10000));  // silent: after the whole wait
    const std::size_t on = p.out().find("graphics on");
    EXPECT_NE(p.out().find(alt_on), std::string::npos);
    EXPECT_NE(p.out().find(a.shows), std::string::npos);
    const std::size_t from = p.out().size();
    p.send("c");
    ASSERT_TRUE(p.wait_from(from, alt_off));
    if (a.name == std::string_view("kitty")) {
      EXPECT_NE(p.out().find("\x1b_Ga=d", from), std::string::npos) << "the frame is removed";
    }
    p.send("q");
    ASSERT_TRUE(p.wait_end());
    EXPECT_NE(p.out().find("key 122\r\n", on), std::string::npos) << "typed during the query";
    EXPECT_EQ(p.out().find("key 95"), std::string::npos) << "no byte of a reply is a key";
    expect_restored(p);
  }
}

// A second start of graphics asks nothing: the answer is kept for the run.
TEST(TermTty, AsksTheTerminalOnce) {
  Pty p({probe()});
  ASSERT_TRUE(p.wait_from(0, "ready\r\n"));
  p.send("g");
  ASSERT_TRUE(p.wait_from(0, query));
  p.send("\x1b[?62;4c");
  ASSERT_TRUE(p.wait_from(0, "graphics on\r\n"));
  p.send("c");
  const std::size_t from = p.out().size();
  p.send("g");
  ASSERT_TRUE(p.wait_from(from, "graphics on\r\n"));
  EXPECT_EQ(p.out().find(query, from), std::string::npos);
  EXPECT_NE(p.out().find("\x1bP0;1;0q", from), std::string::npos);
}

// Inside tmux or screen the kitty query is not sent: they take its APC
// string for a title to show, and pass no kitty graphics on. DA1 is still
// asked, and a multiplexer that shows sixels gets them.
TEST(TermTty, AsksAMultiplexerOnlyForSixels) {
  const std::vector<std::string> envs[] = {
      {"TMUX=/tmp/tmux-0/default,1,0", "TERM=tmux-256color"},
      {"TMUX=/tmp/tmux-0/default,1,0"},
      {"TERM=screen-256color"},
  };
  for (const auto& env : envs) {
    SCOPED_TRACE(env.back());
    PtyStart how;
    how.env = env;
    Pty p({probe()}, how);
    ASSERT_TRUE(p.wait_from(0, "ready\r\n"));
    p.send("g");
    ASSERT_TRUE(p.wait_from(0, "\x1b[c"));
    p.send("\x1b[?62;4c");
    ASSERT_TRUE(p.wait_from(0, "graphics on\r\n"));
    EXPECT_EQ(p.out().find("\x1b_G"), std::string::npos) << "no kitty string at all";
    EXPECT_NE(p.out().find("\x1bP0;1;0q"), std::string::npos) << "sixels, as DA1 said";
    p.send("q");
    ASSERT_TRUE(p.wait_end());
  }
}

// A deadly signal while the picture shows leaves the alternate screen too.
TEST(TermTty, LeavesTheAlternateScreenOnASignal) {
  Pty p({probe()});
  ASSERT_TRUE(p.wait_from(0, "ready\r\n"));
  p.send("g");
  ASSERT_TRUE(p.wait_from(0, "graphics on\r\n"));
  EXPECT_NE(p.out().find(mouse_on), std::string::npos) << "the mouse is on while the picture shows";
  const std::size_t from = p.out().size();
  kill(p.pid(), SIGTERM);
  ASSERT_TRUE(p.wait_end());
  EXPECT_EQ(p.out().substr(from), std::string(mouse_off) + alt_off + meta_off);
  expect_restored(p);
}

constexpr const char* end_string = "\x18\x1b\\";  // CAN, then ST

// A picture frame in one of the pixel presentations.
struct Frame {
  const char* name;
  std::string reply;      // the terminal's answer that picks the presentation
  const char* opener;     // how the frame begins
  const char* last_mark;  // where its last string begins, looked for after the opener
};
const Frame frames[] = {
    {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[?62;c", "\x1b_Ga=T,f=100", "m=0;"},
    {"sixel", "\x1b[?62;4;6c", "\x1bP0;1;0q", "\x1b\\"},
};

const Frame& frame(std::string_view name) {
  for (const Frame& f : frames)
    if (f.name == name) return f;
  return frames[0];
}

// Has the probe show its picture of noise, whose frame is far larger than
// what the terminal holds, and reads until the frame has begun: the probe is
// then left writing the rest, blocked, as the terminal is no longer read.
// Returns where the frame begins in the output, or npos.
std::size_t begin_large_frame(Pty& p, const Frame& f) {
  if (!p.wait_from(0, "ready\r\n")) return std::string::npos;
  p.send("n");
  if (!p.wait_from(0, query)) return std::string::npos;
  p.send(f.reply);
  if (!p.wait_from(0, f.opener)) return std::string::npos;
  return p.out().find(f.opener);
}

// Where the last DCS or APC string of the output begins.
std::size_t last_string(const std::string& out) {
  const std::size_t dcs = out.rfind("\x1bP"), apc = out.rfind("\x1b_");
  if (dcs == std::string::npos) return apc;
  if (apc == std::string::npos) return dcs;
  return std::max(dcs, apc);
}

// A deadly signal in the middle of a picture: the open string is ended (CAN,
// ST) before the terminal is restored, so that the restore is not taken as
// the picture's data.
TEST(TermTty, EndsAPictureCutOffByASignalBeforeRestoring) {
  struct Cut {
    const char* frame;
    int sig;
  };
  const Cut cuts[] = {{"kitty", SIGTERM}, {"sixel", SIGTERM}, {"kitty", SIGHUP}, {"sixel", SIGINT}};
  for (const Cut& c : cuts) {
    const Frame& f = frame(c.frame);
    SCOPED_TRACE(std::string(f.name) + " signal " + std::to_string(c.sig));
    Pty p({probe()});
    const std::size_t at = begin_large_frame(p, f);
    ASSERT_NE(at, std::string::npos);
    kill(p.pid(), c.sig);
    ASSERT_TRUE(p.wait_end());
    EXPECT_TRUE(WIFSIGNALED(p.status()) && WTERMSIG(p.status()) == c.sig) << p.status();
    const std::size_t can = p.out().find(end_string, at);
    ASSERT_NE(can, std::string::npos) << "the open string is ended";
    EXPECT_GT(p.out().find(f.last_mark, at), can) << "the signal came before the frame's end";
    EXPECT_GT(can, last_string(p.out())) << "no string is opened after it";
    EXPECT_EQ(p.out().substr(can), std::string(end_string) + mouse_off + alt_off + meta_off);
    expect_restored(p);
  }
}

// Ctrl+Z in the middle of a picture stops the program once the frame is
// complete, so nothing is cut off and the rest is not shown as text later.
TEST(TermTty, SuspendsOnlyAfterAPictureIsComplete) {
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.name);
    Pty p({probe()}, as_job());
    const std::size_t at = begin_large_frame(p, f);
    ASSERT_NE(at, std::string::npos);
    const std::string kids = read_text("/proc/" + std::to_string(p.pid()) + "/task/" +
                                       std::to_string(p.pid()) + "/children");
    const pid_t job = static_cast<pid_t>(std::atoi(kids.c_str()));
    ASSERT_GT(job, 0);
    p.send("\x1a");
    const auto end = Clock::now() + 10s;
    while (proc_state(job) != 'T' && Clock::now() < end) p.pump(10);
    ASSERT_EQ(proc_state(job), 'T');
    ASSERT_TRUE(p.wait_from(at, meta_off));
    const std::size_t last = p.out().find(f.last_mark, at);
    ASSERT_NE(last, std::string::npos) << "the frame is complete";
    const std::size_t done = p.out().find("\x1b\\", last) + 2;
    EXPECT_EQ(p.out().substr(done), std::string(mouse_off) + alt_off + meta_off)
        << "and then the terminal is restored";
    EXPECT_EQ(p.out().find(end_string, at), std::string::npos);
    expect_restored(p);
    const std::size_t from = p.out().size();
    kill(job, SIGCONT);
    ASSERT_TRUE(p.wait_from(from, "graphics on\r\n"));
    p.send("q");
    ASSERT_TRUE(p.wait_end());
    EXPECT_TRUE(WIFEXITED(p.status()) && WEXITSTATUS(p.status()) == 0) << p.status();
    expect_restored(p);
  }
}

// A new size of the terminal, or a resume after Ctrl+Z, draws the picture
// again without waiting for the program to redraw, on a cleared terminal so
// that nothing of the old picture stays beside the new one.
TEST(TermTty, DrawsThePictureAgainAfterAResize) {
  Pty p({probe()});
  ASSERT_TRUE(p.wait_from(0, "ready\r\n"));
  p.send("g");
  ASSERT_TRUE(p.wait_from(0, "graphics on\r\n"));
  const std::size_t from = p.out().size();
  const winsize bigger{40, 120, 960, 800};
  ASSERT_EQ(ioctl(p.master(), TIOCSWINSZ, &bigger), 0);  // the terminal sends SIGWINCH
  // Cells of 8 x 20: 120 columns of the 4 : 3 shape are 36 rows, centred in
  // the 39 above the status line.
  ASSERT_TRUE(p.wait_from(from, "\x1b[37;1H")) << "a frame over rows 2 to 37";
  const std::size_t clear = p.out().find("\x1b[2J", from);
  EXPECT_LT(clear, p.out().find("\x1b[2;1H", from)) << "cleared before it is drawn";
  p.send("q");
  ASSERT_TRUE(p.wait_end());
  expect_restored(p);
}

// With no pixels in the terminal but a display, the picture goes to a
// window, and keys come from both the window and the terminal, in order.
TEST(TermTty, TakesKeysFromTheWindowAndTheTerminal) {
  EQ_NEED_TOOL("Xvfb");
  EQ_NEED_TOOL("xdotool");
  eq::test::Xvfb x;
  ASSERT_TRUE(eq::test::start_xvfb(x));
  Pty p({probe()}, on_display(x.display));
  ASSERT_TRUE(p.wait_from(0, "ready\r\n"));
  p.send("g");
  ASSERT_TRUE(p.wait_from(0, query));
  p.send("\x1b[?62;c");  // no sixel, no kitty
  ASSERT_TRUE(p.wait_from(0, "graphics on\r\n"));
  const std::size_t from = p.out().size();
  EXPECT_GT(p.out().rfind(alt_off), p.out().rfind(alt_on))
      << "the terminal is back on its text screen";
  const std::string on_x = "DISPLAY=" + x.display + " ";
  const auto id = eq::test::run_shell(on_x + "xdotool search --sync --name '^eqplot$' | head -1");
  ASSERT_TRUE(id && !id->empty());
  const std::string win = id->substr(0, id->find('\n'));
  p.send("x");
  ASSERT_TRUE(p.wait_from(from, "key 120\r\n"));
  ASSERT_TRUE(eq::test::run_shell(on_x + "xdotool windowfocus --sync " + win));
  ASSERT_TRUE(eq::test::run_shell(on_x + "xdotool key --delay 20 y Up"));
  EXPECT_TRUE(p.wait_from(from, "key 120\r\nkey 121\r\nkey 0\r\nkey 72\r\n"));
  p.send("z");
  EXPECT_TRUE(p.wait_from(from, "key 72\r\nkey 122\r\n"));
  p.send("c");
  p.send("q");
  ASSERT_TRUE(p.wait_end());
  EXPECT_TRUE(WIFEXITED(p.status()) && WEXITSTATUS(p.status()) == 0) << p.status();
  expect_restored(p);
}

// Without an audio device the tone is the terminal's bell.
TEST(TermTty, RingsTheBellWithoutAnAudioDevice) {
  Pty p({probe()});
  ASSERT_TRUE(p.wait_from(0, "ready\r\n"));
  p.send("b");
  EXPECT_TRUE(p.wait_from(0, "key 98\r\n\a"));
}

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    char tmpl[] = "/tmp/eq_term_XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
};

// eqplot itself: its menu runs in the program's mode, and ESC or SIGTERM
// leaves the terminal as it was.
TEST(TermTty, EqplotRestoresTheTerminalAfterEscAndSigterm) {
  for (bool by_signal : {false, true}) {
    SCOPED_TRACE(by_signal ? "SIGTERM" : "ESC");
    TempDir dir;
    Pty p({EQPLOT_BIN}, in_folder(dir.path.string()));
    ASSERT_TRUE(p.wait_from(0, meta_on));
    p.settle();
    expect_program_mode(p);
    if (by_signal) {
      kill(p.pid(), SIGTERM);
    } else {
      p.send("\x1b");
    }
    ASSERT_TRUE(p.wait_end());
    if (by_signal) {
      EXPECT_TRUE(WIFSIGNALED(p.status()) && WTERMSIG(p.status()) == SIGTERM) << p.status();
    } else {
      EXPECT_TRUE(WIFEXITED(p.status()) && WEXITSTATUS(p.status()) == 0) << p.status();
    }
    EXPECT_NE(p.out().find(meta_off), std::string::npos);
    expect_restored(p);
  }
}

// The signals a thread blocks, from its status file (bit sig - 1 for sig).
unsigned long long blocked_signals(const std::string& task) {
  const std::string status = read_text(task + "/status");
  const std::size_t at = status.find("SigBlk:");
  return at == std::string::npos ? 0 : std::strtoull(status.c_str() + at + 7, nullptr, 16);
}

// eqplot's worker threads block the signals the terminal code takes, so that
// only the main thread runs its handlers; the main thread blocks none of them.
TEST(TermTty, EqplotsWorkersLeaveTheSignalsToTheMainThread) {
  TempDir dir;
  Pty p({EQPLOT_BIN}, in_folder(dir.path.string()));
  ASSERT_TRUE(p.wait_from(0, "Enter Your Choice"));
  unsigned long long want = 0;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH})
    want |= 1ull << (sig - 1);
  const std::string tasks = "/proc/" + std::to_string(p.pid()) + "/task";
  unsigned workers = 0;
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    const bool main_thread = task.path().filename() == std::to_string(p.pid());
    SCOPED_TRACE(task.path().string());
    const unsigned long long blocked = blocked_signals(task.path().string());
    if (main_thread) {
      EXPECT_EQ(blocked & want, 0u) << std::hex << blocked;
    } else {
      EXPECT_EQ(blocked & want, want) << std::hex << blocked;
      ++workers;
    }
  }
  const unsigned cores = eq::usable_cpus();  // the pool's size without EQPLOT_THREADS
  if (cores > 1) {
    EXPECT_GE(workers, cores - 1) << "the pool's workers are there";
  }
  p.send("\x1b");
  ASSERT_TRUE(p.wait_end());
  EXPECT_TRUE(WIFEXITED(p.status()) && WEXITSTATUS(p.status()) == 0) << p.status();
}

// The job eqplot runs as under the stand-in shell of as_job.
pid_t job_of(const Pty& p) {
  const std::string kids = read_text("/proc/" + std::to_string(p.pid()) + "/task/" +
                                     std::to_string(p.pid()) + "/children");
  return static_cast<pid_t>(std::atoi(kids.c_str()));
}

// The number of characters of UTF-8 text.
std::size_t chars(const std::string& s) {
  std::size_t n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// After Ctrl+Z and fg, eqplot draws the text screen again as it was: the
// menu, or a dialog with what was typed so far, and the cursor after it; the
// dialog then goes on.
TEST(TermTty, EqplotDrawsTheTextScreenAgainAfterCtrlZAndFg) {
  struct Where {
    const char* name;
    const char* keys;   // typed after the menu shows
    const char* wait;   // what shows once they are typed
    const char* line;   // how the cursor's line ends in the repaint
    const char* go_on;  // typed after the resume
    const char* then;   // what shows next
  };
  const Where wheres[] = {
      {"the menu", "", "Enter Your Choice : ", "Enter Your Choice : ", "2",
       "Here are all the Eqns"},
      {"a half-typed equation", "1", "Enter Eqn : ", "Enter Eqn : (x)=(y", ")\r",
       "Difference in this EQN ) : "},
  };
  for (const Where& w : wheres) {
    SCOPED_TRACE(w.name);
    TempDir dir;
    PtyStart how = eqtest::eqplot_start(dir.path.string());
    how.job_control = true;
    Pty p({EQPLOT_BIN}, how);
    ASSERT_TRUE(p.wait_for("Enter Your Choice : "));
    if (*w.keys != '\0') {
      p.send(w.keys);
      ASSERT_TRUE(p.wait_for(w.wait));
      p.send("(x)=(y");
      ASSERT_TRUE(p.wait_for("(x)=(y"));
    }
    const pid_t job = job_of(p);
    ASSERT_GT(job, 0);
    p.send("\x1a");
    const auto end = Clock::now() + 5s;
    while (proc_state(job) != 'T' && Clock::now() < end) p.pump(10);
    ASSERT_EQ(proc_state(job), 'T');
    const std::size_t from = p.out().size();
    kill(job, SIGCONT);
    const std::string clear = "\x1b[0m\x1b[H\x1b[2J";
    ASSERT_TRUE(p.wait_from(from, clear)) << "no repaint";
    p.settle();
    const std::string paint = p.out().substr(p.out().find(clear, from) + clear.size());
    EXPECT_NE(paint.find("M E N U"), std::string::npos) << "the menu is drawn again";
    // The last CSI row;col H puts the cursor where it was: after the line's text.
    const std::size_t last = paint.rfind("\x1b[");
    ASSERT_NE(last, std::string::npos);
    const int row = std::atoi(paint.c_str() + last + 2);
    const int col = std::atoi(paint.c_str() + paint.find(';', last) + 1);
    const std::string open = "\x1b[" + std::to_string(row) + ";1H";
    const std::size_t at = paint.find(open);
    ASSERT_NE(at, std::string::npos) << "the cursor's line is drawn";
    const std::string text = paint.substr(at + open.size(), last - at - open.size());
    EXPECT_TRUE(text.ends_with(w.line)) << text;
    EXPECT_EQ(static_cast<std::size_t>(col), chars(text) + 1);
    p.send(w.go_on);
    EXPECT_TRUE(p.wait_from(from, w.then));
    kill(job, SIGTERM);
    ASSERT_TRUE(p.wait_end());
    expect_restored(p);
  }
}

// However eqplot ends, the shell's prompt comes on a line of its own: the
// restore ends with a new line when the cursor is not at a line's start.
TEST(TermTty, EqplotEndsWithTheCursorOnAFreshLine) {
  struct End {
    const char* name;
    const char* keys;  // typed at the menu first
    const char* wait;  // shown once they are typed
    bool by_signal;
    const char* tail;  // how the output ends
  };
  const std::string restore =
      std::string(meta_off) + "\r\n";  // a line feed, as the terminal puts it
  const End ends[] = {
      {"ESC at the menu", "", "Enter Your Choice : ", false, ""},
      {"SIGTERM at the menu", "", "Enter Your Choice : ", true, ""},
      {"SIGTERM in the view", "4", "\x1b[?1049h", true, alt_off},
  };
  for (const End& e : ends) {
    SCOPED_TRACE(e.name);
    TempDir dir;
    Pty p({EQPLOT_BIN}, eqtest::eqplot_start(dir.path.string()));
    ASSERT_TRUE(p.wait_for("Enter Your Choice : "));
    if (*e.keys != '\0') {
      p.send(e.keys);
      ASSERT_TRUE(p.wait_for(e.wait));
    }
    p.settle();
    if (e.by_signal)
      kill(p.pid(), SIGTERM);
    else
      p.send("\x1b");
    ASSERT_TRUE(p.wait_end());
    EXPECT_TRUE(p.out().ends_with(e.tail + restore)) << p.out().substr(p.out().size() - 40);
    expect_restored(p);
  }
}

}  // namespace
