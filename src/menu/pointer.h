// What the pointer does to the camera in the figure view, and the readout of
// what lies under it: a drag moves the window so that the world point under
// the pointer stays under it, the wheel and a pinch zoom about that point,
// in whole world points and integer arithmetic. Nothing here draws or reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/probe.h"
#include "menu/view.h"

namespace eq {

// The camera that shows the world point pixel (fx, fy) of cam shows, under
// pixel (tx, ty): the window's size and step unchanged. cam itself when its
// window cannot be drawn.
Camera dragged(const Camera& cam, int fx, int fy, int tx, int ty);

// The camera whose window is cam's times num / den each way (rounded to the
// nearest point, so the aspect stays), with the world point under pixel
// (x, y) still under it. Zooming in stops at 40 x 30 points and zooming out
// at 2^31 - 1 points, so the window never empties or inverts; an unchanged
// camera when cam's window cannot be drawn or is already at the stop.
Camera zoomed(const Camera& cam, int x, int y, std::int64_t num, std::int64_t den);

// The wheel's zoom: each notch away from the user shrinks the window by 1.25
// (zooms in), each one towards the user grows it by 1.25.
Camera wheeled(const Camera& cam, int x, int y, std::int32_t notches);

// A pinch's zoom: the fingers' distance grew by scale / 65536, so the window
// shrinks by as much.
Camera pinched(const Camera& cam, int x, int y, std::int32_t scale);

// The status line's readout of a probed pixel, as its pieces, e.g.
// "x=123 y=-45", "((x*x)+(y*y))=(40000)", "|L-R| 150 <= 200": the world
// point or range, then the figure that lit the pixel (its text escaped) and
// |left - right| with its blur at the nearest passing point, or the last
// figure's least |left - right| over the pixel when none lit it
// ("unlit, least |L-R| 350, blur 200"); "too many points to search" when the
// search was cut short. text and
// blur are those of the figure probe names (lit, else the last).
std::vector<std::string> readout(const Probe& r, std::string_view text, float blur);

}  // namespace eq
