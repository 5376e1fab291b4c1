// Console services over a Platform: text goes to the back end in text mode
// and onto the graphics screen while graphics is on; typed answers come from
// one line buffer filled by a small line editor over the key queue.
#include "console/console.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/keycodes.h"

namespace eq {

namespace {

constexpr std::size_t max_line = 4096;  // longer typing is not taken

bool is_blank(unsigned char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

// Reads one line from the keys: echoes what is typed, Backspace rubs out the
// last character, Enter ends the line. Extended keys are ignored. The end of
// input ends a line that holds something as Enter would (a script's last line
// often has no line feed); an empty line has nothing to give, so the end goes on.
std::string edit_line(Ctx& c) {
  std::string s;
  for (;;) {
    int k = 0;
    try {
      k = getch(c);
      if (k == key::extended) {
        getch(c);  // the extended code of a key without a character
        continue;
      }
    } catch (const EndOfInput&) {
      if (s.empty()) throw;
      k = key::enter;  // a last line without its Enter
    }
    if (k == key::enter) {
      print(c, "\n");
      return s;
    }
    if (k == key::backspace) {
      if (!s.empty()) {
        s.pop_back();
        print(c, "\b \b");
      }
      continue;
    }
    if (k == key::tab) k = ' ';  // a blank like any other, and easy to rub out
    if (k < 32 || k == 127) continue;
    if (s.size() >= max_line) continue;
    s.push_back(static_cast<char>(k));
    print(c, std::string_view(&s.back(), 1));
  }
}

// Skips blanks and empty lines, typing new lines as needed, so that the
// buffer's next byte starts a field.
void skip_blanks(Ctx& c) {
  for (;;) {
    while (c.pos < c.line.size() && is_blank(static_cast<unsigned char>(c.line[c.pos]))) ++c.pos;
    if (c.pos < c.line.size()) return;
    c.line = edit_line(c);
    c.pos = 0;
  }
}

}  // namespace

[[noreturn]] void end_program(int status) {
  throw ProgramEnd{status};
}

void clrscr(Ctx& c) {
  c.plat.clear_text();
}

void print(Ctx& c, std::string_view bytes) {
  if (c.screen.on) {
    draw_text(c.screen, bytes);
  } else {
    c.plat.write_text(bytes);
  }
}

void printfmt(Ctx& c, const char* fmt, ...) {
  char small[512];
  std::va_list ap;
  va_start(ap, fmt);
  std::va_list ap2;
  va_copy(ap2, ap);
  int n = std::vsnprintf(small, sizeof small, fmt, ap);
  va_end(ap);
  if (n < 0) {
    va_end(ap2);
    return;
  }
  if (static_cast<std::size_t>(n) < sizeof small) {
    va_end(ap2);
    print(c, std::string_view(small, static_cast<std::size_t>(n)));
    return;
  }
  std::vector<char> big(static_cast<std::size_t>(n) + 1);
  std::vsnprintf(big.data(), big.size(), fmt, ap2);
  va_end(ap2);
  print(c, std::string_view(big.data(), static_cast<std::size_t>(n)));
}

void print_glyphs(Ctx& c, std::string_view bytes) {
  if (c.screen.on) {
    draw_glyphs(c.screen, bytes);
  } else {
    c.plat.write_glyphs(bytes);
  }
}

int getch(Ctx& c) {
  show_screen(c);
  return c.plat.read_key();
}

int get_input(Ctx& c, Pointer& p) {
  show_screen(c);
  return c.plat.read_input(p);
}

int getche(Ctx& c) {
  int k = getch(c);
  char ch = static_cast<char>(k);
  print(c, std::string_view(&ch, 1));
  return k;
}

void scan_word(Ctx& c, std::string& word) {
  skip_blanks(c);
  std::size_t b = c.pos;
  while (c.pos < c.line.size() && !is_blank(static_cast<unsigned char>(c.line[c.pos]))) ++c.pos;
  word.assign(c.line, b, c.pos - b);
}

std::size_t float_at(const char* s, float& v) {
  char* e = nullptr;
  const float r = std::strtof(s, &e);
  if (e == s) return 0;
  v = r;
  return static_cast<std::size_t>(e - s);
}

bool scan_float(Ctx& c, float& v) {
  skip_blanks(c);
  const std::size_t n = float_at(c.line.c_str() + c.pos, v);
  c.pos += n;
  return n > 0;
}

bool scan_int(Ctx& c, std::int32_t& v) {
  skip_blanks(c);
  std::size_t i = c.pos;
  bool neg = false;
  if (i < c.line.size() && (c.line[i] == '+' || c.line[i] == '-')) neg = c.line[i++] == '-';
  std::size_t digits = i;
  std::uint64_t mag = 0;
  while (i < c.line.size() && c.line[i] >= '0' && c.line[i] <= '9') {
    if (mag <= (std::uint64_t{1} << 32)) mag = mag * 10 + static_cast<unsigned>(c.line[i] - '0');
    ++i;
  }
  if (i == digits) return false;
  if (mag > (neg ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1)) return false;
  v = neg ? static_cast<std::int32_t>(-static_cast<std::int64_t>(mag))
          : static_cast<std::int32_t>(mag);
  c.pos = i;
  return true;
}

bool scan_comma(Ctx& c) {
  std::size_t i = c.pos;
  while (i < c.line.size() && is_blank(static_cast<unsigned char>(c.line[i]))) ++i;
  if (i == c.line.size() || c.line[i] != ',') return false;
  c.pos = i + 1;
  return true;
}

void discard_input(Ctx& c) {
  c.line.clear();
  c.pos = 0;
}

std::string_view unread_input(const Ctx& c) {
  return std::string_view(c.line).substr(std::min(c.pos, c.line.size()));
}

void sound(Ctx& c, unsigned hz) {
  c.plat.sound(hz);
}
void nosound(Ctx& c) {
  c.plat.nosound();
}
void delay(Ctx& c, unsigned ms) {
  show_screen(c);
  c.plat.delay(ms);
}

void show_screen(Ctx& c) {
  if (c.screen.on && c.screen.dirty) {
    c.plat.present(c.screen);
    c.screen.dirty = false;
  }
}

void show_status(Ctx& c, const Status& parts) {
  c.plat.status(parts);
}

std::uint64_t now_ms(Ctx& c) {
  return c.plat.now_ms();
}

}  // namespace eq
