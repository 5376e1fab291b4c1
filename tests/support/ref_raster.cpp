// The literal rasteriser; see ref_raster.h. Every step is written out plainly,
// point by point: the products of offset and ratio are formed in long double,
// whose 64-bit significand holds them exactly, and truncated toward zero.
#include "support/ref_raster.h"

#include <limits>
#include <string>

#include "support/ref_eval.h"

namespace eq {

static_assert(std::numeric_limits<long double>::digits >= 31 + 24,
              "the products of offset and ratio must be exact");

namespace {

void ref_putpixel(std::uint8_t* px, int width, std::int32_t x, std::int32_t y, std::int16_t color) {
  px[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
      static_cast<std::uint8_t>(color & 15);
}

std::int32_t exact_trunc(std::int32_t offset, float ratio) {
  return static_cast<std::int32_t>(static_cast<long double>(offset) *
                                   static_cast<long double>(ratio));
}

}  // namespace

RefWindow ref_main1(Screen& s, std::int32_t startx, std::int32_t starty, std::int32_t endx,
                    std::int32_t endy, const RefHolds& holds, std::int16_t color) {
  return ref_main1(s.px.data(), Screen::width, Screen::height, startx, starty, endx, endy, holds,
                   color);
}

RefWindow ref_main1(std::uint8_t* px, int width, int height, std::int32_t startx,
                    std::int32_t starty, std::int32_t endx, std::int32_t endy,
                    const RefHolds& holds, std::int16_t color) {
  // The screen and the window, in float.
  const float scrptsx = static_cast<float>(width - 1 + 1);
  const float scrptsy = static_cast<float>(height - 1 + 1);
  const auto w = static_cast<std::int32_t>(static_cast<std::uint32_t>(endx) -
                                           static_cast<std::uint32_t>(startx) + 1u);
  const auto h = static_cast<std::int32_t>(static_cast<std::uint32_t>(starty) -
                                           static_cast<std::uint32_t>(endy) + 1u);
  const float spaceptsx = static_cast<float>(w);
  const float spaceptsy = static_cast<float>(h);
  // A window of no points, before any division.
  if (spaceptsx == 0 || spaceptsy == 0) return RefWindow::zero_size;
  // Pixels per world unit.
  const float ratiox = scrptsx / spaceptsx;
  const float ratioy = scrptsy / spaceptsy;
  // An inverted window.
  if (ratiox < 0 || ratioy < 0) return RefWindow::inverted;
  // Every point: k runs over w columns from startx, l over h rows down from starty.
  for (std::uint32_t kx = 0; kx < static_cast<std::uint32_t>(w); ++kx) {
    const auto k = static_cast<std::int32_t>(static_cast<std::uint32_t>(startx) + kx);
    for (std::uint32_t ly = 0; ly < static_cast<std::uint32_t>(h); ++ly) {
      const auto l = static_cast<std::int32_t>(static_cast<std::uint32_t>(starty) - ly);
      // Its pixel, also for points that fail.
      const auto koff = static_cast<std::int32_t>(static_cast<std::uint32_t>(k) -
                                                  static_cast<std::uint32_t>(startx));
      const auto loff = static_cast<std::int32_t>(static_cast<std::uint32_t>(starty) -
                                                  static_cast<std::uint32_t>(l));
      const std::int32_t column = exact_trunc(koff, ratiox);
      const std::int32_t row = exact_trunc(loff, ratioy);
      // The test.
      if (!holds(k, l)) continue;
      // The pixel itself, never in column 0 or row 0.
      if (0 < column && column < scrptsx && 0 < row && row < scrptsy)
        ref_putpixel(px, width, column, row, color);
      // Its block up to where the next point begins; across a ratio of 1 or
      // less the block is one pixel wide.
      if (ratiox > 1 || ratioy > 1) {
        std::int32_t tx1 = column + 1;
        std::int32_t ty1 = row + 1;
        if (ratiox > 1) tx1 = exact_trunc(koff + 1, ratiox);
        if (ratioy > 1) ty1 = exact_trunc(loff + 1, ratioy);
        for (std::int32_t i = column; i <= tx1 - 1; ++i)
          for (std::int32_t j = row; j <= ty1 - 1; ++j)
            if (0 < i && i < scrptsx && 0 < j && j < scrptsy) ref_putpixel(px, width, i, j, color);
      }
    }
  }
  return RefWindow::drawn;
}

RefHolds ref_holds(const char* eqn, float blur) {
  return [text = std::string(eqn), blur](std::int32_t x, std::int32_t y) {
    Fault f = Fault::none;
    return ref_evaluateeqn(text.c_str(), x, y, blur, &f) == 1;
  };
}

}  // namespace eq
