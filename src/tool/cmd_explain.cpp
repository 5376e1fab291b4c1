// eqtool explain: how an equation text is read, for a person puzzled by
// what it draws. The reading itself is the evaluator's; this only prints it.
// A text that add would read as arithmetic is shown read so first, and the
// reading explained is the one add would store.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "eqn/typed.h"
#include "os/streams.h"
#include "tool/blur.h"
#include "tool/escape.h"
#include "tool/tool.h"
#include "tool/warn.h"

namespace eq {

int tool_explain(const Args& args) {
  constexpr const char* line = "usage: eqtool explain EQN [BLUR [COLOUR]]\n";
  if (args.empty() || args.size() > 3) {
    return usage_error(
        args.empty() ? "explain needs EQN" : "unexpected argument '" + escape_text(args[3]) + "'",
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
  // The blur and colour only for the warnings add gives of them.
  float blur = 0;
  long long color = 15;
  if (args.size() > 1 && !blur_arg(args[1], blur))
    return usage_error("the blur '" + escape_text(args[1]) + "' is not a number", line);
  if (args.size() > 2) {
    char* e = nullptr;
    errno = 0;
    color = std::strtoll(args[2].c_str(), &e, 10);
    if (args[2].empty() || *e != '\0' || errno != 0 || color < 0 || color > 15)
      return usage_error("the colour '" + escape_text(args[2]) + "' is not a code from 0 to 15",
                         line);
  }
  const Typed t = read_typed(text, Superscripts::utf8, escape_text);
  std::string out;
  if (t.how == How::read_as) out = read_as_line(t, escape_text) + "\n";
  const Explained e = explain_equation(t.how == How::read_as ? t.text : text, escape_text);
  out += e.text;
  const bool drawable = e.drawable && t.how != How::refused;
  if (t.how == How::refused && e.drawable) out += t.refusal + "\n";  // only its reading fails
  if (std::fputs(out.c_str(), stdout) < 0) return stdout_failed("eqtool", errno);
  if (args.size() > 1)
    for (const std::string& w : add_warnings(args[1], blur, color))
      std::fprintf(stderr, "eqtool: %s\n", w.c_str());
  return drawable ? 0 : 1;
}

}  // namespace eq
