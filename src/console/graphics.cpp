// Graphics mode on the Ctx's screen, presented by the back end.
#include "console/graphics.h"

namespace eq {

bool initgraph(Ctx& ctx) {
  if (!ctx.plat.open_graphics()) return false;
  ctx.screen.on = true;
  clear_screen(ctx.screen);
  return true;
}

void closegraph(Ctx& ctx) {
  if (!ctx.screen.on) return;
  ctx.screen.on = false;
  ctx.plat.close_graphics();
}

void cleardevice(Ctx& ctx) {
  clear_screen(ctx.screen);
}

std::int16_t detect(Ctx& ctx) {
  if (!initgraph(ctx)) {
    print(ctx, "\nGraphics Adapter Not Found...\n\tPress any Key to EXIT...");
    getch(ctx);
    return 0;
  }
  return 1;
}

}  // namespace eq
