// eqtool list/add/remove/clear: the equation store from the command line,
// through the same store operations as the menu program. add, remove and
// clear take the writers' lock; list only reads and takes none.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "menu/store.h"
#include "tool/tool.h"

namespace eq {

namespace {

struct StoreArgs {
  std::string file = "eqns.dat";
  Args rest;
};

// Splits off --file F; false when --file has no value.
bool parse(const Args& args, StoreArgs& out) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--file") {
      if (i + 1 == args.size()) return false;
      out.file = args[++i];
    } else {
      out.rest.push_back(args[i]);
    }
  }
  return true;
}

bool whole_int(const std::string& s, long long& v) {
  if (s.empty()) return false;
  errno = 0;
  char* e = nullptr;
  v = std::strtoll(s.c_str(), &e, 10);
  return errno == 0 && *e == '\0';
}

bool whole_float(const std::string& s, float& v) {
  if (s.empty()) return false;
  char* e = nullptr;
  v = std::strtof(s.c_str(), &e);
  return *e == '\0';
}

// Opens the store; list reads it without a lock, the others write.
bool open(Store& st, const std::string& file, Access a) {
  switch (open_store(st, file, a)) {
    case OpenResult::ok:
      return true;
    case OpenResult::in_use:
      std::fprintf(stderr, "eqtool: %s is in use by another eqplot or eqtool\n", file.c_str());
      return false;
    case OpenResult::not_regular:
      std::fprintf(stderr, "eqtool: %s is not a regular file (%s)\n", file.c_str(),
                   st.kind.c_str());
      return false;
    case OpenResult::failed:
      break;
  }
  std::fprintf(
      stderr, a == Access::read ? "eqtool: cannot open %s\n" : "eqtool: cannot open or create %s\n",
      file.c_str());
  return false;
}

// Says what became of a trailing piece that an add or remove met.
void say_piece(const Store& st) {
  if (st.piece.bytes > 0) std::fprintf(stderr, "eqtool: %s\n", piece_line(st.piece).c_str());
}

int list(Store& st) {
  eqns ss{};
  rewind_store(st);
  for (long n = 1; read_record(st, ss); ++n) {
    std::string text(ss.eqn, strnlen(ss.eqn, eqn_size));
    std::printf("%ld\t%s\t%f\t%d\n", n, text.c_str(), static_cast<double>(ss.blur), ss.color);
  }
  return 0;
}

int add(Store& st, const Args& a) {
  eqns ss{};
  const std::string& text = a[0];
  if (text.empty() || text.find_first_of(" \t\n\v\f\r") != std::string::npos) {
    std::fputs("eqtool: the equation must be one word without blanks\n", stderr);
    return 1;
  }
  if (text.size() >= eqn_size) {
    std::fprintf(stderr, "eqtool: the equation has %zu characters: at most 200 fit\n", text.size());
    return 1;
  }
  if (!whole_float(a[1], ss.blur)) {
    std::fprintf(stderr, "eqtool: the blur '%s' is not a number\n", a[1].c_str());
    return 1;
  }
  long long color = 0;
  if (!whole_int(a[2], color) || color < 0 || color > 15) {
    std::fprintf(stderr, "eqtool: the colour '%s' is not a code from 0 to 15\n", a[2].c_str());
    return 1;
  }
  std::memcpy(ss.eqn, text.c_str(), text.size() + 1);
  ss.color = static_cast<std::int16_t>(color);
  if (!append_record(st, ss)) {
    std::fputs("eqtool: the equation could not be written: not added\n", stderr);
    return 1;
  }
  return 0;
}

int remove(Store& st, long long n) {
  eqns ss{};
  rewind_store(st);
  for (long long i = 0; i < n; ++i) {
    if (!read_record(st, ss)) {
      std::fprintf(stderr, "eqtool: there is no equation %lld\n", n);
      return 1;
    }
  }
  switch (remove_one(st, ss)) {
    case RemoveResult::ok:
      say_piece(st);
      return 0;
    case RemoveResult::no_temp:
      std::fprintf(stderr, "eqtool: %s cannot be created: nothing removed\n", st.temp_path.c_str());
      return 1;
    case RemoveResult::no_piece:
      std::fprintf(stderr, "eqtool: %s: nothing removed\n", piece_line(st.piece).c_str());
      return 1;
    case RemoveResult::write_failed:
      break;
  }
  std::fputs("eqtool: the store could not be rewritten: nothing removed\n", stderr);
  return 1;
}

int clear(Store& st) {
  if (remove_all(st) == ClearResult::ok) return 0;
  std::fputs("eqtool: the store could not be emptied\n", stderr);
  return 1;
}

int usage(const std::string& cmd) {
  std::fprintf(stderr, "usage: eqtool %s%s [--file F]\n", cmd.c_str(),
               cmd == "add"      ? " EQN BLUR COLOUR"
               : cmd == "remove" ? " N"
                                 : "");
  return 2;
}

}  // namespace

int tool_store(const std::string& cmd, const Args& args) {
  StoreArgs a;
  if (!parse(args, a)) return usage(cmd);
  std::size_t want = cmd == "add" ? 3 : cmd == "remove" ? 1 : 0;
  if (a.rest.size() != want) return usage(cmd);
  long long n = 0;
  if (cmd == "remove" && (!whole_int(a.rest[0], n) || n < 1)) {
    std::fprintf(stderr, "eqtool: '%s' is not an equation number (1, 2, ...)\n", a.rest[0].c_str());
    return 2;
  }
  Store st;
  if (!open(st, a.file, cmd == "list" ? Access::read : Access::update)) return 1;
  if (cmd == "list") return list(st);
  if (cmd == "add") {
    int status = add(st, a.rest);
    say_piece(st);
    return status;
  }
  if (cmd == "remove") return remove(st, n);
  return clear(st);
}

}  // namespace eq
