// A picture of any size from 1 x 1 to max_sheet x max_sheet pixels, on which a
// list of figures is drawn over one window exactly as main1 would draw them
// on a graphics screen of that size (eqtool render --size). The menu's screen
// stays the fixed 640 x 480 one.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "graphics/picture.h"
#include "graphics/raster.h"

namespace eq {

inline constexpr int max_sheet = 8192;

struct Sheet {
  int width = 0, height = 0;     // 1 to max_sheet each
  std::vector<std::uint8_t> px;  // colour codes, row-major
};

// A sheet of width x height pixels, all colour 0.
Sheet make_sheet(int width, int height);

// Draws figs on s over the window as cleardevice and then main1 for each
// figure in turn up to the first that stops would on a screen of the sheet's
// size: the same Drawn, the same pixels. pool may be null.
Drawn draw_sheet(Sheet& s, Pool* pool, std::int32_t startx, std::int32_t starty, std::int32_t endx,
                 std::int32_t endy, std::span<const Figure> figs);

inline Picture picture_of(const Sheet& s, int scale = 1) {
  return Picture{s.px.data(), s.width, s.height, scale};
}

}  // namespace eq
