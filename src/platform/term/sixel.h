// Sixel encoding of the graphics screen, for terminals that show sixel
// images (xterm -ti vt340, foot, mlterm, ...). The picture is resampled as
// picture.h says and sent with the 16 palette colours; nothing else of the
// terminal is touched.
#pragma once

#include <string>

namespace eq {

struct Screen;

// One complete image, DCS ... ST: the screen at w x h pixels (each at least
// 1), ox pixels right and oy down of the image's top left, the margin left
// unset (it keeps what the terminal shows there). The terminal draws it at
// the cursor; the caller places the cursor first.
std::string encode_sixel(const Screen& s, int w, int h, int ox = 0, int oy = 0);

}  // namespace eq
