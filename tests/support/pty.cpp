// A program in a pseudo-terminal; see pty.h.
#include "support/pty.h"
#include "support/sanitized.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <chrono>

// Starts a program on the slave side of a new pseudo-terminal and lets a test type to it and read
// its screen output through the master side. The constructor prepares arguments and environment,
// forks, and the child execs. Output reaches out_ only through pump, on which the waiting methods
// are built, so nothing is collected between calls. wait_for also moves seen_ forward, which makes
// successive waits match successive output. wait_end collects the exit status and sets reaped_,
// which tells the destructor whether a process is left to kill.
extern char** environ;

namespace eqtest {

namespace {

using Clock = std::chrono::steady_clock;

using eqtest::sanitized;

// Never negative, since poll takes a negative timeout as no limit. The cast truncates, so 0.9 ms
// left counts as 0 and ends the wait in wait_until.
int ms_left(Clock::time_point end) {
  const auto d = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
  return d.count() > 0 ? static_cast<int>(d.count()) : 0;
}

// The environment of the program, as "NAME=value" entries.
std::vector<std::string> environment(const PtyStart& how) {
  std::vector<std::string> vars;
  if (how.bare_env) {
    vars = {"TERM=xterm-256color", "LANG=C.UTF-8"};
  } else {
    // No window and no audio device: the terminal is all the program has.
    // It is the test's pseudo-terminal, not whatever terminal (or tmux) the
    // tests were started in.
    for (char** e = environ; *e; ++e) {
      const std::string_view v(*e);
      if (v.starts_with("TERM=") || v.starts_with("TMUX=") || v.starts_with("STY=") ||
          v.starts_with("DISPLAY=") || v.starts_with("WAYLAND_DISPLAY=") ||
          v.starts_with("SDL_VIDEODRIVER=") || v.starts_with("SDL_AUDIODRIVER=") ||
          (!how.display.empty() && v.starts_with("ASAN_OPTIONS=")))
        continue;
      vars.emplace_back(v);
    }
    vars.emplace_back("SDL_AUDIODRIVER=eq_no_such_driver");
    if (!how.display.empty()) {
      vars.push_back("DISPLAY=" + how.display);
      // SDL's video drivers, loaded and unloaded at run time, leave blocks
      // LeakSanitizer can no longer name; they are not this program's.
      vars.emplace_back("ASAN_OPTIONS=detect_leaks=0:abort_on_error=1");
    }
  }
  vars.insert(vars.end(), how.env.begin(), how.env.end());
  // The inherited TERM was dropped above, so one given in how.env stands and the default fills in
  // only when there is none.
  if (std::none_of(vars.begin(), vars.end(),
                   [](const std::string& v) { return v.starts_with("TERM="); }))
    vars.emplace_back("TERM=xterm-256color");
  return vars;
}

}  // namespace

PtyStart eqplot_start(const std::string& dir, const std::vector<std::string>& env) {
  PtyStart how;
  how.dir = dir;
  how.env = env;
  how.bare_env = true;
  how.cols = 80;
  how.xpixel = how.ypixel = 0;
  return how;
}

Pty::Pty(const std::vector<std::string>& args, const PtyStart& how) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(how.rows);
  ws.ws_col = static_cast<unsigned short>(how.cols);
  ws.ws_xpixel = static_cast<unsigned short>(how.xpixel);
  ws.ws_ypixel = static_cast<unsigned short>(how.ypixel);
  // On failure pid_ stays -1, so started() is false and the destructor has no process to kill.
  if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) {
    ADD_FAILURE() << "openpty";
    return;
  }
  // Read before the fork, so the program cannot have changed the settings yet.
  tcgetattr(slave_, &initial_);
  // Everything is prepared before the fork: the child only sets itself up
  // and execs.
  std::vector<std::string> argv_s = args;
  // These pointers lead into the strings of argv_s, which must stay unchanged until execve; the
  // null ends the list.
  std::vector<char*> argv;
  for (std::string& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> vars = environment(how);
  std::vector<char*> envp;
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  pid_ = fork();
  // The child leaves through _exit, so the exit handlers and buffered output it copied from the
  // test do not run or appear twice.
  if (pid_ == 0) {
    close(master_);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);  // the crash cases leave no core files
    if (how.max_memory != 0 && !sanitized) {
      const rlimit most{how.max_memory, how.max_memory};
      setrlimit(RLIMIT_AS, &most);
    }
    if (login_tty(slave_) != 0) _exit(126);
    if (!how.dir.empty() && chdir(how.dir.c_str()) != 0) _exit(125);
    if (how.job_control) {
      const pid_t job = fork();
      if (job > 0) {
        int st = 0;
        while (waitpid(job, &st, 0) < 0) {
        }
        _exit(WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st));
      }
      // The group must exist before it can be given the terminal. SIGTTOU goes back to its default
      // because an ignored signal stays ignored across execve.
      setpgid(0, 0);
      signal(SIGTTOU, SIG_IGN);  // a background group may not take the terminal otherwise
      tcsetpgrp(0, getpid());
      signal(SIGTTOU, SIG_DFL);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
}

Pty::~Pty() {
  // Once reaped, the process number may belong to another process, so it must not be signalled.
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

termios Pty::now() const {
  termios t{};
  tcgetattr(slave_, &t);
  return t;
}

void Pty::pump(int ms) {
  pollfd p{master_, POLLIN, 0};
  // Returns as soon as something arrives, after one read of at most 65536 bytes; a timeout or a
  // failed poll leaves out_ as it was.
  if (poll(&p, 1, ms) != 1) return;
  char buf[65536];
  const ssize_t n = read(master_, buf, sizeof buf);
  if (n > 0) out_.append(buf, static_cast<std::size_t>(n));
}

bool Pty::wait_for(std::string_view text, int ms) {
  bool found = false;
  wait_until(
      [&] {
        // Searching all of out_ from seen_ finds a text split over two reads. A 20-character match
        // at 100 sets seen_ to 120, so the same prompt must be printed again to match again.
        const std::size_t at = out_.find(text, seen_);
        if (at == std::string::npos) return false;
        seen_ = at + text.size();
        found = true;
        return true;
      },
      ms);
  return found;
}

bool Pty::wait_from(std::size_t from, std::string_view text, int ms) {
  return wait_until([&] { return out_.find(text, from) != std::string::npos; }, ms);
}

bool Pty::wait_until(const std::function<bool()>& done, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    // Checked before the time, so output from the last pump still counts and ms = 0 tests once.
    if (done()) return true;
    const int left = ms_left(end);
    if (left <= 0) return false;
    pump(std::min(left, 20));
  }
}

void Pty::settle(int quiet_ms) {
  auto last = Clock::now();
  std::size_t size = out_.size();
  const auto end = Clock::now() + std::chrono::seconds(5);
  // Any growth restarts the quiet period: with quiet_ms 300, output at 250 ms moves the end to
  // about 550 ms.
  while (Clock::now() - last < std::chrono::milliseconds(quiet_ms) && Clock::now() < end) {
    pump(20);
    if (out_.size() != size) {
      size = out_.size();
      last = Clock::now();
    }
  }
}

void Pty::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // A write may take only part of the bytes; the rest goes in the next round.
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n <= 0) {
      ADD_FAILURE() << "the terminal took no more keys";
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool Pty::wait_end(bool stop, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    pump(10);  // keeps the terminal drained so that the program never blocks on output
    const pid_t r = waitpid(pid_, &status_, WNOHANG | (stop ? WUNTRACED : 0));
    if (r == pid_) {
      // A stopped program still exists, so reaped_ stays false and the destructor kills it.
      if (!WIFSTOPPED(status_)) reaped_ = true;
      for (;;) {  // what it wrote last
        const std::size_t n = out_.size();
        pump(20);
        if (out_.size() == n) break;
      }
      return true;
    }
  }
  return false;
}

int Pty::finish(int ms) {
  if (!wait_end(false, ms)) return -1;
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

// Each answer waits for its prompt, in the program's order. The menu choice and the final space
// are single keys; the typed answers end with a carriage return, as Enter sends.
bool add_figure(Pty& t, const std::string& eqn, const std::string& blur, const std::string& color) {
  t.send("1");
  if (!t.wait_for("Enter Eqn : ")) return false;
  t.send(eqn + "\r");
  if (!t.wait_for("Difference in this EQN ) : ")) return false;
  t.send(blur + "\r");
  if (!t.wait_for("( Enter Code ) ? ")) return false;
  t.send(color + "\r");
  if (!t.wait_for("Added Fig")) return false;
  t.send(" ");
  return t.wait_for(menu_prompt);
}

}  // namespace eqtest
