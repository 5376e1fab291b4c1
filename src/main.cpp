// eqplot: the interactive plotter. Takes no arguments but -h/--help,
// --version, the presentation to use (--screen, or EQPLOT_SCREEN) and the
// store (--file, else "eqns.dat" in the current folder); the menu program
// runs over the user's terminal.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "graphics/pool.h"
#include "graphics/raster.h"
#include "menu/menu.h"
#include "os/escape.h"
#include "os/files.h"
#include "os/streams.h"
#include "os/threads.h"
#include "platform/term/term.h"

namespace {

constexpr const char* help =
    "usage: eqplot [--screen kitty|sixel|window|blocks] [--file F]\n"
    "       eqplot -h | --help | --version\n"
    "Plots equations in x and y over whole-number points, such as ((x*x)+(y*y))=(2500),\n"
    "each in its own colour, chosen and stored through a menu.\n"
    "\n"
    "The equations are kept in \"eqns.dat\" in the current folder (made when missing),\n"
    "or in F with --file F (or --file=F), as eqtool --file F keeps them.\n"
    "\n"
    "Keys of the figure view (menu choice 4; Enter draws the first picture):\n"
    "  arrows (or 4 6 8 2)        pan left, right, up, down\n"
    "  Home PgUp End PgDn         pan diagonally (or 7 9 1 3)\n"
    "  + -                        zoom in, out\n"
    "  ESC                        back to the menu\n"
    "\n"
    "The picture is shown where it can be: as kitty or sixel graphics in a terminal\n"
    "that shows them, else in a window when a desktop is there, else in block symbols\n"
    "in the terminal. To pick one: --screen NAME, or EQPLOT_SCREEN=NAME in the\n"
    "environment, with NAME one of kitty, sixel, window, blocks.\n"
    "\n"
    "eqtool edits the store and draws it from scripts (eqtool --help).\n"
    "See the manual pages eqplot(1) and eqtool(1).\n";

// The rasteriser's threads, the caller included, for the whole run. The
// workers start with the terminal's signals blocked, so that the handlers
// that restore the terminal run on this thread only.
eq::Pool make_pool(unsigned threads) {
  const eq::SignalsBlocked blocked;
  return eq::Pool(threads);  // made in place: the workers start while the guard lives
}

constexpr const char* usage =
    "usage: eqplot [--screen kitty|sixel|window|blocks] [--file F] | -h | --help | --version\n";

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

// The store named by --file (or --file=), left as it is when none is given,
// and the presentation asked for by --screen (or --screen=), else by
// EQPLOT_SCREEN (empty counts as unset), else the best there is. A bad name
// is told on standard error, escaped as eqtool lists stored text so that none
// of its bytes acts on the terminal, and gives the exit status: 2 for the
// option's (a usage error), 1 for the variable's; 0 when all is well.
int read_args(int argc, char** argv, eq::ScreenChoice& choice, const char*& asked,
              std::string& file) {
  constexpr const char* names = "kitty, sixel, window or blocks";
  const char* name = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--file" || a.starts_with("--file=")) {
      if (a == "--file" && i + 1 == argc) {
        std::fprintf(stderr, "eqplot: --file needs a file name\n%s", usage);
        return 2;
      }
      file = a == "--file" ? argv[++i] : argv[i] + 7;
      if (file.empty()) {
        std::fprintf(stderr, "eqplot: %s needs a file name\n%s",
                     a == "--file" ? "--file" : "--file=", usage);
        return 2;
      }
    } else if (a == "--screen") {
      if (i + 1 == argc) {
        std::fprintf(stderr, "eqplot: --screen needs a name: %s\n%s", names, usage);
        return 2;
      }
      name = argv[++i];
    } else if (a.starts_with("--screen=")) {
      name = argv[i] + 9;
    } else {
      std::fprintf(stderr, "eqplot: unknown argument \"%s\"\n%s", eq::escape_text(a).c_str(),
                   usage);
      return 2;
    }
  }
  if (name) {
    asked = "--screen";
    if (eq::parse_screen(name, choice)) return 0;
    std::fprintf(stderr, "eqplot: --screen takes %s, not \"%s\"\n", names,
                 eq::escape_text(name).c_str());
    return 2;
  }
  const char* env = std::getenv("EQPLOT_SCREEN");
  if (env == nullptr || *env == '\0') return 0;
  asked = "EQPLOT_SCREEN";
  if (eq::parse_screen(env, choice)) return 0;
  std::fprintf(stderr, "eqplot: EQPLOT_SCREEN is %s, not \"%s\"\n", names,
               eq::escape_text(env).c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Set before the terminal's handlers are, which leave an ignored signal
  // ignored.
  eq::ignore_size_limit_signal();
  const bool asks_help =
      argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
  if (asks_help || (argc == 2 && std::strcmp(argv[1], "--version") == 0)) {
    // Checked as every write of eqtool is: a help that did not arrive fails.
    eq::guard_std_streams();
    eq::ignore_sigpipe();
    const int put = asks_help ? std::fputs(help, stdout) : std::puts("eqplot " EQPLOT_VERSION);
    return eq::close_std_streams("eqplot", put < 0 ? eq::stdout_failed("eqplot", errno) : 0);
  }
  eq::ScreenChoice choice = eq::ScreenChoice::best;
  const char* asked = nullptr;
  std::string file = "eqns.dat";
  if (const int bad = read_args(argc, argv, choice, asked, file); bad != 0) return bad;
  // A thread count that cannot be honoured is refused before the terminal
  // is taken over, where the message can still be read.
  const unsigned threads = eq::pool_threads();
  if (threads == 0) {
    std::fprintf(stderr, "eqplot: %s\n", eq::bad_threads_message);
    return 2;
  }
  std::string why;
  auto plat = eq::open_term(choice, why);
  if (!plat) {  // the terminal is restored by now
    std::fprintf(stderr, "eqplot: %s %s: %s\n", asked, argv_name(choice), why.c_str());
    return 1;
  }
  eq::Pool pool = make_pool(threads);
  eq::Ctx ctx(*plat);
  ctx.pool = &pool;
  eq::RasterCache raster;  // the window mapping and the compiled figures, kept across redraws
  ctx.raster = &raster;
  std::string note;
  const int status = eq::run_menu(ctx, file, note);
  plat.reset();  // the terminal restored first, so that the line stays below the menu's text
  if (!note.empty()) std::fprintf(stderr, "eqplot: %s\n", note.c_str());
  return status;
}
