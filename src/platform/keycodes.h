// The key codes read_key gives, as the PC keyboard BIOS gives them: a key
// with a character is its code page 437 byte; a key without one is 0 and then
// its extended code (its scan code, for most). The back ends translate to
// these; the console, the menu and the view read them.
#pragma once

namespace eq::key {

inline constexpr int extended = 0;   // the first code of a key without a character
inline constexpr int pointer = 256;  // read_input's code for a pointer event: no key has it

// Keys with a character that has a control meaning.
inline constexpr int backspace = 8;
inline constexpr int tab = 9;
inline constexpr int enter = 13;
inline constexpr int esc = 27;

// Extended codes.
inline constexpr int ctrl_at = 3;  // Ctrl+@, which would otherwise be a bare 0
inline constexpr int alt_backspace = 14;
inline constexpr int shift_tab = 15;
inline constexpr int alt_enter = 28;
inline constexpr int f1 = 59;  // F1 to F10 are 59 to 68
inline constexpr int f6 = 64;
inline constexpr int home = 71;
inline constexpr int up = 72;
inline constexpr int pgup = 73;
inline constexpr int left = 75;
inline constexpr int right = 77;
inline constexpr int end = 79;
inline constexpr int down = 80;
inline constexpr int pgdn = 81;
inline constexpr int ins = 82;
inline constexpr int del = 83;
inline constexpr int f11 = 133;
inline constexpr int f12 = 134;
inline constexpr int alt_tab = 165;

// The extended code of Alt with the key of character c (letters of either
// case, digits, the punctuation of the main block, Enter, Backspace, Tab),
// or 0 when Alt with it has none.
constexpr int alt_code(unsigned char c) {
  // The scan codes of the letters a to z.
  constexpr int letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                               49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (c >= 'a' && c <= 'z') return letters[c - 'a'];
  if (c >= 'A' && c <= 'Z') return letters[c - 'A'];
  if (c >= '1' && c <= '9') return 120 + (c - '1');
  switch (c) {
    case '0':
      return 129;
    case '-':
      return 130;
    case '=':
      return 131;
    case '[':
      return 26;
    case ']':
      return 27;
    case ';':
      return 39;
    case '\'':
      return 40;
    case '`':
      return 41;
    case '\\':
      return 43;
    case ',':
      return 51;
    case '.':
      return 52;
    case '/':
      return 53;
    case '\r':
    case '\n':
      return alt_enter;
    case 0x7F:
    case 0x08:
      return alt_backspace;
    case '\t':
      return alt_tab;
    default:
      return 0;
  }
}

}  // namespace eq::key
