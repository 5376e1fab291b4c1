// Writes the graphics screen as a 640 x 480 PNG with a 16-colour palette (the
// standard PC colours) at four bits a pixel. Text on the
// screen is part of its pixels and so part of the picture.
#pragma once

#include <string>

#include "graphics/screen.h"

namespace eq {

// True when the whole file was written.
bool write_png(const Screen& s, const std::string& path);

}  // namespace eq
