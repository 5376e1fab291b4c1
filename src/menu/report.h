// The one place where what went wrong while drawing reaches the user: a
// syntax error becomes its message, a key wait and the end of the program; a
// window that cannot be drawn becomes its message and the error beep, once
// for every figure it stopped.
#pragma once

#include <cstdint>
#include <span>

#include "console/console.h"
#include "eqn/eval.h"
#include "graphics/raster.h"

namespace eq {

// The error beep: half a second of silence, then half a second at 2000 Hz.
void beeper(Ctx& c);

// Prints the message of the fault, waits for a key and ends the program with
// status 0; a text without brackets also leaves graphics first.
[[noreturn]] void report_fault(Ctx& c, Fault f);

// Tells the user what went wrong in d, in the order it happened: each figure
// a bad window stopped, then the syntax error that stopped the list.
void report(Ctx& c, const Drawn& d);

// The Ctx's screen, pool and cache, for the rasteriser.
inline Canvas canvas(Ctx& c) {
  return Canvas{c.screen, c.pool, c.raster};
}

// main1 and draw_figures as the figure view runs them: the picture, then
// what went wrong told to the user.
void plot_figure(Ctx& c, std::int32_t startx, std::int32_t starty, std::int32_t endx,
                 std::int32_t endy, const char* eqn, float blurerror, std::int16_t color);
void plot_figures(Ctx& c, std::int32_t startx, std::int32_t starty, std::int32_t endx,
                  std::int32_t endy, std::span<const Figure> figs, bool clear);

}  // namespace eq
