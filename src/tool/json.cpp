// Stored text as a JSON string; see json.h.
#include "tool/json.h"

#include <cstdio>

#include "graphics/cp437.h"

namespace eq {

std::string json_text(std::string_view bytes) {
  std::string out = "\"";
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b == '"' || b == '\\') {
      out += '\\';
      out += ch;
    } else if (b < 0x20 || b == 0x7F) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", b);
      out += esc;
    } else if (b < 0x80) {
      out += ch;
    } else {
      out += cp437_glyph(b);
    }
  }
  return out + "\"";
}

}  // namespace eq
