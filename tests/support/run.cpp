// Running a shell command line and collecting its output; see run.h.
#include "support/run.h"

#include <sys/wait.h>

#include <cstdio>

namespace eqtest {

Ran run_shell(const std::string& cmd) {
  Ran r{-1, ""};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

}  // namespace eqtest
