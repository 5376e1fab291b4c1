// Code page 437, the PC console's character set, against Unicode: the glyph of
// every byte as UTF-8, for showing console text in a terminal, and the byte of
// a character typed in a UTF-8 terminal.
#pragma once

#include <string>
#include <string_view>

namespace eq {

// The UTF-8 form of the glyph of byte ch: 0x00 is a blank, 0x01-0x1F and 0x7F
// are the PC's symbols (smiling face, arrows, ...).
std::string_view cp437_glyph(unsigned char ch);

// Console bytes as UTF-8 for a terminal: every byte becomes its glyph except
// tab, line feed, carriage return, bell and backspace, which keep their
// control meaning. No other control byte (ESC among them) reaches the terminal.
std::string cp437_to_utf8(std::string_view bytes);
// Every byte as the UTF-8 form of its glyph, the control bytes included.
std::string cp437_glyphs_to_utf8(std::string_view bytes);

// The byte 0x80-0xFF whose glyph is the code point cp, or -1 when there is
// none. The symbols of the control range are never returned: as keys they
// would be control characters (0x7F is Backspace).
int cp437_from_unicode(char32_t cp);

}  // namespace eq
