// The shared arguments of eqtool; see args.h. The colour names are the
// menu's own table, so eqtool and the menu never disagree about one.
#include "tool/args.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "menu/colors.h"

namespace eq {

namespace {

// Folds only A to Z, whatever the locale; both strings must end together, so "Lt" does not match
// "LtRed".
bool same_letters(const std::string& s, const char* name) {
  std::size_t i = 0;
  for (; i < s.size() && name[i] != '\0'; ++i) {
    auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch; };
    if (lower(s[i]) != lower(name[i])) return false;
  }
  return i == s.size() && name[i] == '\0';
}

}  // namespace

bool int32_arg(const std::string& s, std::int32_t& v) {
  // strtoll would give 0 for an empty string with *end already '\0', so it would pass as the
  // number 0.
  if (s.empty()) return false;
  // strtoll sets errno on overflow but never clears it; a stale value would refuse a good number.
  errno = 0;
  char* end = nullptr;
  const long long n = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || n < INT32_MIN || n > INT32_MAX) return false;
  v = static_cast<std::int32_t>(n);
  return true;
}

bool colour_arg(const std::string& s, std::int16_t& v) {
  std::int32_t n = 0;
  if (int32_arg(s, n)) {
    // A number outside the range is refused here without trying the names: "16" fails, and v stays
    // unchanged.
    if (n < 0 || n > 15) return false;
    v = static_cast<std::int16_t>(n);
    return true;
  }
  for (std::int16_t c = 0; c < 16; ++c) {
    if (same_letters(s, color_names[c])) {
      v = c;
      return true;
    }
  }
  return false;
}

std::string colour_text(std::int16_t c) {
  // The range check keeps the index inside the table; 16 comes back as "16".
  if (c >= 0 && c <= 15) return color_names[c];
  return std::to_string(c);
}

std::string colour_names_line() {
  std::string line;
  for (const char* name : color_names) line += (line.empty() ? "" : ", ") + std::string(name);
  return line;
}

}  // namespace eq
