// eqtool's command line split into the command, the global options (which may
// stand before or after the command, as "--file F" or "--file=F", "--wait"
// or "--wait=SECONDS") and the command's own arguments, which keep their order.
#pragma once

#include <string>
#include <vector>

namespace eq {

struct Options {
  std::string cmd;                // "" when none was given
  std::string file = "eqns.dat";  // the store
  bool help = false, version = false;
  double wait = 0;                // seconds a writer waits for the lock; wait_forever: no limit
  std::vector<std::string> rest;  // the command's arguments
  std::string error;              // why the line cannot be read, naming the argument; "" if fine
};

// Reads argv[1..argc). After "--" every argument is the command's (so an
// argument may start with "-").
Options parse_options(int argc, const char* const* argv);

}  // namespace eq
