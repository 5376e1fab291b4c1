// Pictures of colour codes as PNGs of 4-bit indices into the 16-colour
// palette (the standard PC colours): the graphics screen as a 640 x 480 file,
// and any picture of colour codes in memory, as the terminal's kitty frames
// send it. Text on the screen is part of its pixels and so part of the
// picture.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/screen.h"

namespace eq {

// Where encode_png takes a picture's rows from, top to bottom:
// row(ctx, y, codes) writes row y's colour codes (0 to 15, w of them) into
// codes and returns false, or returns true and writes nothing when row y is
// the same as row y - 1 (codes still holds that row then). A repeated row
// costs next to nothing.
struct PngRows {
  bool (*row)(const void* ctx, int y, std::uint8_t* codes);
  const void* ctx;
};

// What deflate looks for: runs of one byte alone (the fastest, and all a
// screen of figures needs), or any repeat in its window, as in text or in
// pixels grown to several bytes, at some more time.
enum class PngMatch { runs, any };

// A w x h picture (each at least 1) as a whole PNG file's bytes in out;
// false, with out empty, when it cannot be made (no memory).
bool encode_png(int w, int h, const PngRows& rows, PngMatch match, std::vector<std::uint8_t>& out);

// True when the whole file was written.
bool write_png(const Screen& s, const std::string& path);
// Writes the picture to the open stream f and flushes it, leaving it open;
// true when all of it was written.
bool write_png(const Screen& s, std::FILE* f);

}  // namespace eq
