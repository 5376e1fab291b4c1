// The main menu and its dialogs: add, display, remove one and remove all
// equations, with the camera choices handed to the figure view. All lasting
// state lives in one Menu owned by run_menu.
#include "menu/menu.h"

#include <cstring>
#include <string_view>

#include "console/graphics.h"
#include "eqn/typed.h"
#include "menu/colors.h"
#include "menu/store.h"
#include "menu/view.h"
#include "os/escape.h"
#include "platform/keycodes.h"

namespace eq {

namespace {

struct Menu {
  Store st;
  eqns ss{};  // the working record: every typed equation and every read lands here
  char colors[16][10]{};
  char ch = 0;
  char anofig = 1;  // the loop runs while this is not 0
  char count = 0;
  Camera cam;
  std::string note;  // a line for standard error, once the terminal is restored
};

void print_menu(Ctx& ctx) {
  print(ctx, "\t\t\t\t\tM E N U");
  print(ctx, "\n1).\tAdd      an Eqn");
  print(ctx, "\n2).\tDisplay all Eqns");
  print(ctx, "\n3).\tRemove \tan Eqn");
  print(ctx, "\n4).\tShow Fig of Eqns");
  print(ctx, "\n5).\tChange Screen's (Top Left,Bottom Right) Coordinates,");
  print(ctx, "\n6).\tRemove all  Eqns");
  print(ctx, "\n7).\tReset Top Camera's initial position");
  print(ctx, "\n\n\tESC QUIT prg of Eqns");
  print(ctx, "\n\n\t\tEnter Your Choice : ");
}

// The record in ss as "<lead>%s\tBlur Difference : %f\tColor : %s". A text
// without its NUL stops at the field's end, and its bytes show as glyphs: a
// store may come from anywhere. A colour without a name shows its number.
void print_record(Ctx& ctx, const Menu& m, const char* lead) {
  print(ctx, lead);
  print_glyphs(ctx, std::string_view(m.ss.eqn, strnlen(m.ss.eqn, eqn_size)));
  printfmt(ctx, "\tBlur Difference : %f\tColor : ", static_cast<double>(m.ss.blur));
  if (m.ss.color >= 0 && m.ss.color <= 15) {
    print(ctx, m.colors[m.ss.color]);
  } else {
    printfmt(ctx, "%d", m.ss.color);
  }
}

// The line about a trailing piece that Append or Remove one met, if any.
void say_piece(Ctx& ctx, const Store& st) {
  if (st.piece.bytes > 0) printfmt(ctx, "\n%s", piece_line(st.piece).c_str());
}

bool blank_only(std::string_view s) {
  return s.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos;
}

// Reads the equation of choice 1: a word that fits the record and that the
// figure view can draw, as typed or read as arithmetic. A word that neither
// draws nor reads is tried with the rest of its line, since arithmetic may
// be typed with blanks. A refused word takes the rest of its line with it,
// since that was meant for the later prompts (or is the rest of an equation
// typed with blanks).
void read_eqn(Ctx& ctx, std::string& w) {
  print(ctx, "\nEnter Eqn : ");
  for (;;) {
    scan_word(ctx, w);
    const std::string_view rest = unread_input(ctx);
    const bool blanks = !blank_only(rest);
    Typed t;
    if (w.size() < eqn_size) t = read_typed(w, Superscripts::cp437, as_typed, blanks);
    if (t.how == How::refused && blanks) {
      const std::string line = w + std::string(rest);
      if (Typed all = read_typed(line, Superscripts::cp437, as_typed); all.how == How::read_as) {
        discard_input(ctx);  // all of the line was the equation
        t = std::move(all);
      }
    }
    if (t.how != How::refused) {
      w = t.text;
      if (t.how == How::read_as) {
        print(ctx, "\n");
        print(ctx, read_as_line(t, as_typed));
        if (!t.hint.empty()) {
          print(ctx, "\n");
          print(ctx, t.hint);
        }
      }
      return;
    }
    discard_input(ctx);
    if (w.size() >= eqn_size) {
      printfmt(ctx, "\nThis Eqn has %zu characters: at most 200 fit", w.size());
    } else {
      print(ctx, "\n");
      print(ctx, t.refusal);
      if (!t.hint.empty()) {
        print(ctx, "\n");
        print(ctx, t.hint);
      }
    }
    print(ctx, "\nEnter Eqn : ");
  }
}

// Choice 1.
void add_eqn(Ctx& ctx, Menu& m) {
  std::string w;
  read_eqn(ctx, w);
  std::memcpy(m.ss.eqn, w.c_str(), w.size() + 1);  // the bytes after the NUL stay

  const char* blur_prompt =
      "\n\xb0\xb1\xb2"
      "Blurness\xb2\xb1\xb0( Max LHS & RHS Difference in this EQN ) : ";
  print(ctx, blur_prompt);
  while (!scan_float(ctx, m.ss.blur)) {
    discard_input(ctx);
    print(ctx, blur_prompt);
  }

  m.ss.color = 16;
  while (m.ss.color < 0 || m.ss.color > 15) {
    print(ctx, "\nForeground Colour Options ( 0 - 15 )\n");
    for (m.count = 0; m.count < 8; ++m.count) {
      int i = m.count;
      printfmt(ctx, "%d).\t%s\t\t\t%d).\t%s\n", i, m.colors[i], i + 8, m.colors[i + 8]);
    }
    print(ctx, "This fig should appear in which colour ( Enter Code ) ? ");
    std::int32_t v = 0;
    if (!scan_int(ctx, v)) {
      discard_input(ctx);  // a word that is not a number is dropped with its line
      continue;
    }
    m.ss.color = v >= 0 && v <= 15 ? static_cast<std::int16_t>(v) : std::int16_t{16};
  }

  bool added = append_record(m.st, m.ss);
  say_piece(ctx, m.st);
  if (added) {
    if (m.st.piece.bytes > 0) print(ctx, "\n");  // the closing message starts its own line
    notify(ctx, "Added Fig\nPress any Key to Continue...");
  } else {
    notify(ctx,
           "\nThe Eqn could not be written to the Data File: not added\n"
           "Press any Key to Continue...");
  }
}

// Choice 2.
void display_all(Ctx& ctx, Menu& m) {
  rewind_store(m.st);
  print(ctx, "\nHere are all the Eqns that are in Queue to be displayed ...");
  while (read_record(m.st, m.ss)) {
    print_record(ctx, m, "\nEqn : ");
    notify(ctx, "\nPress any Key to see next ...");
  }
  notify(ctx, "\nDisplayed all\nPress any Key to Continue...");
}

// Choice 3.
void remove_eqns(Ctx& ctx, Menu& m) {
  rewind_store(m.st);
  print(ctx, "\nViewing all EQNs one by one & DELETE as wished ...");
  while (read_record(m.st, m.ss)) {
    print_record(ctx, m, "\n\nEqn : ");
    print(ctx, "\n\n\n\nSee Next Eqn                DELETE this Eqn               Go Back to MAIN");
    print(ctx, "\nPress any key                   DEL key                       ESC Key");
    int k = getche(ctx);
    bool extended = k == key::extended;
    if (extended) k = getch(ctx);
    m.ch = static_cast<char>(k);
    if (!extended && k == key::esc) break;
    if (!extended || k != key::del) continue;
    print(ctx, "\n\t\tDeleting ...");
    switch (remove_one(m.st, m.ss)) {
      case RemoveResult::ok:
        print(ctx, "\t\tDeleted\t [ OK ]");
        say_piece(ctx, m.st);
        break;
      case RemoveResult::no_temp:
        printfmt(ctx, "\t\tNot deleted: %s cannot be created", m.st.temp_path.c_str());
        break;
      case RemoveResult::no_piece:
        printfmt(ctx, "\t\tNot deleted: %s", piece_line(m.st.piece).c_str());
        break;
      case RemoveResult::write_failed:
        print(ctx, "\t\tNot deleted: the Data File could not be rewritten");
        break;
      case RemoveResult::no_undo:
        printfmt(ctx, "\t\tNot deleted: %s cannot be made", undo_file(m.st).c_str());
        break;
    }
  }
  notify(ctx, "\nListed All EQNs");
}

// Choice 6. A trailing piece or an undo file that cannot be kept leaves
// every record where it is, as Add and Remove one do.
void clear_all(Ctx& ctx, Menu& m) {
  const ClearResult r = remove_all(m.st);
  if (r == ClearResult::no_piece || r == ClearResult::no_undo) {
    if (r == ClearResult::no_piece) {
      printfmt(ctx, "\nNot deleted: %s", piece_line(m.st.piece).c_str());
    } else {
      printfmt(ctx, "\nNot deleted: %s cannot be made", undo_file(m.st).c_str());
    }
    notify(ctx, "\nPress any Key to Continue...");
    return;
  }
  say_piece(ctx, m.st);
  if (r != ClearResult::ok) print(ctx, "\nERROR Occured...");  // still open: go on
  notify(ctx, "\nDeleted all EQNS...");
}

// Why Open refused the store, for standard error: its name, escaped, and the
// system's reason, or what the name is when no call failed.
std::string open_note(const Store& st) {
  std::string why = st.why.empty() ? "cannot be opened" : st.why;
  if (!st.link_to.empty())
    why = "a symbolic link to " + escape_text(st.link_to) + ", which does not exist";
  return escape_text(st.path) + ": " + why;
}

void start_up(Ctx& ctx, Menu& m, const std::string& path) {
  m.cam = Camera{};
  m.anofig = 1;
  std::memcpy(m.colors, color_names, sizeof m.colors);
  switch (open_store(m.st, path)) {
    case OpenResult::ok:
      return;
    case OpenResult::failed:  // a link to nothing too: no file is made through it
      m.note = open_note(m.st);
      print(ctx, "\nData File creation Error");
      end_program(0);
    case OpenResult::in_use:
      if (path == "eqns.dat" || path.ends_with("/eqns.dat")) {
        print(ctx, "\nData File eqns.dat is in use by another eqplot or eqtool in this folder\n");
      } else {  // a store of another name, given with --file
        printfmt(ctx, "\nData File %s is in use by another eqplot or eqtool\n",
                 escape_text(path).c_str());
      }
      end_program(1);
    case OpenResult::not_regular:
      m.note = open_note(m.st);
      printfmt(ctx, "\nData File %s is not a regular file (%s): not opened\n", m.st.path.c_str(),
               m.st.kind.c_str());
      end_program(1);
  }
}

void menu_loop(Ctx& ctx, Menu& m) {
  while (m.anofig != 0) {
    clrscr(ctx);
    print_menu(ctx);
    discard_input(ctx);
    m.ch = static_cast<char>(getche(ctx));
    if (m.ch == key::extended) m.ch = static_cast<char>(getch(ctx));
    switch (m.ch) {
      case key::esc:
        close_store(m.st);
        m.anofig = 0;
        break;
      case '1':
        add_eqn(ctx, m);
        break;
      case '2':
        display_all(ctx, m);
        break;
      case '3':
        remove_eqns(ctx, m);
        break;
      case '4':
        figure_view(ctx, m.cam, m.st, m.ss, m.ch);
        break;
      case '5':
        camera_dialog(ctx, m.cam, m.ch);
        break;
      case '6':
        clear_all(ctx, m);
        break;
      case '7':
        camera_reset(ctx, m.cam);
        break;
      default:
        break;  // not a choice: the menu comes back
    }
  }
}

}  // namespace

void notify(Ctx& ctx, const char* s) {
  print(ctx, s);
  getch(ctx);
}

int run_menu(Ctx& ctx) {
  return run_menu(ctx, "eqns.dat");
}

int run_menu(Ctx& ctx, const std::string& path) {
  std::string note;
  return run_menu(ctx, path, note);
}

int run_menu(Ctx& ctx, const std::string& path, std::string& note) {
  Menu m;
  int status = 0;
  try {
    start_up(ctx, m, path);
    menu_loop(ctx, m);
  } catch (const ProgramEnd& e) {
    closegraph(ctx);
    status = e.status;
  } catch (const EndOfInput&) {
    closegraph(ctx);  // input ended: end as ESC does
    close_store(m.st);
  }
  note = m.note;
  return status;
}

}  // namespace eq
