// eqplot: the interactive plotter. Takes no arguments; the menu program runs
// over the user's terminal, with the store "eqns.dat" in the current folder.
#include <cstdio>
#include <cstring>

#include "graphics/pool.h"
#include "graphics/raster.h"
#include "menu/menu.h"
#include "os/threads.h"
#include "platform/term/term.h"

namespace {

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
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
      std::puts("usage: eqplot (no arguments): plots the equations kept in ./eqns.dat");
      return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      std::puts("eqplot " EQPLOT_VERSION);
      return 0;
    }
    std::fputs("usage: eqplot (no arguments; see eqplot --help)\n", stderr);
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
