// The terminal back end in a real pseudo-terminal: the mode it keeps while it
// runs, the keys as a terminal sends them, and the terminal left as it was
// found after every way out (return, std::exit, exceptions, signals, crashes,
// Ctrl+Z and resume), for a small probe program and for eqplot itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* meta_on = "\x1b[?1036s\x1b[?1036h";
constexpr const char* meta_off = "\x1b[?1036r";

// A program running on the slave side of a fresh pseudo-terminal; the test
// holds the slave open too, to read the terminal's settings at any time.
struct Pty {
  int master = -1;
  int slave = -1;
  pid_t pid = -1;
  int status = 0;
  bool reaped = false;
  std::string out;  // everything the program wrote
  termios initial{};

  // With job_control the program runs in a process group of its own under a
  // small stand-in for a shell, as a job does, so that Ctrl+Z can stop it.
  explicit Pty(const std::vector<std::string>& args, const std::string& dir = "",
               bool job_control = false) {
    winsize ws{30, 100, 0, 0};
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
      ADD_FAILURE() << "openpty";
      return;
    }
    tcgetattr(slave, &initial);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid = fork();
    if (pid == 0) {
      close(master);
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);  // the crash cases leave no core files
      if (login_tty(slave) != 0) _exit(126);
      if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(125);
      if (job_control) {
        const pid_t job = fork();
        if (job > 0) {
          int st = 0;
          while (waitpid(job, &st, 0) < 0) {
          }
          _exit(WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st));
        }
        setpgid(0, 0);
        signal(SIGTTOU, SIG_IGN);  // a background group may not take the terminal otherwise
        tcsetpgrp(0, getpid());
        signal(SIGTTOU, SIG_DFL);
      }
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~Pty() {
    if (pid > 0 && !reaped) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }

  // Reads what the program wrote for up to ms milliseconds.
  void pump(int ms) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, ms) != 1) return;
    char buf[4096];
    const ssize_t n = read(master, buf, sizeof buf);
    if (n > 0) out.append(buf, static_cast<std::size_t>(n));
  }
  bool wait_for(std::string_view s, std::size_t from = 0, std::chrono::milliseconds limit = 5s) {
    const auto end = Clock::now() + limit;
    while (out.find(s, from) == std::string::npos) {
      if (Clock::now() > end) return false;
      pump(20);
    }
    return true;
  }
  // Reads until the output has been quiet for a while.
  void settle(std::chrono::milliseconds quiet = 300ms) {
    auto last = Clock::now();
    std::size_t size = out.size();
    const auto end = Clock::now() + 5s;
    while (Clock::now() - last < quiet && Clock::now() < end) {
      pump(20);
      if (out.size() != size) {
        size = out.size();
        last = Clock::now();
      }
    }
  }
  void send(std::string_view s) const {
    ASSERT_EQ(write(master, s.data(), s.size()), static_cast<ssize_t>(s.size()));
  }
  // Waits for the program to end (or, with stop, to stop); false on timeout.
  bool wait_end(bool stop = false) {
    const auto end = Clock::now() + 10s;
    while (Clock::now() < end) {
      pump(10);
      const pid_t r = waitpid(pid, &status, WNOHANG | (stop ? WUNTRACED : 0));
      if (r == pid) {
        if (!WIFSTOPPED(status)) reaped = true;
        while (true) {  // what it wrote last
          const std::size_t n = out.size();
          pump(20);
          if (out.size() == n) break;
        }
        return true;
      }
    }
    return false;
  }
  termios now() const {
    termios t{};
    tcgetattr(slave, &t);
    return t;
  }
};

void expect_restored(const Pty& p) {
  const termios t = p.now();
  EXPECT_EQ(t.c_lflag, p.initial.c_lflag);
  EXPECT_EQ(t.c_iflag, p.initial.c_iflag);
  EXPECT_EQ(t.c_oflag, p.initial.c_oflag);
  EXPECT_EQ(t.c_cflag, p.initial.c_cflag);
  for (std::size_t i = 0; i < NCCS; ++i) EXPECT_EQ(t.c_cc[i], p.initial.c_cc[i]) << "c_cc " << i;
}

void expect_program_mode(const Pty& p) {
  const termios t = p.now();
  EXPECT_EQ(t.c_lflag & ICANON, 0u);
  EXPECT_EQ(t.c_lflag & ECHO, 0u);
  EXPECT_NE(t.c_lflag & ISIG, 0u) << "Ctrl+C stays a signal";
  EXPECT_NE(t.c_oflag & OPOST, 0u) << "a line feed still starts a new line";
  EXPECT_EQ(t.c_cc[VMIN], 1);
}

std::string probe() {
  return TERM_PROBE_BIN;
}

std::string read_text(const std::string& path) {
  std::ifstream f(path);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(TermTty, KeepsTheProgramsModeAndDecodesWhatTheTerminalSends) {
  Pty p({probe()});
  ASSERT_TRUE(p.wait_for("ready\r\n"));
  EXPECT_NE(p.out.find(meta_on), std::string::npos);
  expect_program_mode(p);
  const std::size_t from = p.out.size();

  struct Typed {
    std::string bytes;
    std::string shown;
  };
  const Typed typed[] = {
      {"abc", "key 97\r\nkey 98\r\nkey 99\r\n"},  // not echoed by the terminal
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
    ASSERT_TRUE(p.wait_for(expect, from)) << "after " << t.bytes;
  }
  p.send("q");
  ASSERT_TRUE(p.wait_end());
  EXPECT_EQ(p.out.substr(from), expect + "key 113\r\n" + meta_off);
  EXPECT_TRUE(WIFEXITED(p.status) && WEXITSTATUS(p.status) == 0) << p.status;
  expect_restored(p);
}

// Each way out of the program leaves the terminal as it was.
TEST(TermTty, RestoresTheTerminalOnEveryWayOut) {
  struct Way {
    const char* name;
    const char* how;  // the probe's argument
    const char* end;  // what ends it: typed bytes, or "" for the signal below
    int sig;          // the signal sent (end ""), or the one expected
    int status;       // the exit status expected when sig is 0
    bool crash;       // a sanitizer may report the crash and exit instead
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
    ASSERT_TRUE(p.wait_for("ready\r\n"));
    expect_program_mode(p);
    if (*w.end != 0) {
      p.send(w.end);
    } else {
      kill(p.pid, w.sig);
    }
    if (std::string_view(w.end) == "\x1b") {
      ASSERT_TRUE(p.wait_for("key 27\r\n"));
      p.send("\x04");  // ^D does nothing in the program's mode: the probe goes on reading
      p.settle(100ms);
      kill(p.pid, SIGTERM);
    }
    ASSERT_TRUE(p.wait_end());
    if (std::string_view(w.end) == "\x1b") {
      EXPECT_TRUE(WIFSIGNALED(p.status) && WTERMSIG(p.status) == SIGTERM);
    } else if (w.sig == 0) {
      EXPECT_TRUE(WIFEXITED(p.status) && WEXITSTATUS(p.status) == w.status) << p.status;
    } else if (w.crash) {
      EXPECT_TRUE((WIFSIGNALED(p.status) && WTERMSIG(p.status) == w.sig) ||
                  (WIFEXITED(p.status) && WEXITSTATUS(p.status) != 0))
          << p.status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(p.status) && WTERMSIG(p.status) == w.sig) << p.status;
    }
    EXPECT_NE(p.out.find(meta_off), std::string::npos);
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
  Pty p({probe()}, "", true);
  ASSERT_TRUE(p.wait_for("ready\r\n"));
  const std::string kids =
      read_text("/proc/" + std::to_string(p.pid) + "/task/" + std::to_string(p.pid) + "/children");
  const pid_t job = static_cast<pid_t>(std::atoi(kids.c_str()));
  ASSERT_GT(job, 0);
  p.send("\x1a");
  const auto end = Clock::now() + 5s;
  while (proc_state(job) != 'T' && Clock::now() < end) p.pump(10);
  ASSERT_EQ(proc_state(job), 'T');
  expect_restored(p);
  const std::size_t from = p.out.size();
  kill(job, SIGCONT);
  ASSERT_TRUE(p.wait_for(meta_on, from));
  expect_program_mode(p);
  p.send("x");
  ASSERT_TRUE(p.wait_for("key 120\r\n", from));
  p.send("q");
  ASSERT_TRUE(p.wait_end());
  EXPECT_TRUE(WIFEXITED(p.status) && WEXITSTATUS(p.status) == 0) << p.status;
  expect_restored(p);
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
    Pty p({EQPLOT_BIN}, dir.path.string());
    ASSERT_TRUE(p.wait_for(meta_on));
    p.settle();
    expect_program_mode(p);
    if (by_signal) {
      kill(p.pid, SIGTERM);
    } else {
      p.send("\x1b");
    }
    ASSERT_TRUE(p.wait_end());
    if (by_signal) {
      EXPECT_TRUE(WIFSIGNALED(p.status) && WTERMSIG(p.status) == SIGTERM) << p.status;
    } else {
      EXPECT_TRUE(WIFEXITED(p.status) && WEXITSTATUS(p.status) == 0) << p.status;
    }
    EXPECT_NE(p.out.find(meta_off), std::string::npos);
    expect_restored(p);
  }
}

}  // namespace
