// Faults and bad windows as the user meets them; see report.h.
#include "menu/report.h"

#include <cassert>

#include "console/graphics.h"

namespace eq {

namespace {

void report_unfit(Ctx& ctx, Unfit u) {
  if (u == Unfit::distorted)
    print(ctx, "\tIMAGE Distorted ==> Reset Top Camera's initial position from main MENU");
  else
    print(ctx, "\nIncorrect Screen TOP LEFT & BOTTOM RIGHT Coordinate's Data...");
  beeper(ctx);
}

}  // namespace

void beeper(Ctx& ctx) {
  delay(ctx, 500);
  sound(ctx, 2000);
  delay(ctx, 500);
  nosound(ctx);
}

void report_fault(Ctx& ctx, Fault f) {
  // With assertions compiled out, Fault::none would fall to the else branch and end the program as
  // a syntax error, so callers test for it first.
  assert(f != Fault::none && "only a syntax error ends the program");
  if (f == Fault::too_many_brackets) {
    print(ctx, "\nSorry It is very Complex (Too Many Brackets...);)");
    getch(ctx);
  } else {
    print(ctx, "\nSYNTAX ERROR : No Brackets Found...\nPress any key to END");
    getch(ctx);
    // Leaving graphics comes after the key wait, so the message stays on the picture until a key
    // is pressed.
    closegraph(ctx);
  }
  end_program(0);
}

void report(Ctx& ctx, const Drawn& d) {
  // Three stopped figures give three messages and three beeps, about three seconds in all.
  if (d.unfit != Unfit::none)
    for (std::size_t i = 0; i < d.unfit_figures; ++i) report_unfit(ctx, d.unfit);
  // Goes last because report_fault does not return.
  if (d.fault != Fault::none) report_fault(ctx, d.fault);
}

void plot_figure(Ctx& ctx, std::int32_t startx, std::int32_t starty, std::int32_t endx,
                 std::int32_t endy, const char* eqn, float blurerror, std::int16_t color) {
  const Drawn d = main1(canvas(ctx), startx, starty, endx, endy, eqn, blurerror, color);
  // Noted before report, which may end the program and never come back here.
  if (d.figures == 1) note_painted(ctx.screen, color);
  report(ctx, d);
}

void plot_figures(Ctx& ctx, std::int32_t startx, std::int32_t starty, std::int32_t endx,
                  std::int32_t endy, std::span<const Figure> figs, bool clear,
                  const Progress* progress) {
  Canvas on = canvas(ctx);
  // Set on a local Canvas, so the pointer is not carried into later drawings.
  on.progress = progress;
  const Drawn d = draw_figures(on, startx, starty, endx, endy, figs, clear);
  // d.figures is taken as a count from the front of figs: with 2, the colours of figs[0] and
  // figs[1] are noted.
  for (std::size_t i = 0; i < d.figures; ++i) note_painted(ctx.screen, figs[i].color);
  report(ctx, d);
}

}  // namespace eq
