// The one interface between the program and the machine: the text console,
// the key queue (codes in keycodes.h), the speaker and the showing of the
// graphics screen. Back ends live beside it, one folder each: term/ (the
// user's terminal, which hands the picture to window/, an SDL window, when it
// cannot show it itself), script/ (tests), silent/ (eqtool render) and web/
// (a browser page, in the browser build only). The core never includes
// anything of them but this file, status.h and keycodes.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/status.h"

namespace eq {

struct Screen;

// What the pointer (a mouse, a finger) did over the picture, delivered in
// its place among the keys. x and y are the pixel of the 640 x 480 screen
// under the pointer, both -1 when it is outside the picture.
struct Pointer {
  enum class Kind : std::uint8_t { press, move, release, wheel, pinch };
  Kind kind = Kind::move;
  std::int16_t x = -1, y = -1;
  // press, release: the button (1 left, 2 middle, 3 right); move: the
  // buttons held, bit 0 the left one; wheel: notches, positive away from the
  // user; pinch: the fingers' distance over what it was at the last pinch
  // event, in 65536ths (above 65536: the fingers moved apart).
  std::int32_t amount = 0;
};

// Thrown by a key read once the input has ended for good (a closed pipe, a
// finished test script). The program then ends as ESC ends it.
struct EndOfInput {};

class Platform {
 public:
  virtual ~Platform() = default;

  // Text console: blank it and put the cursor top left.
  virtual void clear_text() = 0;
  // Shows code page 437 bytes on the text console at once.
  virtual void write_text(std::string_view cp437) = 0;
  // Shows every byte as its code page 437 glyph, control bytes too: for text
  // that came from a file or a user, which must never move the cursor, ring
  // or send a sequence to the terminal.
  virtual void write_glyphs(std::string_view cp437) = 0;
  // The next key code, 0 to 255, waiting for one. A key without a character
  // yields 0 and then its extended code. Throws EndOfInput.
  virtual int read_key() = 0;
  // The next input, waiting for one: a key code as read_key gives it, or
  // key::pointer with the pointer's event in p. read_key passes over pointer
  // events, so only a reader that asks for them ever sees one.
  virtual int read_input(Pointer& p) = 0;

  // Speaker: a continuous tone until nosound; delay really waits (or, in a
  // test, advances a virtual clock).
  virtual void sound(unsigned hz) = 0;
  virtual void nosound() = 0;
  virtual void delay(unsigned ms) = 0;

  // Graphics screen. open_graphics returns false when there is nothing to show
  // pixels on; then the console stays in text mode.
  virtual bool open_graphics() = 0;
  virtual void close_graphics() = 0;
  // Shows the screen's current picture and printed text.
  virtual void present(const Screen& s) = 0;
  // Shows the status line about the picture outside it while graphics is on
  // (in the terminal's last row, in the window's title), its parts joined or
  // fitted as there is room; it stays until the next status or the end of
  // graphics. Shown at once.
  virtual void status(const Status& parts) = 0;

  // Milliseconds on a clock that never goes back (in a test, a virtual one).
  virtual std::uint64_t now_ms() = 0;
};

}  // namespace eq
