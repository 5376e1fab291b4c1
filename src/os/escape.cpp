// The escaped form of bytes shown to a person; see escape.h.
#include "os/escape.h"

namespace eq {

namespace {

// Gives -1 for anything but a hex digit of either case, which unescape_text takes as a broken
// escape.
int hex_value(char h) {
  if (h >= '0' && h <= '9') return h - '0';
  if (h >= 'a' && h <= 'f') return h - 'a' + 10;
  if (h >= 'A' && h <= 'F') return h - 'A' + 10;
  return -1;
}

}  // namespace

std::string escape_text(std::string_view bytes) {
  constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    // Unsigned, so a byte from 0x80 up compares as large and ch >> 4 stays within digits.
    const auto ch = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (ch <= 0x20 || ch >= 0x7F) {
      out += "\\x";
      out += digits[ch >> 4];
      out += digits[ch & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// On failure out keeps the text decoded so far and bad_at is the index of the offending backslash;
// on success bad_at is left as it was.
bool unescape_text(std::string_view s, std::string& out, std::size_t& bad_at) {
  out.clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    const char e = i + 1 < s.size() ? s[i + 1] : '\0';
    if (e == '\\' || e == 't' || e == 'n') {
      out += e == 't' ? '\t' : e == 'n' ? '\n' : '\\';
      ++i;
      continue;
    }
    const int hi = e == 'x' && i + 2 < s.size() ? hex_value(s[i + 2]) : -1;
    const int lo = hi >= 0 && i + 3 < s.size() ? hex_value(s[i + 3]) : -1;
    // Still -1 after an unknown letter, a bad digit or a cut-off escape, so one test refuses them
    // all.
    if (lo < 0) {
      bad_at = i;
      return false;
    }
    out += static_cast<char>(hi * 16 + lo);
    // The loop's ++i passes the fourth character: \x4a gives 4 * 16 + 10 = 74, 'J'.
    i += 3;
  }
  return true;
}

}  // namespace eq
