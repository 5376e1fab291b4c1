// The checked standard streams over POSIX and stdio; see streams.h.
#include "os/streams.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace eq {

void guard_std_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number is fd itself, since the ones below it are open.
    const int got = open("/dev/null", O_RDONLY);
    if (got >= 0 && got != fd) close(got);  // cannot happen; never keep a stray descriptor
  }
}

void ignore_sigpipe() {
  signal(SIGPIPE, SIG_IGN);
}

namespace {

void tell(const char* program, int err) {
  if (err == 0) {
    std::fprintf(stderr, "%s: cannot write to standard output\n", program);
  } else {
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program, std::strerror(err));
  }
}

}  // namespace

int stdout_failed(const char* program, int err) {
  tell(program, err);
  std::clearerr(stdout);
  return 1;
}

int close_std_streams(const char* program, int status) {
  // A write that failed earlier without being told left its mark but no
  // reason; a failure of the last flush, here, still has errno.
  const bool failed = std::ferror(stdout) != 0;
  errno = 0;
  const bool closed = std::fclose(stdout) == 0;
  if (!closed || failed) {
    tell(program, closed ? 0 : errno);
    if (status == 0) status = 1;
  }
  // Standard error is unbuffered: each message was written, or failed, at once.
  if (std::ferror(stderr) && status == 0) status = 1;
  return status;
}

}  // namespace eq
