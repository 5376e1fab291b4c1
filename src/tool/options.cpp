// The global options of eqtool, taken out of the command line wherever they
// stand; every other argument is the command's, in its order.
#include "tool/options.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "menu/store.h"
#include "tool/escape.h"
#include "tool/tool.h"

namespace eq {

namespace {

constexpr std::string_view file_eq = "--file=";
constexpr std::string_view wait_eq = "--wait=";

// A number of seconds as a person writes one: digits, perhaps a point and
// more digits. No sign, exponent, hex, inf or nan, which strtod would take.
bool seconds_arg(const std::string& s, double& v) {
  const std::size_t point = s.find('.');
  const std::string whole = s.substr(0, point);
  const std::string part = point == std::string::npos ? "1" : s.substr(point + 1);
  auto digits = [](const std::string& d) {
    return !d.empty() && d.find_first_not_of("0123456789") == std::string::npos;
  };
  if (!digits(whole) || !digits(part)) return false;
  v = std::strtod(s.c_str(), nullptr);
  return true;
}

// Reads one argument at a[i] (and its value at a[i + 1] when it takes one).
// Returns false when the argument is not a global option.
bool global_option(const std::vector<std::string>& a, std::size_t& i, Options& o) {
  const std::string& s = a[i];
  if (s == "--file") {
    if (i + 1 == a.size()) {
      o.error = "--file needs a file name";
    } else {
      o.file = a[++i];
    }
  } else if (s.starts_with(file_eq)) {
    o.file = s.substr(file_eq.size());
    if (o.file.empty()) o.error = "--file= needs a file name";
  } else if (s == "--wait") {
    o.wait = wait_forever;  // no value: a following word is never taken for one
  } else if (s.starts_with(wait_eq)) {
    if (!seconds_arg(s.substr(wait_eq.size()), o.wait))
      o.error =
          "--wait= takes a number of seconds, not '" + escape_text(s.substr(wait_eq.size())) + "'";
  } else if (s == "-h" || s == "--help") {
    o.help = true;
  } else if (s == "--version") {
    o.version = true;
  } else {
    return false;
  }
  return true;
}

}  // namespace

int usage_error(const std::string& why, const char* usage_line) {
  std::fprintf(stderr, "eqtool: %s\n%s", why.c_str(), usage_line);
  return 2;
}

Options parse_options(int argc, const char* const* argv) {
  Options o;
  const std::vector<std::string> a(argv + 1, argv + argc);
  bool options_end = false;
  for (std::size_t i = 0; i < a.size() && o.error.empty(); ++i) {
    if (!options_end && a[i] == "--") {
      options_end = true;
    } else if (options_end || !global_option(a, i, o)) {
      if (o.cmd.empty()) {
        if (!options_end && a[i].size() > 1 && a[i][0] == '-') {
          o.error = "unknown option '" + escape_text(a[i]) + "'";
          break;
        }
        o.cmd = a[i];
      } else {
        o.rest.push_back(a[i]);
      }
    }
  }
  return o;
}

}  // namespace eq
