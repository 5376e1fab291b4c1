// Test helper: shows the test picture in the terminal it runs in, the way the
// terminal presentations do (alternate screen, cursor hidden, picture at the
// top left), then waits until its standard input ends or 60 s pass.
//   screens_show sixel|kitty W H     the picture scaled to W x H pixels
//   screens_show blocks COLS ROWS    block symbols over COLS x ROWS cells
//   screens_show kitty W H twice     first a larger frame all in light blue,
//                                    then the picture, under the same image id
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/term/blocks.h"
#include "platform/term/kitty.h"
#include "platform/term/sixel.h"
#include "support/screens.h"

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fputs("usage: screens_show sixel|kitty|blocks W H [twice]\n", stderr);
    return 2;
  }
  const std::string mode = argv[1];
  const int a = std::atoi(argv[2]), b = std::atoi(argv[3]);
  if (a <= 0 || b <= 0) return 2;
  const eq::Screen s = eq::test::known_picture();
  std::string out = "\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J";  // alternate screen, no cursor, blank
  if (mode == "sixel")
    out += eq::encode_sixel(s, a, b);
  else if (mode == "kitty" && argc == 5) {
    eq::Screen first;
    first.px.fill(9);
    out += eq::encode_kitty(first, a + 60, b + 40) + "\x1b[H" + eq::encode_kitty(s, a, b);
  } else if (mode == "kitty")
    out += eq::encode_kitty(s, a, b);
  else if (mode == "blocks")
    out += eq::encode_blocks(s, a, b);
  else
    return 2;
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  pollfd p{0, POLLIN, 0};
  for (int i = 0; i < 600; ++i) {
    if (poll(&p, 1, 100) > 0) {
      char ch;
      if (read(0, &ch, 1) <= 0) break;
    }
  }
  std::fputs("\x1b[?25h\x1b[?1049l", stdout);
  return 0;
}
