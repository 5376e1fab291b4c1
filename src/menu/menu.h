// The menu program: start-up, the main menu and its dialogs, the equation
// store and the figure view, over the console services of one Ctx.
#pragma once

#include <string>

#include "console/console.h"

namespace eq {

// Runs the whole program over the store "eqns.dat" in the current directory
// and returns its exit status.
int run_menu(Ctx& ctx);
// The same over the store at path (its work file is made beside it).
int run_menu(Ctx& ctx, const std::string& path);
// The same, with what the program has to say on standard error once the
// terminal is restored in note (empty for nothing): when the store cannot be
// opened, its name and the reason, "eqns.dat: Permission denied".
int run_menu(Ctx& ctx, const std::string& path, std::string& note);

// The closing step of a dialog: prints s literally and waits for one key.
void notify(Ctx& ctx, const char* s);

}  // namespace eq
