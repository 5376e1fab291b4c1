// eqtool eval and test: the value of one side, or whether one equation holds,
// at a point given on the command line or at each "X Y" line of standard
// input (for bulk checks). A syntax error prints its message and exits 1.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "eqn/equation.h"
#include "os/streams.h"
#include "tool/blur.h"
#include "tool/tool.h"

namespace eq {

namespace {

constexpr const char* eval_usage = "usage: eqtool eval TEXT [X Y]\n";
constexpr const char* test_usage = "usage: eqtool test EQN [X Y] BLUR\n";

bool parse_coord(const std::string& s, std::int32_t& v) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long n = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || n < INT32_MIN || n > INT32_MAX) return false;
  v = static_cast<std::int32_t>(n);
  return true;
}

// Prints one value a line; false (after telling why) when standard output
// refuses it.
bool put_value(long v) {
  if (std::printf("%ld\n", v) >= 0) return true;
  stdout_failed("eqtool", errno);
  return false;
}

// Reads "X Y" lines until the input ends, calling each(x, y) for every one
// until it returns false (its output failed, and was told); blank lines are
// skipped. Returns the status: 0 when all were done, 1 when the output
// failed, 2 (after a message) on a line that is not a point.
template <class F>
int each_point(F each) {
  // Reading no longer flushes the values printed so far (cin is tied to
  // cout): a write that fails then does so in put_value, which tells why.
  std::cin.tie(nullptr);
  std::string line;
  long number = 0;
  while (std::getline(std::cin, line)) {
    ++number;
    std::istringstream in(line);
    std::string xs, ys, extra;
    if (!(in >> xs)) continue;
    std::int32_t x = 0, y = 0;
    if (!(in >> ys) || (in >> extra) || !parse_coord(xs, x) || !parse_coord(ys, y)) {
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
  std::fprintf(stderr, "%.*s\n", static_cast<int>(m.size()), m.data());
  return 1;
}

int eval_side(const Args& args) {
  std::int32_t x = 0, y = 0;
  if ((args.size() != 1 && args.size() != 3) ||
      (args.size() == 3 && (!parse_coord(args[1], x) || !parse_coord(args[2], y)))) {
    std::fputs(eval_usage, stderr);
    return 2;
  }
  Side s;
  if (Fault f = compile_side(args[0], s); f != Fault::none) return fail(f);
  if (args.size() == 3) return put_value(run_side(s, x, y)) ? 0 : 1;
  return each_point(
      [&](std::int32_t px, std::int32_t py) { return put_value(run_side(s, px, py)); });
}

int test_equation(const Args& args) {
  std::int32_t x = 0, y = 0;
  float blur = 0;
  const bool point = args.size() == 4;
  if ((args.size() != 2 && !point) || !blur_arg(args.back(), blur) ||
      (point && (!parse_coord(args[1], x) || !parse_coord(args[2], y)))) {
    std::fputs(test_usage, stderr);
    return 2;
  }
  Equation e;
  if (Fault f = compile_equation(args[0], blur, e); f != Fault::none) return fail(f);
  if (point) return put_value(test_point(e, x, y) ? 1 : 0) ? 0 : 1;
  return each_point(
      [&](std::int32_t px, std::int32_t py) { return put_value(test_point(e, px, py) ? 1 : 0); });
}

}  // namespace

int tool_eval(const std::string& cmd, const Args& args) {
  return cmd == "eval" ? eval_side(args) : test_equation(args);
}

}  // namespace eq
