// eqtool: the command-line companion of eqplot, for scripts.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: eqtool COMMAND [ARGS] (see eqtool --help)\n", stderr);
    return 2;
  }
  if (std::strcmp(argv[1], "--help") == 0) {
    std::puts("usage: eqtool COMMAND [ARGS]");
    return 0;
  }
  std::fprintf(stderr, "eqtool: unknown command '%s'\n", argv[1]);
  return 2;
}
