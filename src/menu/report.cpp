// Faults and bad windows as the user meets them; see report.h.
#include "menu/report.h"

#include <cassert>

#include "console/graphics.h"

namespace eq {

namespace {

void report_unfit(Ctx& c, Unfit u) {
  if (u == Unfit::distorted)
    print(c, "\tIMAGE Distorted ==> Reset Top Camera's initial position from main MENU");
  else
    print(c, "\nIncorrect Screen TOP LEFT & BOTTOM RIGHT Coordinate's Data...");
  beeper(c);
}

}  // namespace

void beeper(Ctx& c) {
  delay(c, 500);
  sound(c, 2000);
  delay(c, 500);
  nosound(c);
}

void report_fault(Ctx& c, Fault f) {
  assert(f != Fault::none && "only a syntax error ends the program");
  if (f == Fault::too_many_brackets) {
    print(c, "\nSorry It is very Complex (Too Many Brackets...);)");
    getch(c);
  } else {
    print(c, "\nSYNTAX ERROR : No Brackets Found...\nPress any key to END");
    getch(c);
    closegraph(c);
  }
  end_program(0);
}

void report(Ctx& c, const Drawn& d) {
  if (d.unfit != Unfit::none)
    for (std::size_t i = 0; i < d.unfit_figures; ++i) report_unfit(c, d.unfit);
  if (d.fault != Fault::none) report_fault(c, d.fault);
}

void plot_figure(Ctx& c, std::int32_t startx, std::int32_t starty, std::int32_t endx,
                 std::int32_t endy, const char* eqn, float blurerror, std::int16_t color) {
  const Drawn d = main1(canvas(c), startx, starty, endx, endy, eqn, blurerror, color);
  if (d.figures == 1) note_painted(c.screen, color);
  report(c, d);
}

void plot_figures(Ctx& c, std::int32_t startx, std::int32_t starty, std::int32_t endx,
                  std::int32_t endy, std::span<const Figure> figs, bool clear,
                  const Progress* progress) {
  Canvas on = canvas(c);
  on.progress = progress;
  const Drawn d = draw_figures(on, startx, starty, endx, endy, figs, clear);
  for (std::size_t i = 0; i < d.figures; ++i) note_painted(c.screen, figs[i].color);
  report(c, d);
}

}  // namespace eq
