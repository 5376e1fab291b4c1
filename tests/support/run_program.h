// Runs a built program (eqtool, eqplot) as a child in a given folder, with
// standard input from a string, or a shell command line, and collects what
// it writes and its exit status: the one way the tests run a program and wait
// for it. A child that runs too long is killed, so a program that hangs fails
// its test instead of blocking it.
#pragma once

#include <string>
#include <vector>

namespace eqtest {

struct Ran {
  int status = -1;  // the exit status; -1 when killed or not started
  bool timed_out = false;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs argv (argv[0] is the program's path) in the folder dir (this process's
// own when empty) and waits at most timeout_ms for it to end. Safe to call
// from several threads at once.
Ran run_program(const std::vector<std::string>& argv, const std::string& dir = "",
                const std::string& input = "", int timeout_ms = 10000);

// Where a child's standard output or error goes.
enum class Sink {
  read,         // a pipe this process reads, into Ran::out or Ran::err
  full,         // /dev/full: every write fails with ENOSPC
  gone_reader,  // a pipe whose reader has gone: every write fails with EPIPE
  closed,       // no descriptor at all
};

// Runs argv as run_program does, with its standard output and error sent to
// the sinks given. The child's SIGPIPE is at its default, as a shell leaves
// it, so a program that does not ignore it is killed by a write to a
// reader that has gone.
Ran run_sinks(const std::vector<std::string>& argv, const std::string& dir, Sink out, Sink err,
              const std::string& input = "");

// Runs the command line cmd with /bin/sh, for commands that need the shell's
// pipes and redirections; only its standard output is collected (standard
// input and error are this process's), and it is waited for without a limit.
Ran run_shell(const std::string& cmd);

}  // namespace eqtest
