// eqtool render (placeholder).
#include <cstdio>

#include "tool/tool.h"

namespace eq {
int tool_render(const Args&) {
  std::fputs("eqtool: render is not built yet\n", stderr);
  return 1;
}
}  // namespace eq
