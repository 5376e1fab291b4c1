// Kitty graphics protocol frames of the graphics screen: RGB pixels
// (f=24), zlib-compressed (o=z) when zlib works, base64 in chunks of 4096 bytes. Every frame
// is sent under the same image id, so each new frame replaces the last.
#pragma once

#include <string>

namespace eq {

struct Screen;

// The image id every frame is sent under.
inline constexpr unsigned kitty_image_id = 1;

// zlib's level for the frames: the fastest, as a plot is mostly long runs,
// which every level finds.
inline constexpr int kitty_level = 1;

// One frame: the screen scaled by nearest neighbour to w x h pixels (each at
// least 1), shown at the cursor and stretched by the terminal over cols x rows
// cells (0 for either: the image's own size in that direction). The cursor
// does not move and the terminal sends no reply. The caller places the cursor
// first. Compressed at the given zlib level; when zlib fails, uncompressed.
std::string encode_kitty(const Screen& s, int w, int h, int cols = 0, int rows = 0,
                         int level = kitty_level);

// Removes the frame from the terminal (at the end of graphics).
std::string kitty_delete();

}  // namespace eq
