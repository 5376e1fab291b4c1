// eqtool explain: how an equation text is read, for a person puzzled by
// what it draws. The reading itself is the evaluator's; this only prints it.
#include <cerrno>
#include <cstdio>
#include <string>

#include "eqn/explain.h"
#include "os/streams.h"
#include "tool/escape.h"
#include "tool/tool.h"

namespace eq {

int tool_explain(const Args& args) {
  constexpr const char* line = "usage: eqtool explain EQN\n";
  if (args.size() != 1) {
    return usage_error(
        args.empty() ? "explain needs EQN" : "unexpected argument '" + escape_text(args[1]) + "'",
        line);
  }
  std::string text;
  std::size_t bad = 0;
  if (!unescape_text(args[0], text, bad)) {
    std::fprintf(stderr,
                 "eqtool: the backslash at character %zu of the equation starts none of the "
                 "escapes \\\\, \\t, \\n, \\xHH\n",
                 bad + 1);
    return 2;
  }
  const Explained e = explain_equation(text, escape_text);
  if (std::fputs(e.text.c_str(), stdout) < 0) return stdout_failed("eqtool", errno);
  return e.drawable ? 0 : 1;
}

}  // namespace eq
