// A literal reference of the figure rasteriser: the window checks, the float
// scale and the walk over every world point of the window, column by column
// and top to bottom, plotting pixel by pixel with nothing left out. Slow on
// purpose; main1's picture is compared against it.
#pragma once

#include <cstdint>
#include <functional>

#include "graphics/screen.h"

namespace eq {

enum class RefWindow { drawn, zero_size, inverted };

// Whether the figure holds at the world point (x, y).
using RefHolds = std::function<bool(std::int32_t x, std::int32_t y)>;

// Draws one figure on s over the window as main1 does (without messages or
// beep; the result says which check failed). A window that wraps across the
// ends of the 32-bit range is walked from its left edge through the wrap.
RefWindow ref_main1(Screen& s, std::int32_t startx, std::int32_t starty, std::int32_t endx,
                    std::int32_t endy, const RefHolds& holds, std::int16_t color);

// The same on a screen of width x height pixels at px, row-major.
RefWindow ref_main1(std::uint8_t* px, int width, int height, std::int32_t startx,
                    std::int32_t starty, std::int32_t endx, std::int32_t endy,
                    const RefHolds& holds, std::int16_t color);

// The point test of the literal evaluator for the equation text eqn (which
// must have no syntax error).
RefHolds ref_holds(const char* eqn, float blur);

}  // namespace eq
