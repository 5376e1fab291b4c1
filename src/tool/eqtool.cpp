// eqtool: the command-line companion of eqplot, for scripts.
#include <cstdio>
#include <string>

#include "tool/tool.h"

namespace {

constexpr const char* usage =
    "usage: eqtool COMMAND [ARGS] [--file F]\n"
    "  list                      print the stored equations: N, text, blur, colour\n"
    "  add EQN BLUR COLOUR       store an equation\n"
    "  remove N                  remove the Nth equation\n"
    "  clear                     remove all equations\n"
    "  eval TEXT [X Y]           value of one side (X Y lines from stdin without a point)\n"
    "  test EQN [X Y] BLUR       1 if the equation holds at the point, else 0\n"
    "  render [--camera SX SY EX EY] -o OUT.png   draw the figure view into a PNG\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(usage, stderr);
    return 2;
  }
  std::string cmd = argv[1];
  eq::Args args(argv + 2, argv + argc);
  if (cmd == "--help" || cmd == "-h") {
    std::fputs(usage, stdout);
    return 0;
  }
  if (cmd == "--version") {
    std::puts("eqtool " EQPLOT_VERSION);
    return 0;
  }
  if (cmd == "list" || cmd == "add" || cmd == "remove" || cmd == "clear")
    return eq::tool_store(cmd, args);
  if (cmd == "eval" || cmd == "test") return eq::tool_eval(cmd, args);
  if (cmd == "render") return eq::tool_render(args);
  std::fprintf(stderr, "eqtool: unknown command '%s'\n%s", cmd.c_str(), usage);
  return 2;
}
