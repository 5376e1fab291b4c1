// eqtool list/add/edit/remove/clear/undo: the equation store from the
// command line, through the same store operations as the menu program. add,
// edit, remove, clear and undo take the writers' lock; list only reads and
// takes none.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "eqn/typed.h"
#include "menu/store.h"
#include "os/streams.h"
#include "tool/add_input.h"
#include "tool/args.h"
#include "tool/blur.h"
#include "tool/escape.h"
#include "tool/json.h"
#include "tool/record.h"
#include "tool/tool.h"

namespace eq {

namespace {

bool whole_int(const std::string& s, long long& v) {
  if (s.empty()) return false;
  errno = 0;
  char* e = nullptr;
  v = std::strtoll(s.c_str(), &e, 10);
  return errno == 0 && *e == '\0';
}

// Opens the store; list reads it without a lock, the others write, waiting
// for the lock as --wait says.
bool open(Store& st, const std::string& file, Access a, double wait) {
  const std::string name = escape_text(file);  // a file name is shown as list shows text
  switch (open_store(st, file, a, wait)) {
    case OpenResult::ok:
      return true;
    case OpenResult::in_use:
      std::fprintf(stderr, "eqtool: %s is in use by another eqplot or eqtool\n", name.c_str());
      return false;
    case OpenResult::not_regular:
      std::fprintf(stderr, "eqtool: %s is not a regular file (%s)\n", name.c_str(),
                   st.kind.c_str());
      return false;
    case OpenResult::failed:
      if (st.link_to.empty()) break;
      std::fprintf(stderr, "eqtool: %s is a symbolic link to %s, which does not exist\n",
                   name.c_str(), escape_text(st.link_to).c_str());
      return false;
  }
  std::fprintf(
      stderr, a == Access::read ? "eqtool: cannot open %s\n" : "eqtool: cannot open or create %s\n",
      name.c_str());
  return false;
}

// The line about a trailing piece, its file's name escaped.
std::string piece_said(const Store& st) {
  Piece p = st.piece;
  p.file = escape_text(p.file);
  return piece_line(p);
}

// Says what became of a trailing piece that an add, edit, remove or clear met.
void say_piece(const Store& st) {
  if (st.piece.bytes > 0) std::fprintf(stderr, "eqtool: %s\n", piece_said(st).c_str());
}

// How list writes the store: tab-separated lines with the colour as its code
// or as its name, or one JSON array.
enum class ListForm { codes, names, json };

// One record as an object of the JSON array. A finite blur is a number (as
// the tab-separated list writes it, which is JSON's syntax too); NaN and the
// infinities, which JSON has no number for, are strings of the same text.
std::string json_record(long n, const eqns& ss) {
  const std::string blur = blur_text(ss.blur);
  const std::string name =
      ss.color >= 0 && ss.color <= 15 ? json_text(colour_text(ss.color)) : "null";
  return "{\"index\": " + std::to_string(n) +
         ", \"text\": " + json_text(std::string_view(ss.eqn, strnlen(ss.eqn, eqn_size))) +
         ", \"blur\": " + (std::isfinite(ss.blur) ? blur : "\"" + blur + "\"") +
         ", \"colour\": " + std::to_string(ss.color) + ", \"name\": " + name + "}";
}

int list(Store& st, ListForm form) {
  eqns ss{};
  rewind_store(st);
  long n = 1;
  for (; read_record(st, ss); ++n) {
    int put = 0;
    if (form == ListForm::json) {
      put = std::printf("%s%s", n == 1 ? "[\n  " : ",\n  ", json_record(n, ss).c_str());
    } else {
      const std::string text = escape_text(std::string_view(ss.eqn, strnlen(ss.eqn, eqn_size)));
      const std::string colour =
          form == ListForm::names ? colour_text(ss.color) : std::to_string(ss.color);
      put = std::printf("%ld\t%s\t%s\t%s\n", n, text.c_str(), blur_text(ss.blur).c_str(),
                        colour.c_str());
    }
    if (put < 0) return stdout_failed("eqtool", errno);  // the rest would not arrive either
  }
  if (form == ListForm::json && std::fputs(n == 1 ? "[]\n" : "\n]\n", stdout) < 0)
    return stdout_failed("eqtool", errno);
  return 0;
}

// Tells each line of what making records said, after "eqtool: ".
void say(const std::vector<std::string>& lines) {
  for (const std::string& l : lines) std::fprintf(stderr, "eqtool: %s\n", l.c_str());
}

// Makes the record of add's three arguments (once the store is open, so
// that a store that cannot be is told first); false (after saying why) when
// it is refused.
bool record_args(const Args& a, eqns& ss) {
  std::string bytes;
  Said said;
  const bool made = typed_equation(a[0], bytes, said) &&
                    make_record(bytes, Superscripts::utf8, a[1], a[2], ss, said);
  say(made ? said.warnings : said.refusal);
  return made;
}

int add(Store& st, const eqns& ss) {
  if (!append_record(st, ss)) {
    std::fputs("eqtool: the equation could not be written: not added\n", stderr);
    return 1;
  }
  return 0;
}

// The most bad lines of add - told one by one; a file that is no list of
// equations at all would otherwise bury the terminal.
constexpr std::size_t told_lines = 20;

// add -: the records of every line of standard input, read and checked
// before the store is opened, so that the lock is not held while a person
// types and a bad line stores nothing. False (after saying why) on a
// refusal.
bool read_records(AddInput& in) {
  if (isatty(STDIN_FILENO) == 1)
    std::fputs("eqtool: add: reading EQN BLUR COLOUR lines from standard input (Ctrl+D ends)\n",
               stderr);
  std::string text;
  char buf[65536];
  // Until the end is seen once: at a terminal, Ctrl+D at the start of a line
  // ends the input, and another read would wait for more.
  while (!std::feof(stdin) && !std::ferror(stdin))
    text.append(buf, std::fread(buf, 1, sizeof buf, stdin));
  if (std::ferror(stdin)) {
    std::fprintf(stderr, "eqtool: cannot read standard input: %s: nothing added\n",
                 std::strerror(errno));
    return false;
  }
  in = read_add_input(text);
  if (in.refused.empty()) return true;
  const std::size_t told = std::min(in.refused.size(), told_lines);
  say(std::vector<std::string>(in.refused.begin(), in.refused.begin() + static_cast<long>(told)));
  if (told < in.refused.size())
    std::fprintf(stderr, "eqtool: and %zu more\n", in.refused.size() - told);
  std::fputs("eqtool: nothing added\n", stderr);
  return false;
}

int add_all(Store& st, const AddInput& in) {
  say(in.warnings);
  if (!append_records(st, in.recs.data(), in.recs.size())) {
    std::fputs("eqtool: the equations could not be written: none added\n", stderr);
    return 1;
  }
  return 0;
}

// Reads the first n records, so that the nth is the one read last; false
// (after saying so) when the store has fewer.
bool seek_record(Store& st, long long n, eqns& ss) {
  rewind_store(st);
  for (long long i = 0; i < n; ++i) {
    if (!read_record(st, ss)) {
      std::fprintf(stderr, "eqtool: there is no equation %lld\n", n);
      return false;
    }
  }
  return true;
}

// Tells what a rewrite of the store through its work file did; `nothing`
// says what did not happen ("nothing removed").
int rewritten(const Store& st, RemoveResult r, const char* nothing) {
  switch (r) {
    case RemoveResult::ok:
      say_piece(st);
      return 0;
    case RemoveResult::no_temp:
      std::fprintf(stderr, "eqtool: %s cannot be created: %s\n", escape_text(st.temp_path).c_str(),
                   nothing);
      return 1;
    case RemoveResult::no_piece:
      std::fprintf(stderr, "eqtool: %s: %s\n", piece_said(st).c_str(), nothing);
      return 1;
    case RemoveResult::no_undo:
      std::fprintf(stderr, "eqtool: %s cannot be made: %s\n", escape_text(undo_file(st)).c_str(),
                   nothing);
      return 1;
    case RemoveResult::write_failed:
      break;
  }
  std::fprintf(stderr, "eqtool: the store could not be rewritten: %s\n", nothing);
  return 1;
}

int remove(Store& st, long long n) {
  eqns ss{};
  if (!seek_record(st, n, ss)) return 1;
  return rewritten(st, remove_one(st, ss), "nothing removed");
}

// edit N EQN BLUR COLOUR: the nth record replaced in its place, with the
// same safety and undo file as a remove.
int edit(Store& st, long long n, const Args& a) {
  eqns with{}, ss{};
  if (!record_args(Args(a.begin() + 1, a.end()), with)) return 1;
  if (!seek_record(st, n, ss)) return 1;
  return rewritten(st, replace_one(st, ss, with), "nothing changed");
}

int clear(Store& st) {
  switch (remove_all(st)) {
    case ClearResult::ok:
      say_piece(st);
      return 0;
    case ClearResult::no_piece:
      std::fprintf(stderr, "eqtool: %s: nothing removed\n", piece_said(st).c_str());
      return 1;
    case ClearResult::no_undo:
      std::fprintf(stderr, "eqtool: %s cannot be made: nothing removed\n",
                   escape_text(undo_file(st)).c_str());
      return 1;
    case ClearResult::not_emptied:
      break;
  }
  say_piece(st);
  std::fputs("eqtool: the store could not be emptied\n", stderr);
  return 1;
}

// Swaps the store with the bytes its last removal kept.
int undo(Store& st) {
  const std::string name = escape_text(undo_file(st));
  switch (undo_store(st)) {
    case UndoResult::ok:
      return 0;
    case UndoResult::nothing:
      std::fprintf(stderr, "eqtool: there is nothing to undo: %s does not exist\n", name.c_str());
      return 1;
    case UndoResult::not_regular:
      std::fprintf(stderr, "eqtool: %s is not a regular file (%s): nothing undone\n", name.c_str(),
                   st.kind.c_str());
      return 1;
    case UndoResult::failed:
      break;
  }
  std::fprintf(stderr, "eqtool: the store could not be put back from %s: nothing undone\n",
               name.c_str());
  return 1;
}

// A wrong count of arguments: the first one too many, or what is missing.
int usage(const std::string& cmd, const Args& args, std::size_t want) {
  const char* what = cmd == "add"      ? " EQN BLUR COLOUR"
                     : cmd == "remove" ? " N"
                     : cmd == "edit"   ? " N EQN BLUR COLOUR"
                                       : "";
  std::string line = "usage: eqtool [--file F] " + cmd + what + "\n";
  if (cmd == "add")
    line += "       eqtool [--file F] add -   (the lines EQN BLUR COLOUR from stdin)\n";
  if (args.size() > want)
    return usage_error("unexpected argument '" + escape_text(args[want]) + "'", line.c_str());
  return usage_error(cmd + " needs" + what, line.c_str());
}

// list [--names | --json]: only reads, so it takes no lock.
int list_command(const std::string& file, const Args& args) {
  const char* line = "usage: eqtool [--file F] list [--names | --json]\n";
  ListForm form = ListForm::codes;
  for (const std::string& a : args) {
    const ListForm f = a == "--names" ? ListForm::names : a == "--json" ? ListForm::json : form;
    if (a != "--names" && a != "--json")
      return usage_error("unexpected argument '" + escape_text(a) + "'", line);
    if (form != ListForm::codes && f != form)
      return usage_error("list takes --names or --json, not both", line);
    form = f;
  }
  Store st;
  if (!open(st, file, Access::read, 0)) return 1;
  return list(st, form);
}

}  // namespace

int tool_store(const std::string& cmd, const std::string& file, const Args& args, double wait) {
  if (cmd == "list") return list_command(file, args);
  const bool from_stdin = cmd == "add" && !args.empty() && args[0] == "-";
  const std::size_t want = from_stdin        ? 1
                           : cmd == "add"    ? 3
                           : cmd == "remove" ? 1
                           : cmd == "edit"   ? 4
                                             : 0;
  if (args.size() != want) return usage(cmd, args, want);
  long long n = 0;
  if ((cmd == "remove" || cmd == "edit") && (!whole_int(args[0], n) || n < 1)) {
    std::fprintf(stderr, "eqtool: '%s' is not an equation number (1, 2, ...)\n",
                 escape_text(args[0]).c_str());
    return 2;
  }
  AddInput in;
  if (from_stdin && !read_records(in)) return 1;
  Store st;
  if (!open(st, file, Access::update, wait)) return 1;
  if (cmd == "add") {
    eqns ss{};
    if (!from_stdin && !record_args(args, ss)) return 1;
    const int status = from_stdin ? add_all(st, in) : add(st, ss);
    say_piece(st);
    return status;
  }
  if (cmd == "remove") return remove(st, n);
  if (cmd == "edit") return edit(st, n, args);
  if (cmd == "undo") return undo(st);
  return clear(st);
}

}  // namespace eq
