// The records of add -; see add_input.h. Every line is checked as add
// checks its arguments (tool/record.h), so a record refused on the command
// line is refused here too, with the line that gave it.
#include "tool/add_input.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "graphics/cp437.h"
#include "tool/args.h"
#include "tool/escape.h"
#include "tool/json_read.h"
#include "tool/record.h"

namespace eq {

namespace {

std::string utf8(std::u32string_view s) {
  std::string out;
  for (const char32_t cp : s) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// A member's name or a string's text for a message, escaped as eqtool shows
// any text it was given.
std::string shown(std::u32string_view s) {
  return escape_text(utf8(s));
}

// The record's bytes of a JSON text, the inverse of list --json's: code
// points below 0x80 are the bytes of the same number (the control bytes come
// as \u00XX), any other the byte whose code page 437 glyph it is.
bool text_bytes(const std::u32string& s, std::string& bytes, std::string& why) {
  bytes.clear();
  for (const char32_t cp : s) {
    int b = cp < 0x80 ? static_cast<int>(cp) : cp437_from_unicode(cp);
    if (b < 0) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(cp));
      why = std::string("the text holds ") + hex +
            ", which is no character of code page 437 (write a control byte as \\u00XX)";
      return false;
    }
    bytes += static_cast<char>(b);
  }
  return true;
}

struct Reading {
  std::string_view text;
  std::vector<std::size_t> breaks;  // the offsets of text's line feeds, in order
  AddInput in;
};

// The line (counting from 1) on which the byte at offset `at` stands.
long line_of(const Reading& r, std::size_t at) {
  return 1 + (std::lower_bound(r.breaks.begin(), r.breaks.end(), at) - r.breaks.begin());
}

// Takes what make_record said of the record on line n.
void take(Reading& r, long n, bool made, const eqns& ss, const Said& said) {
  const std::string at = "line " + std::to_string(n) + ": ";
  for (const std::string& s : said.refusal) r.in.refused.push_back(at + s);
  for (const std::string& s : said.warnings) r.in.warnings.push_back(at + s);
  if (made) r.in.recs.push_back(ss);
}

void refuse(Reading& r, long n, const std::string& why) {
  r.in.refused.push_back("line " + std::to_string(n) + ": " + why);
}

// A number or a string member as the text add would be given.
bool field_text(const JsonValue& v, std::string& out) {
  if (v.kind == JsonValue::Kind::number) {
    out = v.number;
    return true;
  }
  if (v.kind != JsonValue::Kind::string) return false;
  out = utf8(v.str);
  return true;
}

// One object of list --json's shape: "text", "blur" and "colour" needed,
// "index" (which is not kept: records go in the order given) and "name"
// (which must then name the colour) allowed, nothing else.
void object_record(Reading& r, const JsonValue& o) {
  const long n = line_of(r, o.at);
  if (o.kind != JsonValue::Kind::object) {
    refuse(r, n, "expected an object {\"text\": ..., \"blur\": ..., \"colour\": ...}");
    return;
  }
  const JsonValue *text = nullptr, *blur = nullptr, *colour = nullptr, *name = nullptr;
  for (std::size_t i = 0; i < o.names.size(); ++i) {
    const std::u32string& key = o.names[i];
    const JsonValue& v = o.values[i];
    if (key == U"text") {
      text = &v;
    } else if (key == U"blur") {
      blur = &v;
    } else if (key == U"colour") {
      colour = &v;
    } else if (key == U"name") {
      name = &v;
    } else if (key == U"index") {
      if (v.kind != JsonValue::Kind::number) return refuse(r, n, "\"index\" must be a number");
    } else {
      return refuse(r, n, "unknown member \"" + shown(key) + "\"");
    }
  }
  const char* missing = text == nullptr     ? "\"text\" is missing"
                        : blur == nullptr   ? "\"blur\" is missing"
                        : colour == nullptr ? "\"colour\" is missing"
                                            : nullptr;
  if (missing != nullptr) return refuse(r, n, missing);
  std::string bytes, blur_s, colour_s, why;
  if (text->kind != JsonValue::Kind::string) return refuse(r, n, "\"text\" must be a string");
  if (!text_bytes(text->str, bytes, why)) return refuse(r, n, why);
  if (!field_text(*blur, blur_s)) return refuse(r, n, "\"blur\" must be a number or a string");
  if (!field_text(*colour, colour_s))
    return refuse(r, n, "\"colour\" must be a number or a string");
  eqns ss{};
  Said said;
  const bool made = make_record(bytes, Superscripts::cp437, blur_s, colour_s, ss, said, true);
  if (made && name != nullptr && name->kind != JsonValue::Kind::null) {
    std::int16_t named = 0;
    std::int32_t code = 0;
    if (name->kind != JsonValue::Kind::string)
      return refuse(r, n, "\"name\" must be a string or null");
    const std::string s = utf8(name->str);
    if (int32_arg(s, code) || !colour_arg(s, named) || named != ss.color)
      return refuse(r, n,
                    "\"name\" is \"" + escape_text(s) + "\", but colour " +
                        std::to_string(ss.color) + " is " + colour_text(ss.color));
  }
  take(r, n, made, ss, said);
}

bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// One line "EQN BLUR COLOUR": the last two words are the blur and the
// colour, and the equation is all before them, blanks and all, as add takes
// an equation typed as arithmetic ("x*x + y*y = 100 0 LtRed").
void words_record(Reading& r, long n, std::string_view line) {
  std::size_t end = line.size();
  while (end > 0 && blank(line[end - 1])) --end;
  std::string_view field[2];
  for (int k = 1; k >= 0; --k) {
    std::size_t from = end;
    while (from > 0 && !blank(line[from - 1])) --from;
    field[k] = line.substr(from, end - from);
    end = from;
    while (end > 0 && blank(line[end - 1])) --end;
  }
  std::size_t from = 0;
  while (from < end && blank(line[from])) ++from;
  if (from == end || field[0].empty())
    return refuse(r, n, "expected EQN BLUR COLOUR or a JSON object");
  std::string bytes;
  eqns ss{};
  Said said;
  const bool made = typed_equation(std::string(line.substr(from, end - from)), bytes, said) &&
                    make_record(bytes, Superscripts::utf8, std::string(field[0]),
                                std::string(field[1]), ss, said);
  take(r, n, made, ss, said);
}

// The whole input as list --json's array.
void array_records(Reading& r, std::size_t pos) {
  JsonValue v;
  std::string why;
  if (!read_json(r.text, pos, v, why)) return refuse(r, line_of(r, pos), why);
  for (const JsonValue& o : v.items) object_record(r, o);
  skip_json_blanks(r.text, pos);
  if (pos < r.text.size()) refuse(r, line_of(r, pos), "more after the array's closing ]");
}

}  // namespace

AddInput read_add_input(std::string_view text) {
  Reading r{text, {}, {}};
  for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1))
    r.breaks.push_back(i);
  std::size_t first = 0;
  skip_json_blanks(text, first);
  if (first < text.size() && text[first] == '[') {
    array_records(r, first);
    return r.in;
  }
  long n = 1;
  for (std::size_t at = 0; at < text.size(); ++n) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    std::size_t lead = 0;
    while (lead < line.size() && blank(line[lead])) ++lead;
    if (line.find('\0') != std::string_view::npos) {
      refuse(r, n, "the line holds the byte \\x00");
    } else if (lead == line.size()) {
      // a blank line stores nothing
    } else if (line[lead] == '{') {
      JsonValue v;
      std::string why;
      std::size_t pos = at + lead;
      if (!read_json(text.substr(0, end), pos, v, why)) {
        refuse(r, n, why);
      } else {
        skip_json_blanks(text.substr(0, end), pos);
        if (pos < end) {
          refuse(r, n, "more after the object's closing }");
        } else {
          object_record(r, v);
        }
      }
    } else {
      words_record(r, n, line);
    }
    at = end + 1;
  }
  return r.in;
}

}  // namespace eq
