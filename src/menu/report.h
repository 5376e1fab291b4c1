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
void beeper(Ctx& ctx);

// Prints the message of the fault, waits for a key and ends the program with
// status 0; a text without brackets also leaves graphics first.
[[noreturn]] void report_fault(Ctx& ctx, Fault f);

// Tells the user what went wrong in d, in the order it happened: each figure
// a bad window stopped, then the syntax error that stopped the list.
void report(Ctx& ctx, const Drawn& d);

// The Ctx's screen, pool and cache, for the rasteriser.
inline Canvas canvas(Ctx& ctx) {
  return Canvas{ctx.screen, ctx.pool, ctx.raster};
}

// main1 and draw_figures as the figure view runs them: the picture, the
// colours it painted noted on the screen, then what went wrong told to the
// user. progress, when given, hears how far the walk has come.
void plot_figure(Ctx& ctx, std::int32_t startx, std::int32_t starty, std::int32_t endx,
                 std::int32_t endy, const char* eqn, float blurerror, std::int16_t color);
void plot_figures(Ctx& ctx, std::int32_t startx, std::int32_t starty, std::int32_t endx,
                  std::int32_t endy, std::span<const Figure> figs, bool clear,
                  const Progress* progress = nullptr);

}  // namespace eq
