// The console services the program calls: output, key reads, typed answers
// read as scanf reads them, the speaker and the program's end. They run over
// any Platform, and send printed text to the graphics screen while it is on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/screen.h"
#include "platform/platform.h"

namespace eq {

class Pool;
struct RasterCache;

// Everything the core needs of the machine, made once in main and passed by
// reference: the back end, the graphics screen, the typed-line buffer, and the
// rasteriser's worker pool and memory.
struct Ctx {
  explicit Ctx(Platform& p) : plat(p) {}
  Platform& plat;
  Screen screen;
  std::string line;               // the last typed line, without its Enter
  std::size_t pos = 0;            // how much of it the reads have taken
  Pool* pool = nullptr;           // null: the rasteriser runs on the calling thread
  RasterCache* raster = nullptr;  // null: every figure maps its window afresh
};

// Thrown to end the program with a status; main catches it after the stack
// has unwound, so open files are flushed and closed on the way.
struct ProgramEnd {
  int status;
};
[[noreturn]] void end_program(int status);

// Blanks the text console and puts the cursor top left.
void clrscr(Ctx& ctx);
// Prints code page 437 bytes as they are, control bytes keeping their
// meaning: on the graphics screen while it is on, else on the text console.
void print(Ctx& ctx, std::string_view bytes);
// Prints bytes that came from a file or a user: each one shows as its code
// page 437 glyph, so none of them acts as a control (a line feed shows as the
// inverse circle, ESC as a left arrow).
void print_glyphs(Ctx& ctx, std::string_view bytes);
// Prints a formatted message; the program uses %s, %c, %d, %ld, %zu and %f.
[[gnu::format(printf, 2, 3)]] void printfmt(Ctx& ctx, const char* fmt, ...);

// The next key code, waiting for one and showing the graphics screen first:
// getch shows nothing of the key, getche prints its byte as well.
int getch(Ctx& ctx);
int getche(Ctx& ctx);
// As getch, but a pointer event comes back too, as key::pointer with the
// event in p; only the figure view reads this way.
int get_input(Ctx& ctx, Pointer& p);

// Typed answers, read from the line buffer as scanf reads them: blanks and
// empty lines are skipped (a new line is typed when the buffer runs out), and
// a field that does not match stays unread and the read returns false. When
// the input ends in the middle of a typed line, that line counts as ended by
// Enter; the read after it meets the end.
// One word: the bytes up to the next blank.
void scan_word(Ctx& ctx, std::string& word);
// A decimal or hexadecimal floating-point number, as strtof reads one.
bool scan_float(Ctx& ctx, float& v);
// The conversion scan_float makes, for whoever must read a float exactly as
// the menu does: the number at the start of s (blanks before it skipped) as
// strtof reads it, "inf", "nan" and "nan(0x...)" included, a value beyond
// the float range as an infinity and one below it as 0 or a subnormal. Sets
// v and returns how many bytes it took; 0 when s starts with no number.
std::size_t float_at(const char* s, float& v);
// A whole number with an optional sign; one outside the signed 32-bit range
// does not match and stays unread, like a non-number.
bool scan_int(Ctx& ctx, std::int32_t& v);
// Takes a comma that follows on the typed line, blanks around it included, so
// that "-100,100" answers two number prompts; never waits for a new line.
// Returns whether there was one.
bool scan_comma(Ctx& ctx);

// Drops what is left of the typed line, so the next read asks for a new one.
void discard_input(Ctx& ctx);
// What is left unread of the typed line, never waiting for one.
std::string_view unread_input(const Ctx& ctx);

// The speaker. delay first shows pending changes of the graphics screen, so
// that what was drawn is seen while the program waits.
void sound(Ctx& ctx, unsigned hz);
void nosound(Ctx& ctx);
void delay(Ctx& ctx, unsigned ms);

// Shows the graphics screen if it changed since it was last shown.
void show_screen(Ctx& ctx);

// A line about the picture, shown outside it while graphics is on.
void show_status(Ctx& ctx, const Status& parts);
// Milliseconds on the back end's steady clock.
std::uint64_t now_ms(Ctx& ctx);

}  // namespace eq
