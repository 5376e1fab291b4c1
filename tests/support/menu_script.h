// The menu program run over the script back end in a temporary folder, and
// the exact console texts its screens print, for whole-dialog comparisons.
#pragma once

#include <string>

#include "console/console.h"
#include "platform/script/script.h"
#include "support/store_files.h"

namespace eqtest {

// The main menu as one pass of the loop prints it, after its clear.
extern const std::string menu_text;
// Choice 1's colour heading, list and question.
extern const std::string colour_dialog;
// Choice 1's blur prompt.
extern const std::string blur_prompt;
// The key legend of choice 3.
extern const std::string remove_legend;

// One menu pass: the clear, the menu, and the echo of the choice key.
std::string pass(const std::string& echo);

struct MenuRun {
  TempDir dir;
  std::string path = dir.file("eqns.dat");
  eq::ScriptPlatform plat;
  eq::Ctx c{plat};
  std::string note;  // what the run had to say on standard error
  int run();
};

}  // namespace eqtest
