// Window keys to key codes, from SDL's key and text events, without a display.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "platform/window/keys.h"

namespace eq {
namespace {

// Scancode and keycode are passed separately so that a case can make them disagree, as the keypad
// Home row does with SDL_SCANCODE_KP_7 and SDLK_HOME.
SDL_Keysym key(SDL_Scancode sc, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  // Value-initialised, so the fields not set below are zero rather than indeterminate.
  SDL_Keysym k{};
  k.scancode = sc;
  k.sym = sym;
  k.mod = mod;
  return k;
}

// Modifiers decide several rows: keypad 8 gives 0, 72 without KMOD_NUM but nothing with it, and
// right Alt with Q gives 0, 16 until KMOD_MODE joins it, when the key is left to its text event.
TEST(WindowKeys, KeyPressesGiveThePcCodes) {
  struct Case {
    const char* name;
    SDL_Keysym k;
    // In the order queued: a key without a character of its own gives 0 and then a second code,
    // Ctrl+C the single code 3. Empty means that key_codes must queue nothing.
    std::vector<int> codes;
    bool taken;  // its text event, if any, is dropped
  } cases[] = {
      {"Up", key(SDL_SCANCODE_UP, SDLK_UP), {0, 72}, true},
      {"Down", key(SDL_SCANCODE_DOWN, SDLK_DOWN), {0, 80}, true},
      {"Left", key(SDL_SCANCODE_LEFT, SDLK_LEFT), {0, 75}, true},
      {"Right", key(SDL_SCANCODE_RIGHT, SDLK_RIGHT), {0, 77}, true},
      {"Home", key(SDL_SCANCODE_HOME, SDLK_HOME), {0, 71}, true},
      {"End", key(SDL_SCANCODE_END, SDLK_END), {0, 79}, true},
      {"PgUp", key(SDL_SCANCODE_PAGEUP, SDLK_PAGEUP), {0, 73}, true},
      {"PgDn", key(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN), {0, 81}, true},
      {"Del", key(SDL_SCANCODE_DELETE, SDLK_DELETE), {0, 83}, true},
      {"F1", key(SDL_SCANCODE_F1, SDLK_F1), {0, 59}, true},
      {"F10", key(SDL_SCANCODE_F10, SDLK_F10), {0, 68}, true},
      {"keypad 8, NumLock off", key(SDL_SCANCODE_KP_8, SDLK_KP_8), {0, 72}, true},
      {"keypad 9, NumLock off", key(SDL_SCANCODE_KP_9, SDLK_KP_9), {0, 73}, true},
      {"keypad 1, NumLock off", key(SDL_SCANCODE_KP_1, SDLK_KP_1), {0, 79}, true},
      {"keypad ., NumLock off", key(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD), {0, 83}, true},
      {"keypad 8, NumLock on: its text", key(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM), {}, false},
      {"keypad Home as X sends it", key(SDL_SCANCODE_KP_7, SDLK_HOME), {0, 71}, true},
      {"Alt+N", key(SDL_SCANCODE_N, SDLK_n, KMOD_LALT), {0, 49}, true},
      {"Alt+Q", key(SDL_SCANCODE_Q, SDLK_q, KMOD_RALT), {0, 16}, true},
      {"Alt+1", key(SDL_SCANCODE_1, SDLK_1, KMOD_LALT), {0, 120}, true},
      {"Alt+0", key(SDL_SCANCODE_0, SDLK_0, KMOD_LALT), {0, 129}, true},
      {"AltGr+Q is a character", key(SDL_SCANCODE_Q, SDLK_q, KMOD_RALT | KMOD_MODE), {}, false},
      {"Ctrl+C", key(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL), {3}, true},
      {"Enter", key(SDL_SCANCODE_RETURN, SDLK_RETURN), {13}, true},
      {"keypad Enter", key(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM), {13}, true},
      {"ESC", key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), {27}, true},
      {"Backspace", key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), {8}, true},
      {"a: its text", key(SDL_SCANCODE_A, SDLK_a), {}, false},
      {"+: its text", key(SDL_SCANCODE_EQUALS, SDLK_PLUS, KMOD_LSHIFT), {}, false},
      {"Shift alone", key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT), {}, false},
  };
  for (const Case& t : cases) {
    // A fresh queue for each case, or the codes of earlier rows would show up in this one's
    // comparison.
    std::deque<int> keys;
    // EXPECT, not ASSERT, lets the remaining rows run after a failure; the name tells which row it
    // was.
    EXPECT_EQ(key_codes(t.k, keys), t.taken) << t.name;
    // Copied into a vector because a deque doesn't compare with one. Order counts: 72, 0 would
    // fail for Up.
    EXPECT_EQ(std::vector<int>(keys.begin(), keys.end()), t.codes) << t.name;
  }
}

TEST(WindowKeys, TextBecomesCodePage437) {
  std::deque<int> keys{9};  // codes already queued stay in front
  // The euro sign has no code, the smiling face's would be a control code, a
  // cut character is incomplete: all three are dropped.
  text_codes("+-aZ é€☻ñ\xC3", keys);
  // The 9 comes first, then ASCII unchanged (+ is 43, the space 32), then é as 130 and ñ as 164.
  // The parentheses round the vector keep the macro from splitting its arguments at the commas in
  // the braces.
  EXPECT_EQ(std::vector<int>(keys.begin(), keys.end()),
            (std::vector<int>{9, 43, 45, 97, 90, 32, 130, 164}));
}

}  // namespace
}  // namespace eq
