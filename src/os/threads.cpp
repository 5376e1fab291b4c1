// The signal mask of the threads the program starts; see threads.h.
#include "os/threads.h"

#include <pthread.h>
#include <sched.h>

#include <cstdlib>
#include <initializer_list>
#include <thread>

namespace eq {

unsigned usable_cpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
  // More CPUs than a cpu_set_t holds, or no answer: all of the machine's.
  const unsigned all = std::thread::hardware_concurrency();
  return all > 0 ? all : 1;
}

unsigned parse_threads(const char* text) {
  unsigned n = 0;
  if (text == nullptr || *text == '\0') return 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return 0;
    n = n * 10 + static_cast<unsigned>(*p - '0');
    if (n > max_threads) return 0;  // also stops the sum before it could wrap
  }
  return n;
}

unsigned pool_threads() {
  const char* v = std::getenv("EQPLOT_THREADS");
  if (v == nullptr || *v == '\0') return usable_cpus();
  return parse_threads(v);
}

sigset_t thread_blocked_signals() {
  sigset_t set;
  sigemptyset(&set);
  // Signals sent to the process, not raised by a thread's own fault or write
  // (SIGSEGV, SIGPIPE and the like go to the thread that caused them).
  for (int sig :
       {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGTSTP, SIGCONT, SIGWINCH})
    sigaddset(&set, sig);
  return set;
}

SignalsBlocked::SignalsBlocked() {
  const sigset_t set = thread_blocked_signals();
  pthread_sigmask(SIG_BLOCK, &set, &old_);
}

SignalsBlocked::~SignalsBlocked() {
  pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

}  // namespace eq
