// A literal reference of a pixel's readout: the pixel's points found by the
// literal mapping, every figure tested at every one of them from the last
// figure back, the passing point nearest the pixel's centre (ties: leftmost,
// then topmost) and |left - right| there, or the last figure's least
// |left - right| over all of them. Slow on purpose.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "eqn/equation.h"
#include "graphics/probe.h"
#include "graphics/raster.h"

namespace eqtest {

// How the reference tests a point: the literal evaluator, rereading the
// text at every point, or (for the million points of a pixel at a thousand
// points a pixel) the compiled point test, which other tests hold to it.
struct Ref {
  const eq::Figure& f;
  const eq::Equation& e;  // f compiled
  bool literal;
  std::string left, right;
  Ref(const eq::Figure& fig, const eq::Equation& eqn, bool lit);
  bool holds(std::int32_t x, std::int32_t y) const;
  std::int32_t gap(std::int32_t x, std::int32_t y) const;
};

// The readout of pixel (col, row) of the window with refs drawn in order.
eq::Probe literal_probe(std::int32_t startx, std::int32_t starty, std::int32_t endx,
                        std::int32_t endy, const std::vector<Ref>& refs, int col, int row);

}  // namespace eqtest
