// eqplot: the interactive plotter. Takes no arguments but -h/--help and
// --version; the menu program runs over the user's terminal, with the store
// "eqns.dat" in the current folder.
#include <cstdio>
#include <cstring>

#include "graphics/pool.h"
#include "graphics/raster.h"
#include "menu/menu.h"
#include "os/threads.h"
#include "platform/term/term.h"

namespace {

constexpr const char* help =
    "usage: eqplot [-h | --help | --version]\n"
    "Plots equations in x and y over whole-number points, such as ((x*x)+(y*y))=(2500),\n"
    "each in its own colour, chosen and stored through a menu.\n"
    "\n"
    "The equations are kept in \"eqns.dat\" in the current folder (made when missing).\n"
    "\n"
    "Keys of the figure view (menu choice 4; Enter draws the first picture):\n"
    "  arrows (or 4 6 8 2)        pan left, right, up, down\n"
    "  Home PgUp End PgDn         pan diagonally (or 7 9 1 3)\n"
    "  + -                        zoom in, out\n"
    "  ESC                        back to the menu\n"
    "\n"
    "The picture is shown where it can be: as kitty or sixel graphics in a terminal\n"
    "that shows them, else in a window when a desktop is there, else in block symbols\n"
    "in the terminal.\n"
    "\n"
    "eqtool edits the store and draws it from scripts (eqtool --help).\n"
    "See the manual pages eqplot(1) and eqtool(1).\n";

// The rasteriser's workers, one per hardware thread, for the whole run. They
// start with the terminal's signals blocked, so that the handlers that
// restore the terminal run on this thread only.
eq::Pool make_pool() {
  const eq::SignalsBlocked blocked;
  return eq::Pool();  // made in place: the workers start while the guard lives
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
      std::fputs(help, stdout);
      return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      std::puts("eqplot " EQPLOT_VERSION);
      return 0;
    }
    std::fputs("usage: eqplot [-h | --help | --version] (see eqplot --help)\n", stderr);
    return 2;
  }
  auto plat = eq::open_term();
  eq::Pool pool = make_pool();
  eq::Ctx ctx(*plat);
  ctx.pool = &pool;
  eq::RasterCache raster;  // the window mapping and the compiled figures, kept across redraws
  ctx.raster = &raster;
  return eq::run_menu(ctx);
}
