// Sixel encoding of the graphics screen, for terminals that show sixel
// images (xterm -ti vt340, foot, mlterm, ...). The picture is scaled by nearest
// neighbour and sent with the 16 palette colours; nothing else of the terminal
// is touched.
#pragma once

#include <string>

namespace eq {

struct Screen;

// One complete image, DCS ... ST, w x h pixels (each at least 1). The terminal
// draws it at the cursor; the caller places the cursor first.
std::string encode_sixel(const Screen& s, int w, int h);

}  // namespace eq
