// The key decoder: plain bytes, ESC sequences (CSI, SS3, Alt+key, the
// terminal's replies, mouse reports) and UTF-8, one complete unit at a time from the held
// bytes. Every path that takes the bytes of a sequence either emits the key
// they name or drops them whole, so no byte of an unknown sequence reaches the
// program as a key; an ESC that starts no sequence is the ESC key.
#include "platform/term/decode.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "graphics/cp437.h"
#include "graphics/screen.h"
#include "platform/keycodes.h"
#include "platform/queue.h"

namespace eq {

namespace {

using Keys = std::deque<int>;

constexpr unsigned char esc = 0x1B;
constexpr std::size_t need_more = 0;  // what take returns for an unfinished unit
constexpr std::size_t max_seq = 64;   // a longer CSI is no key: skipped up to its end
constexpr std::size_t max_reply = 4096;
constexpr std::size_t max_replies = 8;

// Keys are stored as the code of a character, or ext | code for a key
// without one.
constexpr int ext = 0x100;

void push_key(Keys& out, int key) {
  if (key & ext) out.push_back(key::extended);
  out.push_back(key & 0xFF);
}

unsigned char at(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}

bool is_param(unsigned char b) {
  return b >= 0x30 && b <= 0x3F;
}
bool is_inter(unsigned char b) {
  return b >= 0x20 && b <= 0x2F;
}
bool is_final(unsigned char b) {
  return b >= 0x40 && b <= 0x7E;
}

void keep_reply(Decoder& dec, std::string_view s) {
  if (dec.replies.size() < max_replies) dec.replies.emplace_back(s);
}

// The PC's extended code of Alt with a key, 0 for none.
int alt_code(unsigned char c) {
  const int code = key::alt_code(c);
  return code == 0 ? 0 : ext | code;
}

// The first number of a CSI's parameters (1 when there is none), or -1 when
// the parameters are private ("?", ">", ...): replies, not keys.
int first_param(std::string_view params) {
  if (!params.empty() && at(params, 0) >= 0x3C) return -1;
  int n = 0;
  bool any = false;
  for (char c : params) {
    if (c < '0' || c > '9') break;
    if (n < 1000) n = n * 10 + (c - '0');
    any = true;
  }
  return any ? n : 1;
}

// ESC [ n ~ keys.
int tilde_key(int n) {
  switch (n) {
    case 1:
    case 7:
      return ext | key::home;
    case 2:
      return ext | key::ins;
    case 3:
      return ext | key::del;
    case 4:
    case 8:
      return ext | key::end;
    case 5:
      return ext | key::pgup;
    case 6:
      return ext | key::pgdn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return ext | (key::f1 + n - 11);  // F1-F5
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return ext | (key::f6 + n - 17);  // F6-F10
    case 23:
      return ext | key::f11;
    case 24:
      return ext | key::f12;
    default:
      return 0;
  }
}

// The arrows, Home and End, which end CSI and SS3 sequences alike; 0 for
// any other final byte.
int cursor_key(unsigned char final) {
  switch (final) {
    case 'A':
      return ext | key::up;
    case 'B':
      return ext | key::down;
    case 'C':
      return ext | key::right;
    case 'D':
      return ext | key::left;
    case 'H':
      return ext | key::home;
    case 'F':
      return ext | key::end;
    default:
      return 0;
  }
}

// A complete CSI sequence's key, 0 for none. Modifiers (the second parameter)
// are ignored: Shift+Up is Up.
int csi_key(std::string_view params, unsigned char final) {
  const int n = first_param(params);
  if (n < 0) return 0;
  if (int k = cursor_key(final)) return k;
  switch (final) {
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return n == 1 ? ext | (key::f1 + final - 'P') : 0;  // F1-F4 with modifiers
    case 'Z':
      return ext | key::shift_tab;
    case '~':
      return tilde_key(n);
    default:
      return 0;
  }
}

// ESC O x keys: the cursor keys in application mode, F1-F4, the keypad.
int ss3_key(unsigned char final) {
  if (int k = cursor_key(final)) return k;
  switch (final) {
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return ext | (key::f1 + final - 'P');
    case 'M':
      return key::enter;  // keypad Enter
    case 'X':
      return '=';
    case 'j':
      return '*';
    case 'k':
      return '+';
    case 'l':
      return ',';
    case 'm':
      return '-';
    case 'n':
      return '.';
    case 'o':
      return '/';
    default:
      return final >= 'p' && final <= 'y' ? '0' + (final - 'p') : 0;
  }
}

constexpr int max_report = 100000;  // a larger position in a mouse report is no cell or pixel

// Queues a move, or puts it in the place of the move queued just before it
// by this call with the same buttons held.
void push_move(Decoder& dec, const Pointer& p, Keys& out) {
  const std::size_t n = out.size();
  if (dec.move_end != 0 && dec.move_end == n && out[n - 1] == p.amount) {
    out[n - 3] = p.x;
    out[n - 2] = p.y;
    return;
  }
  push_pointer(out, p);
  dec.move_end = out.size();
}

// One mouse report: button code cb as the terminal sends it (its low two
// bits the button, 3 for none; +32 motion, +64 wheel, +128 the buttons past
// the wheel), at column or pixel (u, v) counted from 1, a press or a
// release. What the view has no use for (sideways wheels, the extra
// buttons) is dropped.
void push_report(Decoder& dec, int cb, int u, int v, bool release, Keys& out) {
  if (!dec.mouse || (cb & 128) != 0) return;
  int x = -1, y = -1;
  map_report(dec.map, u - dec.map.origin, v - dec.map.origin, x, y);
  Pointer p;
  p.x = static_cast<std::int16_t>(x);
  p.y = static_cast<std::int16_t>(y);
  const int low = cb & 3;
  if (cb & 64) {
    if (release || low > 1) return;  // a notch has no release; 66 and 67 are sideways
    p.kind = Pointer::Kind::wheel;
    p.amount = low == 0 ? 1 : -1;  // 64: away from the user
  } else if (cb & 32) {
    p.kind = Pointer::Kind::move;
    p.amount = low == 3 ? 0 : 1 << low;  // the held button's bit: left 1, middle 2, right 4
    push_move(dec, p, out);
    return;
  } else if (release) {
    p.kind = Pointer::Kind::release;
    p.amount = low == 3 ? 0 : low + 1;
  } else {
    p.kind = Pointer::Kind::press;
    p.amount = low + 1;
  }
  push_pointer(out, p);
  dec.move_end = 0;
}

// The parameters of an SGR mouse report after its "<": exactly three
// numbers, button;column;row. false for anything else.
bool sgr_fields(std::string_view params, int (&f)[3]) {
  int k = 0;
  std::size_t i = 0;
  for (;;) {
    if (k == 3) return false;
    if (i >= params.size() || params[i] < '0' || params[i] > '9') return false;
    int n = 0;
    while (i < params.size() && params[i] >= '0' && params[i] <= '9') {
      n = std::min(n * 10 + (params[i] - '0'), max_report);
      ++i;
    }
    f[k++] = n;
    if (i == params.size()) return k == 3;
    if (params[i] != ';') return false;
    ++i;
  }
}

// ESC [ M and three bytes: the mouse report of a terminal that knows no SGR
// form, each byte 32 more than its value. Taken whole, so that none of the
// three is a key.
std::size_t take_x10(Decoder& dec, std::string_view s, bool final, Keys& out) {
  if (s.size() < 6) return final ? s.size() : need_more;
  const int cb = at(s, 3) - 32;
  const bool release =
      cb >= 0 && (cb & 3) == 3 && (cb & 96) == 0;  // which button went up is not told
  if (cb >= 0) push_report(dec, cb, at(s, 4) - 32, at(s, 5) - 32, release, out);
  return 6;
}

// ESC [ or ESC O that no sequence follows (the bytes ended, or the next one
// cannot continue it): from a terminal Alt+[ or Alt+O, as the key sends it;
// from a script ESC, with the bracket or O read afresh. The bytes after it
// are read afresh either way.
std::size_t lone_intro(const Decoder& dec, unsigned char c, Keys& out) {
  if (!dec.tty) {
    out.push_back(key::esc);
    return 1;
  }
  push_key(out, alt_code(c));
  return 2;
}

// Each take_ function looks at the held bytes s from a unit's first byte and
// returns how many bytes the unit has, or need_more. With final set (a
// timeout, the end of input) it never returns need_more.

std::size_t take_utf8(std::string_view s, bool final, Keys& out) {
  const unsigned char b = at(s, 0);
  std::size_t len;
  char32_t cp;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
    cp = b & 0x1Fu;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    cp = b & 0x0Fu;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    cp = b & 0x07u;
  } else {
    return 1;  // a stray continuation byte, or one that starts no character
  }
  for (std::size_t k = 1; k < len; ++k) {
    if (k >= s.size()) return final ? s.size() : need_more;
    const unsigned char c = at(s, k);
    if ((c & 0xC0) != 0x80) return k;  // cut short: dropped, the next byte read afresh
    cp = (cp << 6) | (c & 0x3Fu);
  }
  const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
  const bool invalid = cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF);
  if (!overlong && !invalid) {
    const int byte = cp437_from_unicode(cp);
    if (byte >= 0) out.push_back(byte);
  }
  return len;
}

std::size_t take_csi(Decoder& dec, std::string_view s, bool final, Keys& out) {
  std::size_t i = 2;
  while (i < s.size() && is_param(at(s, i))) ++i;
  const std::size_t params_end = i;
  while (i < s.size() && is_inter(at(s, i))) ++i;
  if (i >= s.size()) {
    if (i > max_seq) {
      dec.skipping = true;
      return i;
    }
    if (!final) return need_more;
    if (s.size() == 2) return lone_intro(dec, '[', out);  // ESC [ and nothing after it
    // A mouse report cut off by the wait: should its rest still come, it is
    // dropped up to its final byte rather than read as keys.
    if (at(s, 2) == '<') dec.skipping = true;
    return s.size();
  }
  const unsigned char f = at(s, i);
  if (!is_final(f)) {
    if (i == 2) return lone_intro(dec, '[', out);  // ESC [ then a byte that starts no CSI
    return i;  // broken off by a byte that cannot end it: that byte is read afresh
  }
  if (f == '[' && i == 2) {  // the Linux console's F1-F5: ESC [ [ A to E
    if (s.size() < 4) return final ? 3 : need_more;
    const unsigned char k = at(s, 3);
    if (k >= 'A' && k <= 'E') push_key(out, ext | (key::f1 + k - 'A'));
    return is_final(k) ? 4 : 3;
  }
  if (f == 'M' && i == 2 && dec.mouse) return take_x10(dec, s, final, out);
  const std::string_view params = s.substr(2, params_end - 2);
  const std::string_view inter = s.substr(params_end, i - params_end);
  if (!params.empty() && params[0] == '<' && (f == 'M' || f == 'm') && inter.empty()) {
    int fields[3];
    if (sgr_fields(params.substr(1), fields))  // else malformed: dropped whole
      push_report(dec, fields[0], fields[1], fields[2], f == 'm', out);
    return i + 1;
  }
  if (params_end == i) {
    if (const int key = csi_key(params, f)) push_key(out, key);
  }
  const bool mode = f == 'y' && inter == "$";  // the answer to a DECRQM
  if (!params.empty() && params[0] == '?' && (f == 'c' || mode))
    keep_reply(dec, s.substr(0, i + 1));
  return i + 1;
}

std::size_t take_ss3(Decoder& dec, std::string_view s, bool final, Keys& out) {
  std::size_t i = 2;
  while (i < s.size() && is_param(at(s, i))) ++i;  // modifiers, as some terminals send them
  if (i >= s.size()) {
    if (i > max_seq) {
      dec.skipping = true;
      return i;
    }
    if (!final) return need_more;
    if (s.size() == 2) return lone_intro(dec, 'O', out);  // ESC O and nothing after it
    return s.size();
  }
  const unsigned char f = at(s, i);
  if (!is_final(f)) return i == 2 ? lone_intro(dec, 'O', out) : i;
  if (const int key = ss3_key(f)) push_key(out, key);
  return i + 1;
}

// ESC _ ... ESC \ (or BEL): an application string, as the kitty terminal
// answers a graphics query. Kept as a reply, never seen as keys.
std::size_t take_apc(Decoder& dec, std::string_view s, bool final) {
  for (std::size_t i = 2; i < s.size(); ++i) {
    const unsigned char b = at(s, i);
    if (b == 0x07) {
      keep_reply(dec, s.substr(0, i + 1));
      return i + 1;
    }
    if (b == esc) {
      if (i + 1 >= s.size()) break;
      if (s[i + 1] == '\\') {
        keep_reply(dec, s.substr(0, i + 2));
        return i + 2;
      }
      return i;  // broken off by a new sequence: dropped
    }
  }
  if (s.size() > max_reply) return s.size();  // no reply is this long: dropped
  return final ? s.size() : need_more;
}

std::size_t take_escape(Decoder& dec, std::string_view s, bool final, Keys& out) {
  if (s.size() < 2) {
    if (!final) return need_more;
    out.push_back(key::esc);  // a lone ESC: the ESC key
    return 1;
  }
  const unsigned char c = at(s, 1);
  if (c == '[') return take_csi(dec, s, final, out);
  if (c == 'O') return take_ss3(dec, s, final, out);
  // A script's ESC means ESC; so does ESC before another ESC.
  if (!dec.tty || c == esc) {
    out.push_back(key::esc);
    return 1;
  }
  if (c == '_') return take_apc(dec, s, final);
  if (const int key = alt_code(c)) {
    push_key(out, key);
    return 2;
  }
  // ESC then a key that starts no sequence and has no Alt code (a blank, a
  // control byte, a non-ASCII character): the ESC key, then that key read
  // afresh, as they were typed.
  out.push_back(key::esc);
  return 1;
}

std::size_t take(Decoder& dec, std::string_view s, bool final, Keys& out) {
  const unsigned char b = at(s, 0);
  if (dec.skipping) {
    if (is_param(b) || is_inter(b)) return 1;
    dec.skipping = false;
    if (is_final(b)) return 1;
  }
  const bool lf_after_cr = b == '\n' && dec.after_cr;
  dec.after_cr = b == '\r';
  if (lf_after_cr) return 1;  // CR LF is one Enter
  if (b == esc) return take_escape(dec, s, final, out);
  if (b >= 0x80) return take_utf8(s, final, out);
  switch (b) {
    case '\r':
    case '\n':
      out.push_back(key::enter);
      break;
    case 0x7F:
    case 0x08:
      out.push_back(key::backspace);
      break;
    case 0x00:
      push_key(out, ext | key::ctrl_at);
      break;  // Ctrl+@, as the PC gives it: never a bare 0
    default:
      out.push_back(b);
      break;
  }
  return 1;
}

void run(Decoder& dec, bool final, Keys& keys) {
  dec.move_end = 0;  // the reader may have taken keys since the last call
  std::size_t pos = 0;
  while (pos < dec.held.size()) {
    const std::size_t n = take(dec, std::string_view(dec.held).substr(pos), final, keys);
    if (n == need_more) break;
    pos += n;
  }
  dec.held.erase(0, pos);
}

// Along one side: the screen pixel under report position u, or -1. In 64
// bits: positions come from the terminal, up to max_report.
int map_axis(int u, int at, int len, int unit, int screen) {
  if (len <= 0 || unit <= 0) return -1;
  const long long twice = 2LL * u * unit + unit - 2LL * at;  // twice the centre, from the edge
  if (twice < 0 || twice >= 2LL * len) return -1;
  return static_cast<int>(twice * screen / (2LL * len));
}

}  // namespace

void map_report(const PointerMap& m, int u, int v, int& x, int& y) {
  x = map_axis(u, m.x, m.w, m.uw, Screen::width);
  y = map_axis(v, m.y, m.h, m.uh, Screen::height);
  if (x < 0 || y < 0) x = y = -1;
}

void decode(Decoder& dec, std::string_view bytes, std::deque<int>& keys) {
  dec.held.append(bytes);
  run(dec, false, keys);
}

bool decode_waiting(const Decoder& dec) {
  return !dec.held.empty();
}

void decode_timeout(Decoder& dec, std::deque<int>& keys) {
  run(dec, true, keys);
  assert(dec.held.empty() && "a timeout finishes every held sequence");
}

}  // namespace eq
