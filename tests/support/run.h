// Running a program from a test: a shell command line, its standard output
// (and whatever the command line sends there) and its exit status.
#pragma once

#include <string>

namespace eqtest {

struct Ran {
  int status;       // the exit status, -1 when it did not exit normally or did not start
  std::string out;  // everything it wrote to the pipe
};

// Runs cmd with /bin/sh and collects its standard output.
Ran run_shell(const std::string& cmd);

}  // namespace eqtest
