// Key translation for the SDL window, in one switch: the extended codes are
// those of the PC keyboard BIOS, so the window's keys read as a PC's do.
#include "platform/window/keys.h"

#include "graphics/cp437.h"
#include "platform/keycodes.h"

namespace eq {

namespace {

// The extended code of the keypad key with NumLock off, or 0.
int keypad_code(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_KP_7:
      return key::home;
    case SDL_SCANCODE_KP_8:
      return key::up;
    case SDL_SCANCODE_KP_9:
      return key::pgup;
    case SDL_SCANCODE_KP_4:
      return key::left;
    case SDL_SCANCODE_KP_6:
      return key::right;
    case SDL_SCANCODE_KP_1:
      return key::end;
    case SDL_SCANCODE_KP_2:
      return key::down;
    case SDL_SCANCODE_KP_3:
      return key::pgdn;
    case SDL_SCANCODE_KP_0:
      return key::ins;
    case SDL_SCANCODE_KP_PERIOD:
      return key::del;
    default:
      return 0;
  }
}

// The extended code of a key without a character, or 0.
int extended_code(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_HOME:
      return key::home;
    case SDLK_UP:
      return key::up;
    case SDLK_PAGEUP:
      return key::pgup;
    case SDLK_LEFT:
      return key::left;
    case SDLK_RIGHT:
      return key::right;
    case SDLK_END:
      return key::end;
    case SDLK_DOWN:
      return key::down;
    case SDLK_PAGEDOWN:
      return key::pgdn;
    case SDLK_INSERT:
      return key::ins;
    case SDLK_DELETE:
      return key::del;
    case SDLK_F11:
      return key::f11;
    case SDLK_F12:
      return key::f12;
    default:
      if (sym >= SDLK_F1 && sym <= SDLK_F10) return key::f1 + (sym - SDLK_F1);
      return 0;
  }
}

// Control characters that make no text event.
int control_code(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return key::enter;
    case SDLK_ESCAPE:
      return key::esc;
    case SDLK_BACKSPACE:
      return key::backspace;
    case SDLK_TAB:
      return key::tab;
    default:
      return -1;
  }
}

void push_extended(std::deque<int>& keys, int code) {
  keys.push_back(key::extended);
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
      push_extended(keys, key::alt_code(static_cast<unsigned char>('a' + letter)));
      return true;
    }
    if (ctrl) {
      keys.push_back(letter + 1);  // Ctrl+A is 1
      return true;
    }
  }
  if (alt && k.sym >= SDLK_0 && k.sym <= SDLK_9) {
    push_extended(keys, key::alt_code(static_cast<unsigned char>('0' + (k.sym - SDLK_0))));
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
