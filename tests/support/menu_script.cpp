// Expected console texts of the main menu and its dialogs.
#include "support/menu_script.h"

#include "menu/menu.h"

namespace eqtest {

// Holds the expected screens as fixed strings, whose tabs, spaces and line breaks count in a
// whole-text comparison. pass builds the text of one round of the menu from them, and run plays
// the real menu on the members of MenuRun.
const std::string menu_text =
    "\t\t\t\t\tM E N U"
    "\n1).\tAdd      an Eqn"
    "\n2).\tDisplay all Eqns"
    "\n3).\tRemove \tan Eqn"
    "\n4).\tShow Fig of Eqns"
    "\n5).\tChange Screen's (Top Left,Bottom Right) Coordinates,"
    "\n6).\tRemove all  Eqns"
    "\n7).\tReset Top Camera's initial position"
    "\n\n\tESC QUIT prg of Eqns"
    "\n\n\t\tEnter Your Choice : ";

const std::string colour_dialog =
    "\nForeground Colour Options ( 0 - 15 )\n"
    "0).\tBlack\t\t\t8).\tDkGray\n"
    "1).\tBlue\t\t\t9).\tLtBlue\n"
    "2).\tGreen\t\t\t10).\tLtGreen\n"
    "3).\tCyan\t\t\t11).\tLtCyan\n"
    "4).\tRed\t\t\t12).\tLtRed\n"
    "5).\tMagenta\t\t\t13).\tLtMagenta\n"
    "6).\tBrown\t\t\t14).\tYellow\n"
    "7).\tLtGray\t\t\t15).\tWhite\n"
    "This fig should appear in which colour ( Enter Code ) ? ";

// The literal is split after \xb2 because a hex escape takes in every hex digit that follows, and
// the B of Blurness is one.
const std::string blur_prompt =
    "\n\xb0\xb1\xb2"
    "Blurness\xb2\xb1\xb0( Max LHS & RHS Difference in this EQN ) : ";

const std::string remove_legend =
    "\n\n\n\nSee Next Eqn                DELETE this Eqn               Go Back to MAIN"
    "\nPress any key                   DEL key                       ESC Key";

// The form feed stands for the clear.
std::string pass(const std::string& echo) {
  return "\f" + menu_text + echo;
}

int MenuRun::run() {
  return eq::run_menu(c, path, note);
}

}  // namespace eqtest
