// Key translation for the SDL window, in one switch: the extended codes are
// those of the PC keyboard BIOS, so the window's keys read as a PC's do.
#include "platform/window/keys.h"

#include <array>

#include "graphics/cp437.h"

namespace eq {

namespace {

// PC scan codes of the letters a..z, which Alt+letter reports.
constexpr std::array<int, 26> letter_scan = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                             49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// The extended code of the keypad key with NumLock off, or 0.
int keypad_code(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_KP_7:
      return 71;  // Home
    case SDL_SCANCODE_KP_8:
      return 72;  // Up
    case SDL_SCANCODE_KP_9:
      return 73;  // PgUp
    case SDL_SCANCODE_KP_4:
      return 75;  // Left
    case SDL_SCANCODE_KP_6:
      return 77;  // Right
    case SDL_SCANCODE_KP_1:
      return 79;  // End
    case SDL_SCANCODE_KP_2:
      return 80;  // Down
    case SDL_SCANCODE_KP_3:
      return 81;  // PgDn
    case SDL_SCANCODE_KP_0:
      return 82;  // Ins
    case SDL_SCANCODE_KP_PERIOD:
      return 83;  // Del
    default:
      return 0;
  }
}

// The extended code of a key without a character, or 0.
int extended_code(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_HOME:
      return 71;
    case SDLK_UP:
      return 72;
    case SDLK_PAGEUP:
      return 73;
    case SDLK_LEFT:
      return 75;
    case SDLK_RIGHT:
      return 77;
    case SDLK_END:
      return 79;
    case SDLK_DOWN:
      return 80;
    case SDLK_PAGEDOWN:
      return 81;
    case SDLK_INSERT:
      return 82;
    case SDLK_DELETE:
      return 83;
    case SDLK_F11:
      return 133;
    case SDLK_F12:
      return 134;
    default:
      if (sym >= SDLK_F1 && sym <= SDLK_F10) return 59 + (sym - SDLK_F1);
      return 0;
  }
}

// Control characters that make no text event.
int control_code(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return 13;
    case SDLK_ESCAPE:
      return 27;
    case SDLK_BACKSPACE:
      return 8;
    case SDLK_TAB:
      return 9;
    default:
      return -1;
  }
}

void push_extended(std::deque<int>& keys, int code) {
  keys.push_back(0);
  keys.push_back(code);
}

}  // namespace

bool key_codes(const SDL_Keysym& k, std::deque<int>& keys) {
  const bool numlock = (k.mod & KMOD_NUM) != 0;
  // AltGr on X11 reports MODE; it makes characters, not Alt codes.
  const bool alt = (k.mod & KMOD_ALT) != 0 && (k.mod & KMOD_MODE) == 0;
  const bool ctrl = (k.mod & KMOD_CTRL) != 0;

  if (!numlock) {
    if (const int code = keypad_code(k.scancode)) {
      push_extended(keys, code);
      return true;
    }
  }
  if (const int code = extended_code(k.sym)) {
    push_extended(keys, code);
    return true;
  }
  if (const int code = control_code(k.sym); code >= 0) {
    keys.push_back(code);
    return true;
  }
  if (k.sym >= SDLK_a && k.sym <= SDLK_z) {
    const int letter = k.sym - SDLK_a;
    if (alt) {
      push_extended(keys, letter_scan[static_cast<std::size_t>(letter)]);
      return true;
    }
    if (ctrl) {
      keys.push_back(letter + 1);  // Ctrl+A is 1
      return true;
    }
  }
  if (alt && k.sym >= SDLK_0 && k.sym <= SDLK_9) {
    push_extended(keys, k.sym == SDLK_0 ? 129 : 120 + (k.sym - SDLK_1));  // Alt+1 is 120
    return true;
  }
  return false;
}

void text_codes(std::string_view utf8, std::deque<int>& keys) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int extra = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= utf8.size()) {
      ++i;  // a stray continuation byte or a cut character
      continue;
    }
    char32_t u = extra == 0 ? b : static_cast<char32_t>(b & (0x3F >> extra));
    for (int j = 1; j <= extra; ++j)
      u = u << 6 | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(j)]) & 0x3F);
    i += static_cast<std::size_t>(extra) + 1;
    if (u >= 0x20 && u < 0x7F)
      keys.push_back(static_cast<int>(u));
    else if (const int code = cp437_from_unicode(u); code >= 0)
      keys.push_back(code);
  }
}

}  // namespace eq
