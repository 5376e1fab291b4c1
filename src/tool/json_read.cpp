// The JSON reader; see json_read.h. A recursive descent over the text, with
// the nesting bounded so that no input can exhaust the stack.
#include "tool/json_read.h"

#include <cstdio>

namespace eq {

namespace {

// Turns JSON text into a tree of JsonValue by passing one Reader, which holds the text, the
// position and the reason for failure, down through the parsers. value() looks at the first byte
// and hands over to the parser for that kind; array() and object() call value() again one level
// deeper. A parser that fails returns false at once and leaves the position at the trouble, so
// read_json can hand both offset and reason back. Blanks are skipped between tokens by the
// callers, never inside the scalar parsers.
constexpr int max_depth = 64;

struct Reader {
  std::string_view s;
  std::size_t pos;
  std::string why;

  // Gives false back so that a parser can record the reason and return in one statement. It leaves
  // pos alone: a caller that wants another offset reported sets pos first.
  bool fail(std::string w) {
    why = std::move(w);
    return false;
  }
  bool at_end() const { return pos >= s.size(); }
  // Needs at_end() to be false, since s[pos] is not checked. Unsigned, so that UTF-8 bytes compare
  // as 0x80 and up.
  unsigned char peek() const { return static_cast<unsigned char>(s[pos]); }
};

bool value(Reader& r, JsonValue& v, int depth);

bool literal(Reader& r, std::string_view word) {
  // substr stops at the end of the text, so a cut-off "tru" simply compares unequal. What follows
  // the word is left to the caller: in [truex] the array refuses the x.
  if (r.s.substr(r.pos, word.size()) != word) return r.fail("not a JSON value");
  r.pos += word.size();
  return true;
}

bool digits(Reader& r) {
  const std::size_t from = r.pos;
  while (!r.at_end() && r.peek() >= '0' && r.peek() <= '9') ++r.pos;
  return r.pos > from;
}

// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool number(Reader& r, JsonValue& v) {
  const std::size_t from = r.pos;
  if (!r.at_end() && r.peek() == '-') ++r.pos;
  // A leading zero stands alone: of 012 only the 0 is taken, and the caller then meets the 1 where
  // it expects a comma, a bracket or the like.
  if (!r.at_end() && r.peek() == '0') {
    ++r.pos;
  } else if (!digits(r)) {
    return r.fail("a number needs a digit here");
  }
  if (!r.at_end() && r.peek() == '.') {
    ++r.pos;
    if (!digits(r)) return r.fail("a number needs a digit after its point");
  }
  if (!r.at_end() && (r.peek() == 'e' || r.peek() == 'E')) {
    ++r.pos;
    if (!r.at_end() && (r.peek() == '+' || r.peek() == '-')) ++r.pos;
    if (!digits(r)) return r.fail("a number needs a digit in its exponent");
  }
  v.kind = JsonValue::Kind::number;
  v.number = std::string(r.s.substr(from, r.pos - from));
  return true;
}

int hex_digit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The four hex digits of a \u escape, pos at the first.
bool hex4(Reader& r, char32_t& cp) {
  cp = 0;
  for (int i = 0; i < 4; ++i, ++r.pos) {
    // The end of the text counts as a bad digit, so a short escape is refused without reading past
    // it.
    const int d = r.at_end() ? -1 : hex_digit(r.peek());
    if (d < 0) return r.fail("\\u needs four hex digits");
    cp = cp * 16 + static_cast<char32_t>(d);
  }
  return true;
}

// One character of UTF-8, pos at its first byte: the shortest form only,
// and no surrogate, as the standard requires.
bool utf8(Reader& r, char32_t& cp) {
  const unsigned char b = r.peek();
  const int n = b < 0x80             ? 0
                : (b & 0xE0) == 0xC0 ? 1
                : (b & 0xF0) == 0xE0 ? 2
                : (b & 0xF8) == 0xF0 ? 3
                                     : -1;
  if (n < 0) return r.fail("not UTF-8");
  // Keeps the payload bits of the lead byte; each following byte adds six. E2 82 AC goes 0x2,
  // 0x82, 0x20AC.
  cp = n == 0 ? b : n == 1 ? b & 0x1F : n == 2 ? b & 0x0F : b & 0x07;
  const std::size_t first = r.pos++;
  for (int i = 0; i < n; ++i, ++r.pos) {
    if (r.at_end() || (r.peek() & 0xC0) != 0x80) {
      r.pos = first;
      return r.fail("not UTF-8");
    }
    cp = (cp << 6) | (r.peek() & 0x3F);
  }
  // The smallest code point that needs n following bytes. C1 BF decodes to 0x7F, below 0x80, so it
  // is refused as an overlong form.
  constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
  if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    r.pos = first;
    return r.fail("not UTF-8");
  }
  return true;
}

bool string(Reader& r, std::u32string& out) {
  ++r.pos;  // the opening quote
  out.clear();
  for (;;) {
    if (r.at_end()) return r.fail("a string without its closing quote");
    const unsigned char c = r.peek();
    if (c == '"') {
      ++r.pos;
      return true;
    }
    if (c < 0x20) return r.fail("a control character in a string: write it as \\u00XX");
    char32_t cp = 0;
    if (c != '\\') {
      if (!utf8(r, cp)) return false;
      out += cp;
      continue;
    }
    ++r.pos;
    if (r.at_end()) return r.fail("a string without its closing quote");
    const unsigned char e = r.peek();
    ++r.pos;
    switch (e) {
      case '"':
      case '\\':
      case '/':
        out += static_cast<char32_t>(e);
        continue;
      case 'b':
        out += U'\b';
        continue;
      case 'f':
        out += U'\f';
        continue;
      case 'n':
        out += U'\n';
        continue;
      case 'r':
        out += U'\r';
        continue;
      case 't':
        out += U'\t';
        continue;
      case 'u':
        break;
      default:
        // Back onto the byte after the backslash, so that the reported offset names the bad escape
        // letter.
        --r.pos;
        return r.fail("a backslash that starts no JSON escape");
    }
    if (!hex4(r, cp)) return false;
    if (cp >= 0xDC00 && cp <= 0xDFFF) return r.fail("a low surrogate without a high one");
    if (cp >= 0xD800 && cp <= 0xDBFF) {  // the high half of a pair: the low half must follow
      char32_t low = 0;
      if (r.s.substr(r.pos, 2) != "\\u") return r.fail("a high surrogate without a low one");
      r.pos += 2;
      if (!hex4(r, low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) return r.fail("a high surrogate without a low one");
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    out += cp;
  }
}

bool array(Reader& r, JsonValue& v, int depth) {
  ++r.pos;  // [
  v.kind = JsonValue::Kind::array;
  skip_json_blanks(r.s, r.pos);
  if (!r.at_end() && r.peek() == ']') {
    ++r.pos;
    return true;
  }
  for (;;) {
    v.items.emplace_back();
    // After a comma a value must follow, so [1,] fails here on the bracket.
    if (!value(r, v.items.back(), depth + 1)) return false;
    skip_json_blanks(r.s, r.pos);
    if (r.at_end()) return r.fail("an array without its closing ]");
    if (r.peek() == ']') {
      ++r.pos;
      return true;
    }
    if (r.peek() != ',') return r.fail("expected , or ] in an array");
    ++r.pos;
  }
}

bool object(Reader& r, JsonValue& v, int depth) {
  ++r.pos;  // {
  v.kind = JsonValue::Kind::object;
  skip_json_blanks(r.s, r.pos);
  if (!r.at_end() && r.peek() == '}') {
    ++r.pos;
    return true;
  }
  for (;;) {
    skip_json_blanks(r.s, r.pos);
    if (r.at_end() || r.peek() != '"') return r.fail("expected a member's name in quotes");
    const std::size_t name_at = r.pos;
    std::u32string name;
    if (!string(r, name)) return false;
    for (const std::u32string& m : v.names) {
      if (m == name) {
        r.pos = name_at;
        return r.fail("a member named twice");
      }
    }
    skip_json_blanks(r.s, r.pos);
    if (r.at_end() || r.peek() != ':') return r.fail("expected : after a member's name");
    ++r.pos;
    v.names.push_back(std::move(name));
    v.values.emplace_back();
    if (!value(r, v.values.back(), depth + 1)) return false;
    skip_json_blanks(r.s, r.pos);
    if (r.at_end()) return r.fail("an object without its closing }");
    if (r.peek() == '}') {
      ++r.pos;
      return true;
    }
    if (r.peek() != ',') return r.fail("expected , or } in an object");
    ++r.pos;
  }
}

bool value(Reader& r, JsonValue& v, int depth) {
  skip_json_blanks(r.s, r.pos);
  // Clears whatever the caller's value held before; at is taken after the blanks, so it points at
  // the value itself.
  v = JsonValue{};
  v.at = r.pos;
  // The outermost value has depth 0, so one inside 64 containers is still read and one inside 65
  // is refused before any further recursion.
  if (depth > max_depth) return r.fail("nested deeper than 64");
  if (r.at_end()) return r.fail("a JSON value is missing");
  switch (r.peek()) {
    case '{':
      return object(r, v, depth);
    case '[':
      return array(r, v, depth);
    case '"':
      v.kind = JsonValue::Kind::string;
      return string(r, v.str);
    case 't':
      v.kind = JsonValue::Kind::boolean;
      v.b = true;
      return literal(r, "true");
    case 'f':
      v.kind = JsonValue::Kind::boolean;
      return literal(r, "false");
    case 'n':
      return literal(r, "null");
    default:
      if (r.peek() == '-' || (r.peek() >= '0' && r.peek() <= '9')) return number(r, v);
      return r.fail("not a JSON value");
  }
}

}  // namespace

void skip_json_blanks(std::string_view s, std::size_t& pos) {
  while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t' || s[pos] == '\n' || s[pos] == '\r'))
    ++pos;
}

bool read_json(std::string_view s, std::size_t& pos, JsonValue& v, std::string& why) {
  Reader r{s, pos, {}};
  const bool ok = value(r, v, 0);
  // pos moves on failure too, and v may then be partly filled. Text after the value is not looked
  // at, so a caller can read several values in a row or must check the rest itself.
  pos = r.pos;
  if (!ok) why = r.why;
  return ok;
}

}  // namespace eq
