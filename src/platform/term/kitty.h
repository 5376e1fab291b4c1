// Kitty graphics protocol frames of the graphics screen: a PNG of 4-bit
// palette indices (f=100), or plain RGB (f=24) when zlib does not work,
// base64 in chunks of 4096 bytes. Every frame is sent under the same image
// id, so each new frame replaces the last.
#pragma once

#include <string>

namespace eq {

struct Screen;

// The image id every frame is sent under.
inline constexpr unsigned kitty_image_id = 1;

// How the terminal places a frame at the cursor: stretched over cols x rows
// cells (0 for either: the image's own size in that direction), and x, y
// pixels right and down into the cursor's cell (each less than a cell).
struct KittyPlace {
  int cols = 0, rows = 0;
  int x = 0, y = 0;
};

// One frame: the screen resampled to w x h pixels (each at least 1; see
// picture.h), shown at the cursor as `at` says. The cursor does not move and
// the terminal sends no reply. The caller places the cursor first. A PNG,
// whose rows that repeat the one above cost next to nothing; when zlib
// fails, uncompressed RGB.
std::string encode_kitty(const Screen& s, int w, int h, const KittyPlace& at = {});

// The same frame as uncompressed RGB, as encode_kitty sends it when zlib
// fails.
std::string encode_kitty_rgb(const Screen& s, int w, int h, const KittyPlace& at = {});

// Removes the frame from the terminal (at the end of graphics).
std::string kitty_delete();

}  // namespace eq
