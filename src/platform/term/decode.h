// The terminal's key decoder: turns the bytes a terminal (or a script on
// standard input) sends into the program's key codes, 0 then an extended code
// for keys without a character, and its mouse reports into pointer events
// among them (queue.h). A pure function of the bytes, of the small state of
// an unfinished sequence and of where the picture is, so that it is tested
// without a terminal.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace eq {

// Where the picture is for the mouse's reports: w x h units from unit
// (x, y), a report's position being uw x uh of them (a cell over a picture
// placed in pixels), 1 x 1 otherwise. w == 0: no report lies on it.
struct PointerMap {
  int x = 0, y = 0, w = 0, h = 0;
  int uw = 1, uh = 1;
  int origin = 1;  // what a report calls the first cell or pixel
};

// The pixel of the 640 x 480 screen under report position (u, v), counted
// from 0, into x and y; both -1 outside the picture. A report stands for
// the centre of its cell or pixel.
void map_report(const PointerMap& m, int u, int v, int& x, int& y);

struct Decoder {
  // The bytes come from a terminal: ESC then a key that has an Alt code is
  // Alt+key (ESC then any other key is ESC and that key), and the terminal's
  // replies to queries are taken out of the stream. Off for a script, where
  // ESC followed by a byte is ESC and that byte.
  bool tty = true;
  std::string held;       // the start of an unfinished sequence
  bool after_cr = false;  // the last byte was CR: a LF right after it is the same Enter
  bool skipping = false;  // inside an overlong CSI sequence, dropped up to its final byte
  std::vector<std::string>
      replies;  // terminal replies seen (CSI ? ... c, CSI ? ... $ y, ESC _ ... ESC \)
  // The terminal was asked for mouse reports: each gives a pointer event.
  // Off, a report (a late one, after they were turned off) is dropped whole.
  bool mouse = false;
  PointerMap map;  // where the picture is, for the mouse's reports
  // The key queue's size just after the last move queued by this call of
  // decode, 0 for none: a move right after it takes its place, so that a
  // burst of motion read at once is one redraw.
  std::size_t move_end = 0;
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
