// Graphics mode on the Ctx's screen, presented by the back end.
#include "console/graphics.h"

namespace eq {

bool initgraph(Ctx& c) {
  if (!c.plat.open_graphics()) return false;
  c.screen.on = true;
  clear_screen(c.screen);
  return true;
}

void closegraph(Ctx& c) {
  if (!c.screen.on) return;
  c.screen.on = false;
  c.plat.close_graphics();
}

void cleardevice(Ctx& c) {
  clear_screen(c.screen);
}

std::int16_t detect(Ctx& c) {
  if (!initgraph(c)) {
    print(c, "\nGraphics Adapter Not Found...\n\tPress any Key to EXIT...");
    getch(c);
    return 0;
  }
  return 1;
}

}  // namespace eq
