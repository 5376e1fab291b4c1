// The figure rasteriser: main1 draws one equation over a camera window
// stretched across the whole graphics screen, and beeper is the error beep of
// a window that cannot be drawn. The window is walked on the Ctx's worker
// pool; the picture is the one a point-by-point walk gives.
#pragma once

#include <cstdint>

#include "platform/console.h"

namespace eq {

// The error beep: half a second of silence, then half a second at 2000 Hz.
void beeper(Ctx& c);

// Draws the points of the window (startx, starty)-(endx, endy), both edges
// included, at which eqn holds within blurerror, in colour `color`. A window
// of zero size, or an inverted one, prints its message and beeps instead.
// eqn need not hold a NUL within its 201 bytes.
void main1(Ctx& c, std::int32_t startx, std::int32_t starty, std::int32_t endx, std::int32_t endy,
           const char* eqn, float blurerror, std::int16_t color);

// The screen position of a window offset: offset x ratio, formed exactly and
// truncated toward zero (saturating at the top of the 32-bit range, which a
// window's ratio never reaches). ratio is finite and not negative.
std::int32_t map_offset(std::uint32_t offset, float ratio);

}  // namespace eq
