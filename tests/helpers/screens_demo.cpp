// Test helper: the program's own terminal back end showing a known picture.
// It opens graphics as the figure view does (the back end picks kitty, sixel,
// a window or block symbols), puts the test picture on the screen, prints one
// line over it, waits for a key, leaves graphics and prints the key's code.
#include <cstdio>

#include "console/console.h"
#include "console/graphics.h"
#include "platform/term/term.h"
#include "support/screens.h"

int main() {
  auto plat = eq::open_term();
  eq::Ctx c{*plat};
  if (!eq::initgraph(c)) {
    eq::print(c, "no graphics\n");
    return 3;
  }
  const eq::Screen pic = eq::test::known_picture();
  c.screen.px = pic.px;
  c.screen.text = pic.text;
  c.screen.cx = pic.cx;
  c.screen.cy = pic.cy;
  c.screen.dirty = true;
  eq::print(c, eq::test::demo_line);
  int key = -1;
  try {
    key = eq::getch(c);
    if (key == 0) key = 1000 + eq::getch(c);  // an extended code, told apart
  } catch (const eq::EndOfInput&) {
  }
  eq::closegraph(c);
  eq::printfmt(c, "key %d\n", key);
  return 0;
}
