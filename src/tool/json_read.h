// A strict reader of JSON (RFC 8259) for what eqtool takes in: objects,
// arrays, strings of UTF-8 with every escape, numbers kept as written, true,
// false and null. Text it cannot take is refused with the byte offset and
// why, never guessed at.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace eq {

struct JsonValue {
  enum class Kind { null, boolean, number, string, array, object } kind = Kind::null;
  bool b = false;
  std::string number;  // as written: "-1.5e3"
  std::u32string str;  // the code points of a string, escapes read
  std::vector<JsonValue> items;
  std::vector<std::u32string> names;  // an object's members in order, no name twice,
  std::vector<JsonValue> values;      // and their values, one for each name
  std::size_t at = 0;                 // the offset of its first byte in the text read
};

// Reads one value starting at s[pos] (blanks before it skipped) and leaves
// pos just after it. False with why (and pos where it went wrong) when the
// text there is no JSON value; an object that names a member twice is
// refused too, as are values nested deeper than 64.
bool read_json(std::string_view s, std::size_t& pos, JsonValue& v, std::string& why);
// Moves pos past JSON's blanks: space, tab, line feed, carriage return.
void skip_json_blanks(std::string_view s, std::size_t& pos);

}  // namespace eq
