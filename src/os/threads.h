// Threads: how many the rasteriser's pool gets, and the terminal's signals:
// the handlers that restore the terminal must run on the main thread, which
// owns the terminal, so every thread the program starts blocks the
// asynchronous signals the terminal code takes. A thread inherits its
// creator's mask, which is how the guard below works.
#pragma once

#include <signal.h>

namespace eq {

// The CPUs this process may run on (its affinity mask, as taskset or a
// container sets it), at least 1.
unsigned usable_cpus();

constexpr unsigned max_threads = 1024;
inline constexpr const char* bad_threads_message =
    "EQPLOT_THREADS must be a whole number from 1 to 1024";

// The value of EQPLOT_THREADS: a whole number from 1 to max_threads, in
// decimal digits only; 0 for anything else.
unsigned parse_threads(const char* text);

// How many threads the pool runs, the caller included: EQPLOT_THREADS when it
// is set and not empty, else usable_cpus(); 0 when it is set to something
// parse_threads refuses.
unsigned pool_threads();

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
