// The signal mask of the threads the program starts; see threads.h.
#include "os/threads.h"

#include <pthread.h>

#include <initializer_list>

namespace eq {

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
