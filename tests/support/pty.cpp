// eqplot in a pseudo-terminal; see pty.h.
#include "support/pty.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace eqtest {

namespace {

using Clock = std::chrono::steady_clock;

int ms_left(Clock::time_point end) {
  const auto d = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
  return d.count() > 0 ? static_cast<int>(d.count()) : 0;
}

}  // namespace

Pty::Pty(const std::string& dir, const std::vector<std::string>& env, int cols, int rows) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  // Everything is prepared before the fork: the child only changes folder and execs.
  std::vector<std::string> vars = {"TERM=xterm-256color", "LANG=C.UTF-8"};
  vars.insert(vars.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(EQPLOT_BIN), nullptr};
  pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
  if (pid_ == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    execve(EQPLOT_BIN, argv, envp.data());
    _exit(127);
  }
}

Pty::~Pty() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (fd_ >= 0) close(fd_);
}

bool Pty::wait_for(std::string_view text, int ms) {
  bool found = false;
  wait_until(
      [&] {
        const std::size_t at = out_.find(text, seen_);
        if (at == std::string::npos) return false;
        seen_ = at + text.size();
        found = true;
        return true;
      },
      ms);
  return found;
}

bool Pty::wait_until(const std::function<bool()>& done, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (done()) return true;
    const int left = ms_left(end);
    if (left <= 0 || !read_some(left)) return done();
  }
}

void Pty::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd_, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

int Pty::finish(int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (ms_left(end) > 0) {
    int st = 0;
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
      reaped_ = true;
      return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    read_some(50);  // keeps the terminal drained so that the program never blocks on output
  }
  return -1;
}

bool Pty::read_some(int ms) {
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return false;
  char buf[65536];
  const ssize_t n = read(fd_, buf, sizeof buf);
  if (n <= 0) return false;  // EIO once the program has gone
  out_.append(buf, static_cast<std::size_t>(n));
  return true;
}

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
