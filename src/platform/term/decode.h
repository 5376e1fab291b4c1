// The terminal's key decoder: turns the bytes a terminal (or a script on
// standard input) sends into the program's key codes, 0 then an extended code
// for keys without a character. A pure function of the bytes and of the small
// state of an unfinished sequence, so that it is tested without a terminal.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace eq {

struct Decoder {
  // The bytes come from a terminal: ESC then a key that has an Alt code is
  // Alt+key (ESC then any other key is ESC and that key), and the terminal's
  // replies to queries are taken out of the stream. Off for a script, where
  // ESC followed by a byte is ESC and that byte.
  bool tty = true;
  std::string held;       // the start of an unfinished sequence
  bool after_cr = false;  // the last byte was CR: a LF right after it is the same Enter
  bool skipping = false;  // inside an overlong CSI sequence, dropped up to its final byte
  std::vector<std::string> replies;  // terminal replies seen (CSI ? ... c, ESC _ ... ESC \)
};

// Decodes bytes, appending the keys they complete to keys. A sequence cut off
// by the end of bytes is held until more bytes or a timeout arrive.
void decode(Decoder& dec, std::string_view bytes, std::deque<int>& keys);

// True while the decoder holds an unfinished sequence: the caller waits
// decode_wait_ms for more bytes, then calls decode_timeout.
bool decode_waiting(const Decoder& dec);
inline constexpr int decode_wait_ms = 50;

// No more bytes came in time (or the input ended): what is held is finished as
// it stands. A lone ESC is the ESC key; an unfinished sequence is dropped.
void decode_timeout(Decoder& dec, std::deque<int>& keys);

}  // namespace eq
