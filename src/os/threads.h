// Threads and the terminal's signals: the handlers that restore the terminal
// must run on the main thread, which owns the terminal, so every thread the
// program starts blocks the asynchronous signals the terminal code takes.
// A thread inherits its creator's mask, which is how the guard below works.
#pragma once

#include <signal.h>

namespace eq {

// While it lives, the calling thread blocks SIGHUP, SIGINT, SIGQUIT, SIGTERM,
// SIGALRM, SIGUSR1, SIGUSR2, SIGTSTP, SIGCONT and SIGWINCH; threads started
// meanwhile keep them blocked for good. The old mask comes back at the end,
// and a signal that came meanwhile is taken then.
class SignalsBlocked {
 public:
  SignalsBlocked();
  ~SignalsBlocked();
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t old_;
};

// The signals SignalsBlocked blocks.
sigset_t thread_blocked_signals();

}  // namespace eq
