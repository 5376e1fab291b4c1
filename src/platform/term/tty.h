// The terminal's settings for the run: keys read one at a time without the
// terminal's echo, ESC sent for Alt, the mouse's reports while the picture
// shows, and everything changed put back on every
// way out: a normal end, std::exit, a deadly signal, a crash. Ctrl+Z suspends
// with the terminal restored and takes it over again on resume.
#pragma once

namespace eq {

struct TtyInfo {
  bool keys = false;    // in_fd is a terminal, now in the program's mode
  bool screen = false;  // out_fd is a terminal
};

// Takes over the terminal on in_fd (its keys) and out_fd (its screen). Input
// that is not a terminal is left as it is. Only one at a time.
TtyInfo open_tty(int in_fd, int out_fd);

// Puts back everything open_tty and tty_alt_screen changed. Safe to call twice.
void close_tty();

// Enters or leaves the alternate screen with the cursor hidden; while it is
// on, every way out leaves it too.
void tty_alt_screen(bool on);

// Turns the terminal's mouse reports on (in pixels when pixels, else in
// cells) or off; while they are on, every way out turns them off, and a
// resume after Ctrl+Z on again.
void tty_mouse(bool on, bool pixels);

// Tells where the text cursor is: mid_line when it is not at the start of a
// line, so that every way out puts it at the start of a fresh one.
void tty_mid_line(bool mid_line);

// How many times the terminal's picture was lost or changed size since the
// start (a resume after Ctrl+Z, a resize): a change asks for a new frame.
int tty_redraws();

// Writes all of bytes to fd, retrying after signals and waiting while a
// non-blocking fd is full; false on an error.
bool write_all(int fd, const char* bytes, unsigned long n);

// write_all for bytes that open DCS or APC strings (sixel and kitty pictures,
// the kitty query): should a deadly signal end the program meanwhile, the
// open string is ended before the terminal is restored, and a Ctrl+Z stops
// the program only once the bytes are written.
bool write_string(int fd, const char* bytes, unsigned long n);

}  // namespace eq
