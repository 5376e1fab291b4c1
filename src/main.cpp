// eqplot: the interactive plotter. Takes no arguments but the presentation
// to use (--screen, or EQPLOT_SCREEN); the menu program runs over the user's
// terminal, with the store "eqns.dat" in the current folder.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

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

// The name of a choice, as it is typed.
const char* argv_name(eq::ScreenChoice c) {
  switch (c) {
    case eq::ScreenChoice::kitty:
      return "kitty";
    case eq::ScreenChoice::sixel:
      return "sixel";
    case eq::ScreenChoice::window:
      return "window";
    case eq::ScreenChoice::blocks:
      return "blocks";
    case eq::ScreenChoice::best:
      break;
  }
  return "best";
}

// The presentation asked for by --screen (or --screen=), else by
// EQPLOT_SCREEN (empty counts as unset), else the best there is. A bad name
// is told on standard error and gives the exit status: 2 for the option's
// (a usage error), 1 for the variable's; 0 when all is well.
int screen_choice(int argc, char** argv, eq::ScreenChoice& choice, const char*& asked) {
  constexpr const char* names = "kitty, sixel, window or blocks";
  const char* name = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--screen" && i + 1 < argc) {
      name = argv[++i];
    } else if (a.starts_with("--screen=")) {
      name = argv[i] + 9;
    } else {
      std::fprintf(stderr, "eqplot: unknown argument \"%s\"\n", argv[i]);
      std::fputs("usage: eqplot [--screen kitty|sixel|window|blocks] (see eqplot --help)\n",
                 stderr);
      return 2;
    }
  }
  if (name) {
    asked = "--screen";
    if (eq::parse_screen(name, choice)) return 0;
    std::fprintf(stderr, "eqplot: --screen takes %s, not \"%s\"\n", names, name);
    return 2;
  }
  const char* env = std::getenv("EQPLOT_SCREEN");
  if (env == nullptr || *env == '\0') return 0;
  asked = "EQPLOT_SCREEN";
  if (eq::parse_screen(env, choice)) return 0;
  std::fprintf(stderr, "eqplot: EQPLOT_SCREEN is %s, not \"%s\"\n", names, env);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::puts(
        "usage: eqplot [--screen kitty|sixel|window|blocks]: plots the equations kept in "
        "./eqns.dat");
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("eqplot " EQPLOT_VERSION);
    return 0;
  }
  eq::ScreenChoice choice = eq::ScreenChoice::best;
  const char* asked = nullptr;
  if (const int bad = screen_choice(argc, argv, choice, asked); bad != 0) return bad;
  std::string why;
  auto plat = eq::open_term(choice, why);
  if (!plat) {  // the terminal is restored by now
    std::fprintf(stderr, "eqplot: %s %s: %s\n", asked, argv_name(choice), why.c_str());
    return 1;
  }
  eq::Pool pool = make_pool();
  eq::Ctx ctx(*plat);
  ctx.pool = &pool;
  eq::RasterCache raster;  // the window mapping and the compiled figures, kept across redraws
  ctx.raster = &raster;
  return eq::run_menu(ctx);
}
