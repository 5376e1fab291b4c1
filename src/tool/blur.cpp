// Blurs read and written by eqtool through the menu's own float conversion;
// see blur.h.
#include "tool/blur.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "tool/escape.h"

namespace eq {

namespace {

// True when text, all of it, reads as the four bytes of v.
bool reads_back(const char* text, float v) {
  float w = 0;
  return float_at(text, w) == std::strlen(text) &&
         std::bit_cast<std::uint32_t>(w) == std::bit_cast<std::uint32_t>(v);
}

}  // namespace

bool blur_arg(const std::string& s, float& v) {
  return !s.empty() && float_at(s.c_str(), v) == s.size();
}

std::string blur_warning(const std::string& s, float v) {
  const std::string said = "the blur '" + escape_text(s) + "' ";
  if (std::isnan(v)) return said + "is not a number (NaN): stored, but every point passes it";
  if (!std::isinf(v)) return "";
  const char* passes =
      v > 0 ? "stored, but every point passes it" : "stored, but no point passes it";
  // An infinity that was typed names itself; any other came from a number too large.
  if (s.find_first_of("iI") != std::string::npos) return said + "is infinite: " + passes;
  return said + "is beyond the largest float and reads as " + (v > 0 ? "inf" : "-inf") + ": " +
         passes;
}

std::string blur_text(float v) {
  char text[64];  // "%f" of the largest float takes 47 bytes
  std::snprintf(text, sizeof text, "%f", static_cast<double>(v));
  if (reads_back(text, v)) return text;
  if (std::isnan(v)) {
    // The conversion reads the payload in brackets and sets the quiet bit.
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
    std::snprintf(text, sizeof text, "%snan(0x%x)", bits >> 31 ? "-" : "",
                  static_cast<unsigned>(bits & 0x3FFFFF));
    return text;
  }
  const auto r = std::to_chars(text, text + sizeof text, v);  // the shortest that reads back
  return std::string(text, r.ptr);
}

}  // namespace eq
