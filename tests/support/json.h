// A small strict JSON reader for the tests of eqtool's JSON output: the whole
// grammar of RFC 8259 (no trailing commas, no comments, strings of UTF-8
// with every escape, \u surrogate pairs included), so that output any strict
// parser would refuse is refused here too.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace eqtest {

struct Json {
  enum class Kind { null, boolean, number, string, array, object } kind = Kind::null;
  bool b = false;
  std::string text;                // number: as written; string: the decoded UTF-8
  std::vector<Json> items;         // array
  std::vector<std::string> keys;   // object, in order
  std::map<std::string, Json> at;  // object
};

// Parses all of s; false (with where and why in error) when it is not one
// JSON value, blanks around it allowed.
bool parse_json(const std::string& s, Json& out, std::string& error);

}  // namespace eqtest
