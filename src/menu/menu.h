// The menu program: start-up, the main menu and its dialogs, the equation
// store and the figure view, over the console services of one Ctx.
#pragma once

#include "platform/console.h"

namespace eq {

// Runs the whole program over the store "eqns.dat" in the current directory
// and returns its exit status.
int run_menu(Ctx& c);

}  // namespace eq
