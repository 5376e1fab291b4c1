// Writes the graphics screen (or a picture of it grown by a whole factor) as a
// PNG with a 16-colour palette (the standard PC colours) at four bits a
// pixel. Text on the screen is part of its pixels and so part of the picture.
#pragma once

#include <cstdio>
#include <string>

#include "graphics/picture.h"
#include "graphics/screen.h"

namespace eq {

// True when the whole file was written.
bool write_png(const Screen& s, const std::string& path);
// Writes the picture to the open stream f and flushes it, leaving it open;
// true when all of it was written.
bool write_png(const Screen& s, std::FILE* f);
bool write_png(const Picture& p, std::FILE* f);
// The PNG file of the picture, in out; false when libpng failed (out then
// holds no whole file).
bool png_bytes(const Picture& p, std::string& out);

}  // namespace eq
