// The graphics operations the program calls, on the Ctx's screen: start and
// leave graphics mode, the screen's size, one pixel, clear.
#pragma once

#include <cstdint>

#include "console/console.h"

namespace eq {

// Enters graphics mode: true when the screen is ready, cleared to colour 0,
// with the text cursor top left; false leaves the console in text mode.
bool initgraph(Ctx& ctx);
// Leaves graphics mode; console text shows in text mode again.
void closegraph(Ctx& ctx);
void cleardevice(Ctx& ctx);
inline int getmaxx(const Ctx&) {
  return Screen::width - 1;
}
inline int getmaxy(const Ctx&) {
  return Screen::height - 1;
}
inline void putpixel(Ctx& ctx, int x, int y, int color) {
  put_pixel(ctx.screen, x, y, color);
}

// Switches to graphics for the figure view: 1 when the screen is ready; 0 when
// graphics failed to start, after telling the user and waiting for a key.
std::int16_t detect(Ctx& ctx);

}  // namespace eq
