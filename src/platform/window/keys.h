// Translation of SDL key events to the program's key codes: characters come
// from text events, keys without a character become 0 and a PC extended code.
#pragma once

#include <SDL.h>

#include <deque>
#include <string_view>

namespace eq {

// Appends the codes of one key press. Returns true when the press was taken
// here, so a text event it also makes (Alt+N's "n", a keypad digit) is dropped.
bool key_codes(const SDL_Keysym& k, std::deque<int>& keys);

// Appends the code page 437 codes of a text event's UTF-8 characters; those
// without a code page 437 glyph are dropped.
void text_codes(std::string_view utf8, std::deque<int>& keys);

}  // namespace eq
