// The screen as a binary PPM (P6): a short text header, then three bytes of
// the palette's colour a pixel, row by row from the top. Read by netpbm,
// ImageMagick and most image tools without any library.
#pragma once

#include <string>

#include "graphics/picture.h"
#include "graphics/screen.h"

namespace eq {

// The whole file.
std::string ppm_picture(const Screen& s);
std::string ppm_picture(const Picture& p);

}  // namespace eq
