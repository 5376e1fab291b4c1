// The checks of a record's fields for add and add -; see record.h.
#include "tool/record.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "eqn/check.h"
#include "eqn/typed.h"
#include "tool/args.h"
#include "tool/blur.h"
#include "tool/escape.h"
#include "tool/warn.h"

namespace eq {

namespace {

bool refuse(Said& said, std::string why) {
  said.refusal.push_back(std::move(why));
  return false;
}

// The bytes as the record's text: no NUL, and room for the one that ends it.
bool fits(const std::string& bytes, Said& said) {
  if (bytes.find('\0') != std::string::npos)
    return refuse(said, "the equation cannot hold the byte \\x00: it would end the text");
  if (bytes.size() >= eqn_size)
    return refuse(
        said, "the equation has " + std::to_string(bytes.size()) + " characters: at most 200 fit");
  return true;
}

}  // namespace

bool typed_equation(const std::string& arg, std::string& bytes, Said& said) {
  if (arg.empty()) return refuse(said, "the equation is empty");
  for (std::size_t i = 0; i < arg.size(); ++i) {
    const auto ch = static_cast<unsigned char>(arg[i]);
    if (ch < 0x20 || ch == 0x7F) {
      char why[96];
      std::snprintf(why, sizeof why,
                    "the equation holds the control byte 0x%02x at character %zu: ", ch, i + 1);
      return refuse(said, why + ("write it as " + escape_text(arg.substr(i, 1))));
    }
  }
  std::size_t bad = 0;
  if (!unescape_text(arg, bytes, bad))
    return refuse(said, "the backslash at character " + std::to_string(bad + 1) +
                            " of the equation starts none of the escapes \\\\, \\t, \\n, \\xHH");
  return true;
}

bool make_record(const std::string& bytes, Superscripts sup, const std::string& blur,
                 const std::string& colour, eqns& ss, Said& said, bool stored) {
  if (!fits(bytes, said)) return false;
  Typed t;
  if (stored && check_equation(bytes).fault == Fault::none) {
    t.how = How::as_typed;
    t.text = bytes;
  } else {
    t = read_typed(bytes, sup, escape_text);
  }
  if (t.how == How::refused) {
    said.refusal.push_back(t.refusal);
    if (!t.hint.empty()) said.refusal.push_back(t.hint);
    return false;
  }
  ss = eqns{};  // zeros after the text's NUL, as add has always stored them
  if (!blur_arg(blur, ss.blur))
    return refuse(said, "the blur '" + escape_text(blur) + "' is not a number");
  std::int16_t c = 0;
  if (!colour_arg(colour, c))
    return refuse(said, "the colour '" + escape_text(colour) +
                            "' is not a code from 0 to 15 or one of " + colour_names_line());
  if (t.how == How::read_as) {
    said.warnings.push_back(read_as_line(t, escape_text));
    if (!t.hint.empty()) said.warnings.push_back(t.hint);
  }
  for (std::string& w : add_warnings(blur, ss.blur, c)) said.warnings.push_back(std::move(w));
  // Stored as the menu stores it, so that a listed store is copied whole.
  std::memcpy(ss.eqn, t.text.c_str(), t.text.size() + 1);
  ss.color = c;
  return true;
}

}  // namespace eq
