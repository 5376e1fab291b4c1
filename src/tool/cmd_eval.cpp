// eqtool eval and test: the value of one side, or whether one equation holds,
// at a point given on the command line or at each "X Y" line of standard
// input (for bulk checks). A syntax error prints its message and exits 1.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "eqn/equation.h"
#include "os/streams.h"
#include "tool/args.h"
#include "tool/blur.h"
#include "tool/escape.h"
#include "tool/tool.h"

namespace eq {

namespace {

constexpr const char* eval_usage = "usage: eqtool eval TEXT [X Y]\n";
constexpr const char* test_usage = "usage: eqtool test EQN [X Y] BLUR\n";

// An argument as eval and test name it in a message: quoted and escaped.
std::string quoted(const std::string& s) {
  std::string q = escape_text(s);  // appended to, not prefixed: g++ 12 warns wrongly of a prefix
  q.insert(q.begin(), '"');
  q.push_back('"');
  return q;
}

// Reads the point X Y of a command line; on a bad one, why (naming it).
bool point_args(const std::string& cmd, const std::string& xs, const std::string& ys,
                std::int32_t& x, std::int32_t& y, std::string& why) {
  for (const std::string* s : {&xs, &ys}) {
    if (!int32_arg(*s, s == &xs ? x : y)) {
      why = cmd + ": " + quoted(*s) + " is not a 32-bit integer";
      return false;
    }
  }
  return true;
}

// Before waiting for points typed at a terminal, says what it waits for: a
// person who left out the point would otherwise see nothing happen.
void say_reading(const std::string& cmd) {
  if (isatty(STDIN_FILENO) == 1)
    std::fprintf(stderr, "eqtool: %s: reading X Y lines from standard input (Ctrl+D ends)\n",
                 cmd.c_str());
}

// Prints one value a line; false (after telling why) when standard output
// refuses it.
bool put_value(long v) {
  if (std::printf("%ld\n", v) >= 0) return true;
  stdout_failed("eqtool", errno);
  return false;
}

// One line of standard input without its line feed, in line; false at the
// end of the input (a last line without a line feed still counts). Read
// through stdio, not iostreams: a program that names std::cin builds the
// standard streams and their locale at every start, eval or not (measured:
// 0.2 ms of each eqtool command).
bool read_line(std::string& line) {
  line.clear();
  for (int c; (c = std::getc(stdin)) != EOF;) {
    if (c == '\n') return true;
    line.push_back(static_cast<char>(c));
  }
  return !line.empty();
}

// Whether c separates the words of a line: the C locale's blanks.
bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The first three words of the line, in words; how many it has, at most 3.
int split_words(const std::string& line, std::string words[3]) {
  int n = 0;
  std::size_t i = 0;
  while (n < 3) {
    while (i < line.size() && blank(line[i])) ++i;
    if (i == line.size()) break;
    const std::size_t from = i;
    while (i < line.size() && !blank(line[i])) ++i;
    words[n++] = line.substr(from, i - from);
  }
  return n;
}

// Reads "X Y" lines until the input ends, calling each(x, y) for every one
// until it returns false (its output failed, and was told); blank lines are
// skipped. Returns the status: 0 when all were done, 1 when the output
// failed, 2 (after a message) on a line that is not a point.
template <class F>
int each_point(F each) {
  std::string line;
  std::string words[3];
  long number = 0;
  while (read_line(line)) {
    ++number;
    const int n = split_words(line, words);
    if (n == 0) continue;
    std::int32_t x = 0, y = 0;
    if (n != 2 || !int32_arg(words[0], x) || !int32_arg(words[1], y)) {
      // The values before it first, so that the message follows them where
      // both streams go to one place.
      if (std::fflush(stdout) != 0) stdout_failed("eqtool", errno);
      std::fprintf(stderr, "eqtool: line %ld: expected X Y\n", number);
      return 2;
    }
    if (!each(x, y)) return 1;
  }
  return 0;
}

int fail(Fault f) {
  const std::string_view m = fault_message(f);
  std::fprintf(stderr, "eqtool: %.*s\n", static_cast<int>(m.size()), m.data());
  return 1;
}

int eval_side(const Args& args) {
  std::int32_t x = 0, y = 0;
  std::string why;
  if (args.empty()) {
    why = "eval needs TEXT";
  } else if (args.size() == 2) {
    why = "eval needs Y after X " + quoted(args[1]);
  } else if (args.size() > 3) {
    why = "eval: unexpected argument " + quoted(args[3]);
  } else if (args.size() == 3) {
    point_args("eval", args[1], args[2], x, y, why);
  }
  if (!why.empty()) return usage_error(why, eval_usage);
  Side s;
  if (Fault f = compile_side(args[0], s); f != Fault::none) return fail(f);
  if (args.size() == 3) return put_value(run_side(s, x, y)) ? 0 : 1;
  say_reading("eval");
  return each_point(
      [&](std::int32_t px, std::int32_t py) { return put_value(run_side(s, px, py)); });
}

int test_equation(const Args& args) {
  std::int32_t x = 0, y = 0;
  float blur = 0;
  const bool point = args.size() == 4;
  std::string why;
  if (args.empty()) {
    why = "test needs EQN and BLUR";
  } else if (args.size() == 1) {
    why = "test needs BLUR after EQN";
  } else if (args.size() == 3) {
    why = "test needs X Y BLUR or BLUR after EQN, not " + quoted(args[1]) + " " + quoted(args[2]);
  } else if (args.size() > 4) {
    why = "test: unexpected argument " + quoted(args[4]);
  } else if ((!point || point_args("test", args[1], args[2], x, y, why)) &&
             !blur_arg(args.back(), blur)) {
    why = "test: the blur " + quoted(args.back()) + " is not a number";
  }
  if (!why.empty()) return usage_error(why, test_usage);
  Equation e;
  if (Fault f = compile_equation(args[0], blur, e); f != Fault::none) return fail(f);
  if (point) return put_value(test_point(e, x, y) ? 1 : 0) ? 0 : 1;
  say_reading("test");
  return each_point(
      [&](std::int32_t px, std::int32_t py) { return put_value(test_point(e, px, py) ? 1 : 0); });
}

}  // namespace

int tool_eval(const std::string& cmd, const Args& args) {
  return cmd == "eval" ? eval_side(args) : test_equation(args);
}

}  // namespace eq
