// The global options of eqtool, taken out of the command line wherever they
// stand; every other argument is the command's, in its order.
#include "tool/options.h"

#include <cstdio>
#include <string_view>

#include "tool/escape.h"
#include "tool/tool.h"

namespace eq {

namespace {

constexpr std::string_view file_eq = "--file=";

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
