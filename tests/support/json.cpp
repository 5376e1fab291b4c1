// The tests' JSON reader; see json.h.
#include "support/json.h"

#include <cstdint>

namespace eqtest {

namespace {

// Reads JSON by recursive descent over one string with a single cursor i. parse_json starts value,
// which picks the kind from the first character and calls itself for array items and object
// members. Each parsing routine moves i past what it took and returns false on failure, which its
// callers pass straight up. string and number read their first character unchecked, so value looks
// at it before calling them. After the top value, parse_json accepts only blanks up to the end.
struct Reader {
  const std::string& s;
  std::size_t i = 0;
  std::string error;

  // Keeps the first message, because the innermost failure is reported first and callers may add a
  // vaguer one on the way out, as "expected a key" after a bad escape in that key.
  bool fail(const std::string& why) {
    if (error.empty()) error = "at byte " + std::to_string(i) + ": " + why;
    return false;
  }
  void blanks() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  }
  // i stops at the first byte that differs, so the text nul fails at byte 3. What follows the word
  // is left to the caller, which is where truex is refused.
  bool word(const char* w) {
    for (std::size_t k = 0; w[k] != '\0'; ++k, ++i)
      if (i >= s.size() || s[i] != w[k]) return fail(std::string("expected ") + w);
    return true;
  }
  // cp is no surrogate and at most 0x10FFFF, as string ensures. For example 0xE9 becomes C3 A9:
  // 0xE9 >> 6 is 3 and the low six bits are 0x29.
  static void utf8(std::uint32_t cp, std::string& out) {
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
  bool hex4(std::uint32_t& v) {
    v = 0;
    for (int k = 0; k < 4; ++k, ++i) {
      if (i >= s.size()) return fail("short \\u escape");
      const char c = s[i];
      const int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
      if (d < 0) return fail("bad hex digit in \\u escape");
      v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return true;
  }
  // One UTF-8 sequence at i, checked for its form; copied to out.
  bool utf8_char(std::string& out) {
    const auto lead = static_cast<unsigned char>(s[i]);
    // The top bits of the first byte give the length, as 0xC3 >> 5 is 6 for two bytes; 0 marks a
    // byte that cannot begin a sequence.
    const int n = lead < 0x80         ? 1
                  : (lead >> 5) == 6  ? 2
                  : (lead >> 4) == 14 ? 3
                  : (lead >> 3) == 30 ? 4
                                      : 0;
    if (n == 0 || i + static_cast<std::size_t>(n) > s.size()) return fail("bad UTF-8");
    for (int k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) >> 6) != 2)
        return fail("bad UTF-8");
    out.append(s, i, static_cast<std::size_t>(n));
    i += static_cast<std::size_t>(n);
    return true;
  }
  // Appends to out without clearing it, so callers pass an empty string.
  bool string(std::string& out) {
    ++i;  // the opening quote
    while (true) {
      if (i >= s.size()) return fail("unterminated string");
      const auto c = static_cast<unsigned char>(s[i]);
      if (c == '"') {
        ++i;
        return true;
      }
      if (c < 0x20) return fail("raw control character in a string");
      if (c != '\\') {
        if (!utf8_char(out)) return false;
        continue;
      }
      if (++i >= s.size()) return fail("unterminated escape");
      const char e = s[i++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          std::uint32_t cp = 0;
          if (!hex4(cp)) return false;
          if (cp >= 0xD800 && cp < 0xDC00) {
            std::uint32_t low = 0;
            if (!word("\\u") || !hex4(low) || low < 0xDC00 || low >= 0xE000)
              return fail("lone high surrogate");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp < 0xE000) {
            return fail("lone low surrogate");
          }
          utf8(cp, out);
          break;
        }
        default:
          return fail("unknown escape");
      }
    }
  }
  bool digits() {
    const std::size_t from = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i > from || fail("expected a digit");
  }
  bool number(std::string& out) {
    const std::size_t from = i;
    if (s[i] == '-') ++i;
    // A leading 0 stands alone: 01 is read as 0, and the 1 left over is refused by the caller.
    if (i < s.size() && s[i] == '0') {
      ++i;
    } else if (!digits()) {
      return false;
    }
    if (i < s.size() && s[i] == '.' && (++i, !digits())) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
      ++i;
      if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
      if (!digits()) return false;
    }
    out = s.substr(from, i - from);
    return true;
  }
  bool value(Json& v, int depth) {
    // Bounds the recursion: the outermost value has depth 0, so 65 nested arrays pass only if the
    // innermost is empty.
    if (depth > 64) return fail("nested too deep");
    blanks();
    if (i >= s.size()) return fail("expected a value");
    const char c = s[i];
    // v.kind is not set, since callers pass a fresh Json whose kind is already null.
    if (c == 'n') return word("null");
    if (c == 't' || c == 'f') {
      v.kind = Json::Kind::boolean;
      v.b = c == 't';
      return word(c == 't' ? "true" : "false");
    }
    if (c == '"') {
      v.kind = Json::Kind::string;
      return string(v.text);
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
      v.kind = Json::Kind::number;
      return number(v.text);
    }
    if (c == '[') {
      v.kind = Json::Kind::array;
      ++i;
      blanks();
      // An empty array is accepted only here, before the loop; after a comma value must find an
      // item, so [1,] is refused.
      if (i < s.size() && s[i] == ']') return ++i, true;
      while (true) {
        // The item is parsed in place. The recursion adds only to the item's own containers, so
        // the reference from back() stays valid.
        v.items.emplace_back();
        if (!value(v.items.back(), depth + 1)) return false;
        blanks();
        if (i < s.size() && s[i] == ',') {
          ++i;
        } else if (i < s.size() && s[i] == ']') {
          return ++i, true;
        } else {
          return fail("expected , or ]");
        }
      }
    }
    if (c == '{') {
      v.kind = Json::Kind::object;
      ++i;
      blanks();
      if (i < s.size() && s[i] == '}') return ++i, true;
      while (true) {
        blanks();
        std::string key;
        if (i >= s.size() || s[i] != '"' || !string(key)) return fail("expected a key");
        // Without this test emplace would silently keep the first of two equal keys while keys
        // listed both.
        if (v.at.count(key) != 0) return fail("key " + key + " twice");
        blanks();
        if (i >= s.size() || s[i] != ':') return fail("expected :");
        ++i;
        Json item;
        if (!value(item, depth + 1)) return false;
        v.keys.push_back(key);
        v.at.emplace(key, std::move(item));
        blanks();
        if (i < s.size() && s[i] == ',') {
          ++i;
        } else if (i < s.size() && s[i] == '}') {
          return ++i, true;
        } else {
          return fail("expected , or }");
        }
      }
    }
    return fail("unexpected character");
  }
};

}  // namespace

// out is reset first and may be left partly filled on failure; error comes back empty on success.
bool parse_json(const std::string& s, Json& out, std::string& error) {
  Reader r{s, 0, ""};
  out = Json{};
  bool ok = r.value(out, 0);
  if (ok) {
    r.blanks();
    if (r.i != s.size()) ok = r.fail("text after the value");
  }
  error = r.error;
  return ok;
}

}  // namespace eqtest
