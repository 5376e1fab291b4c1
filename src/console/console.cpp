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
std::string edit_line(Ctx& ctx) {
  std::string s;
  for (;;) {
    int k = 0;
    try {
      k = getch(ctx);
      if (k == key::extended) {
        getch(ctx);  // the extended code of a key without a character
        continue;
      }
    } catch (const EndOfInput&) {
      if (s.empty()) throw;
      k = key::enter;  // a last line without its Enter
    }
    if (k == key::enter) {
      print(ctx, "\n");
      return s;
    }
    if (k == key::backspace) {
      if (!s.empty()) {
        s.pop_back();
        print(ctx, "\b \b");
      }
      continue;
    }
    if (k == key::tab) k = ' ';  // a blank like any other, and easy to rub out
    if (k < 32 || k == 127) continue;
    if (s.size() >= max_line) continue;
    s.push_back(static_cast<char>(k));
    print(ctx, std::string_view(&s.back(), 1));
  }
}

// Skips blanks and empty lines, typing new lines as needed, so that the
// buffer's next byte starts a field.
void skip_blanks(Ctx& ctx) {
  for (;;) {
    while (ctx.pos < ctx.line.size() && is_blank(static_cast<unsigned char>(ctx.line[ctx.pos])))
      ++ctx.pos;
    if (ctx.pos < ctx.line.size()) return;
    ctx.line = edit_line(ctx);
    ctx.pos = 0;
  }
}

}  // namespace

[[noreturn]] void end_program(int status) {
  throw ProgramEnd{status};
}

void clrscr(Ctx& ctx) {
  ctx.plat.clear_text();
}

void print(Ctx& ctx, std::string_view bytes) {
  if (ctx.screen.on) {
    draw_text(ctx.screen, bytes);
  } else {
    ctx.plat.write_text(bytes);
  }
}

void printfmt(Ctx& ctx, const char* fmt, ...) {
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
    print(ctx, std::string_view(small, static_cast<std::size_t>(n)));
    return;
  }
  std::vector<char> big(static_cast<std::size_t>(n) + 1);
  std::vsnprintf(big.data(), big.size(), fmt, ap2);
  va_end(ap2);
  print(ctx, std::string_view(big.data(), static_cast<std::size_t>(n)));
}

void print_glyphs(Ctx& ctx, std::string_view bytes) {
  if (ctx.screen.on) {
    draw_glyphs(ctx.screen, bytes);
  } else {
    ctx.plat.write_glyphs(bytes);
  }
}

int getch(Ctx& ctx) {
  show_screen(ctx);
  return ctx.plat.read_key();
}

int get_input(Ctx& ctx, Pointer& p) {
  show_screen(ctx);
  return ctx.plat.read_input(p);
}

int getche(Ctx& ctx) {
  int k = getch(ctx);
  char ch = static_cast<char>(k);
  print(ctx, std::string_view(&ch, 1));
  return k;
}

void scan_word(Ctx& ctx, std::string& word) {
  skip_blanks(ctx);
  std::size_t b = ctx.pos;
  while (ctx.pos < ctx.line.size() && !is_blank(static_cast<unsigned char>(ctx.line[ctx.pos])))
    ++ctx.pos;
  word.assign(ctx.line, b, ctx.pos - b);
}

std::size_t float_at(const char* s, float& v) {
  char* e = nullptr;
  const float r = std::strtof(s, &e);
  if (e == s) return 0;
  v = r;
  return static_cast<std::size_t>(e - s);
}

bool scan_float(Ctx& ctx, float& v) {
  skip_blanks(ctx);
  const std::size_t n = float_at(ctx.line.c_str() + ctx.pos, v);
  ctx.pos += n;
  return n > 0;
}

bool scan_int(Ctx& ctx, std::int32_t& v) {
  skip_blanks(ctx);
  std::size_t i = ctx.pos;
  bool neg = false;
  if (i < ctx.line.size() && (ctx.line[i] == '+' || ctx.line[i] == '-')) neg = ctx.line[i++] == '-';
  std::size_t digits = i;
  std::uint64_t mag = 0;
  while (i < ctx.line.size() && ctx.line[i] >= '0' && ctx.line[i] <= '9') {
    if (mag <= (std::uint64_t{1} << 32)) mag = mag * 10 + static_cast<unsigned>(ctx.line[i] - '0');
    ++i;
  }
  if (i == digits) return false;
  if (mag > (neg ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1)) return false;
  v = neg ? static_cast<std::int32_t>(-static_cast<std::int64_t>(mag))
          : static_cast<std::int32_t>(mag);
  ctx.pos = i;
  return true;
}

bool scan_comma(Ctx& ctx) {
  std::size_t i = ctx.pos;
  while (i < ctx.line.size() && is_blank(static_cast<unsigned char>(ctx.line[i]))) ++i;
  if (i == ctx.line.size() || ctx.line[i] != ',') return false;
  ctx.pos = i + 1;
  return true;
}

void discard_input(Ctx& ctx) {
  ctx.line.clear();
  ctx.pos = 0;
}

std::string_view unread_input(const Ctx& ctx) {
  return std::string_view(ctx.line).substr(std::min(ctx.pos, ctx.line.size()));
}

void sound(Ctx& ctx, unsigned hz) {
  ctx.plat.sound(hz);
}
void nosound(Ctx& ctx) {
  ctx.plat.nosound();
}
void delay(Ctx& ctx, unsigned ms) {
  show_screen(ctx);
  ctx.plat.delay(ms);
}

void show_screen(Ctx& ctx) {
  if (ctx.screen.on && ctx.screen.dirty) {
    ctx.plat.present(ctx.screen);
    ctx.screen.dirty = false;
  }
}

void show_status(Ctx& ctx, const Status& parts) {
  ctx.plat.status(parts);
}

std::uint64_t now_ms(Ctx& ctx) {
  return ctx.plat.now_ms();
}

}  // namespace eq
