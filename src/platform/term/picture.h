// The 640 x 480 screen at the size a terminal shows it, for the pixel
// presentations: where the picture goes in the terminal, and its rows of
// colour codes at that size. Grown, it is grown by a whole factor, so that
// every pixel becomes a square of the same size; shrunk, each shown pixel is
// lit when any screen pixel it covers is lit, so no line one pixel wide is
// ever lost.
#pragma once

#include <cstdint>
#include <vector>

namespace eq {

struct Screen;

// Where and how large a picture is shown: w x h pixels, with its top left x
// and y pixels from the top left of the terminal.
struct Placement {
  int x = 0, y = 0, w = 0, h = 0;
};

// The picture's place in a room of room_w x room_h pixels (each at least 1):
// the screen times the largest whole factor that fits, when it fits at all,
// else the largest size of its shape; centred in the room either way.
Placement place_picture(int room_w, int room_h);

// The screen resampled to w x h (each at least 1). A direction that grows
// takes screen column (row) i * 640 / w for shown column i, as nearest
// neighbour does; one that shrinks gives each shown column its own slice of
// screen columns, so that every screen column lies in exactly one.
struct Resample {
  int w = 0, h = 0;
  std::vector<int> x0, x1;  // screen columns [x0[i], x1[i]) of shown column i
  std::vector<int> y0, y1;  // screen rows [y0[j], y1[j]) of shown row j
};
Resample resample(int w, int h);

// The colour codes of shown row y (w of them) into out. Each is black when
// no screen pixel it covers is lit, else one of the lit ones' colours: the
// one painted last (Screen::painted), then the most common, then the higher
// code.
void resample_row(const Screen& s, const Resample& r, int y, std::uint8_t* out);

// Whether shown row y covers the same screen rows as row y - 1, and so has
// the same codes.
inline bool same_as_above(const Resample& r, int y) {
  const auto j = static_cast<std::size_t>(y);
  return y > 0 && r.y0[j] == r.y0[j - 1] && r.y1[j] == r.y1[j - 1];
}

// Picks among lit colours: count[c] pixels of colour c (1 to 15) were seen,
// and `lit` has bit c set for each c seen (at least one). The rule of
// resample_row.
int pick_colour(const Screen& s, const int* count, std::uint32_t lit);

}  // namespace eq
