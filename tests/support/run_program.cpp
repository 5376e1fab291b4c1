// Child programs with pipes on all three standard streams; see run_program.h.
#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

namespace eqtest {

namespace {

// Reads what is there on fd into to; false at its end.
bool drain(int fd, std::string& to) {
  char buf[4096];
  ssize_t n = read(fd, buf, sizeof buf);
  if (n > 0) to.append(buf, static_cast<std::size_t>(n));
  return n > 0 || (n < 0 && errno == EINTR);
}

// The write end a sink gives the child: a pipe's (whose read end is in
// read_end when it is read), /dev/full, or -1 for none. False when it cannot
// be made.
bool sink_fd(Sink s, int& write_end, int& read_end) {
  write_end = read_end = -1;
  if (s == Sink::closed) return true;
  if (s == Sink::full) {
    write_end = open("/dev/full", O_WRONLY | O_CLOEXEC);
    return write_end >= 0;
  }
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0) return false;
  write_end = p[1];
  if (s == Sink::read) {
    read_end = p[0];
  } else {
    close(p[0]);  // the reader is gone before the child writes a byte
  }
  return true;
}

Ran run_with(const std::vector<std::string>& argv, const std::string& dir, const std::string& input,
             int timeout_ms, Sink out_sink, Sink err_sink) {
  Ran r;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0) return r;
  if (!sink_fd(out_sink, out[1], out[0]) || !sink_fd(err_sink, err[1], err[0])) return r;
  // The input goes in before the child starts (it is small), so a child that
  // never reads it cannot make this write fail.
  if (!input.empty() && write(in[1], input.data(), input.size()) != ssize_t(input.size())) return r;
  close(in[1]);
  // posix_spawn, not fork: the child shares this process's memory until it
  // execs instead of copying its page tables first, which in a large parent
  // (a benchmark holding many pictures) costs more than the child's own run.
  posix_spawn_file_actions_t acts;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&acts);
  posix_spawnattr_init(&attr);
  sigset_t deflt;
  sigemptyset(&deflt);
  sigaddset(&deflt, SIGPIPE);  // as a shell leaves it, whatever this process does with it
  posix_spawnattr_setsigdefault(&attr, &deflt);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&acts, dir.c_str());
  posix_spawn_file_actions_adddup2(&acts, in[0], 0);
  const int ends[2] = {out[1], err[1]};
  for (int fd = 1; fd <= 2; ++fd) {
    if (ends[fd - 1] >= 0) {
      posix_spawn_file_actions_adddup2(&acts, ends[fd - 1], fd);
    } else {
      posix_spawn_file_actions_addclose(&acts, fd);
    }
  }
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, args[0], &acts, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&acts);
  posix_spawnattr_destroy(&attr);
  // A program that cannot be started (or a folder that cannot be entered)
  // ends as a shell's child would: with status 127 and nothing written.
  const bool unstarted = spawned != 0;
  close(in[0]);
  for (int fd : {out[1], err[1]})
    if (fd >= 0) close(fd);
  if (unstarted) {
    for (int fd : {out[0], err[0]})
      if (fd >= 0) close(fd);
    r.status = 127;
    return r;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  pollfd p[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* to[2] = {&r.out, &r.err};
  int open_ends = (out[0] >= 0) + (err[0] >= 0);
  while (open_ends > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) {
      r.timed_out = true;
      break;
    }
    if (poll(p, 2, static_cast<int>(left)) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (p[i].fd < 0 || p[i].revents == 0) continue;
      if (!drain(p[i].fd, *to[i])) {
        close(p[i].fd);
        p[i].fd = -1;
        --open_ends;
      }
    }
  }
  if (r.timed_out) kill(pid, SIGKILL);
  for (const pollfd& q : p)
    if (q.fd >= 0) close(q.fd);
  int st = 0;
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  r.status = !r.timed_out && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

}  // namespace

Ran run_program(const std::vector<std::string>& argv, const std::string& dir,
                const std::string& input, int timeout_ms) {
  return run_with(argv, dir, input, timeout_ms, Sink::read, Sink::read);
}

Ran run_sinks(const std::vector<std::string>& argv, const std::string& dir, Sink out, Sink err,
              const std::string& input) {
  return run_with(argv, dir, input, 10000, out, err);
}

Ran run_shell(const std::string& cmd) {
  Ran r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

}  // namespace eqtest
