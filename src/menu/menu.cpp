// The main menu (placeholder until the dialogs land).
#include "menu/menu.h"

namespace eq {

int run_menu(Ctx& c) {
  try {
    for (;;) {
      clrscr(c);
      print(c, "\t\t\t\t\tM E N U");
      if (getche(c) == 27) return 0;
    }
  } catch (const EndOfInput&) {
    return 0;
  } catch (const ProgramEnd& e) {
    return e.status;
  }
}

}  // namespace eq
