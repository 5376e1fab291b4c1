// eqtool eval/test (placeholder).
#include <cstdio>

#include "tool/tool.h"

namespace eq {
int tool_eval(const std::string& cmd, const Args&) {
  std::fprintf(stderr, "eqtool: %s is not built yet\n", cmd.c_str());
  return 1;
}
}  // namespace eq
