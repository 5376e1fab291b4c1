// Stored text as a JSON string, for list --json: each byte read as code page
// 437, so that a program reading the JSON sees the characters the menu shows.
#pragma once

#include <string>
#include <string_view>

namespace eq {

// The bytes as a quoted JSON string of UTF-8: printable ASCII as itself (the
// quote and backslash escaped), 0x80-0xFF as their PC glyphs, and every
// control byte (0x01-0x1F, 0x7F) as \u00XX, the code point of the same
// number, so that each character names one byte again.
std::string json_text(std::string_view bytes);

}  // namespace eq
