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

// Runs the command line cmd with /bin/sh, for commands that need the shell's
// pipes and redirections; only its standard output is collected (standard
// input and error are this process's), and it is waited for without a limit.
Ran run_shell(const std::string& cmd);

}  // namespace eqtest
