// A small program over the terminal back end, run in a pseudo-terminal by the
// terminal tests: prints "ready", then each key code it reads, and at the key
// 'q' ends in the way its argument names, so that each way out can be checked
// for leaving the terminal as it found it.
#include <csignal>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>

#include "platform/term/term.h"

namespace {

// Ends the program the way `how` says; returns only for "return".
void leave(const std::string& how) {
  if (how == "exit") std::exit(0);
  if (how == "quick_exit") std::quick_exit(0);
  if (how == "throw") throw std::runtime_error("unwinds through main");
  if (how == "terminate") std::terminate();
  if (how == "segv") std::raise(SIGSEGV);
  if (how == "fpe") std::raise(SIGFPE);
  if (how == "abort") std::abort();
}

int probe(const std::string& how) {
  auto term = eq::open_term();
  term->write_text("ready\n");
  for (;;) {
    const int k = term->read_key();
    term->write_text("key " + std::to_string(k) + "\n");
    if (k == 'q') {
      leave(how);
      return 0;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string how = argc > 1 ? argv[1] : "return";
  try {
    return probe(how);
  } catch (const std::runtime_error&) {
    return 3;
  } catch (const eq::EndOfInput&) {
    return 4;
  }
}
