// The screen as an SVG image: a black ground and the lit pixels as
// rectangles of the palette's colours, with whole-pixel edges, so that an
// SVG renderer at 1:1 gives the same pixels as the PNG.
#pragma once

#include <string>

#include "graphics/picture.h"
#include "graphics/screen.h"

namespace eq {

// The whole document. Each row's runs of one colour are rectangles, and a
// run that repeats the one above it (same start, width and colour) grows
// that rectangle downwards instead, so lines and filled blocks stay short.
std::string svg_picture(const Screen& s);
// The same of a picture: its rectangles grown by its scale.
std::string svg_picture(const Picture& p);

}  // namespace eq
