// The literal readout; see ref_probe.h.
#include "support/ref_probe.h"

#include <algorithm>

#include "eqn/wrap.h"
#include "support/pixel_points.h"
#include "support/ref_eval.h"

namespace eqtest {

// The Ref keeps references to fig and eqn, so both must outlive it. The text is split here because
// gap needs the value of each side, while holds passes on the whole equation.
Ref::Ref(const eq::Figure& fig, const eq::Equation& eqn, bool lit) : f(fig), e(eqn), literal(lit) {
  const eq::SideTexts t = eq::split_equation(fig.eqn);
  left = t.left;
  right = t.right;
}

bool Ref::holds(std::int32_t x, std::int32_t y) const {
  if (!literal) return eq::test_point(e, x, y);
  eq::Fault fault = eq::Fault::none;
  return eq::ref_evaluateeqn(f.eqn, x, y, f.blur, &fault) == 1;
}

// A side with a syntax error counts as 0 here, since ref_fn returns 0 for it and the fault is not
// looked at.
std::int32_t Ref::gap(std::int32_t x, std::int32_t y) const {
  std::int32_t l, r;
  if (literal) {
    eq::Fault fault = eq::Fault::none;
    l = eq::ref_fn(left.c_str(), x, y, &fault);
    r = eq::ref_fn(right.c_str(), x, y, &fault);
  } else {
    l = eq::run_side(e.left, x, y);
    r = eq::run_side(e.right, x, y);
  }
  return eq::wrap_abs(eq::wrap_sub(l, r));
}

eq::Probe literal_probe(std::int32_t startx, std::int32_t starty, std::int32_t endx,
                        std::int32_t endy, const std::vector<Ref>& refs, int col, int row) {
  eq::Sized s{};
  eq::size_window(startx, starty, endx, endy, s);
  const eqtest::OffsetRange ox = eqtest::literal_offsets(s.width, s.ratiox, col);
  const eqtest::OffsetRange oy = eqtest::literal_offsets(s.height, s.ratioy, row);
  eq::Probe r;
  // A pixel that no world point maps to has an empty range in one direction and gets the default
  // Probe.
  if (ox.lo > ox.hi || oy.lo > oy.hi) return r;
  const auto wx = [&](std::int64_t i) {
    return eq::to_s(eq::to_u(startx) + static_cast<std::uint32_t>(ox.lo + i));
  };
  // World y falls as rows go down, so the offset is subtracted; unsigned arithmetic carries a
  // window across the ends of the 32-bit range.
  const auto wy = [&](std::int64_t j) {
    return eq::to_s(eq::to_u(starty) - static_cast<std::uint32_t>(oy.lo + j));
  };
  const std::int64_t nx = ox.hi - ox.lo + 1, ny = oy.hi - oy.lo + 1;
  r.points = true;
  r.x0 = wx(0);
  r.x1 = wx(nx - 1);
  r.y0 = wy(0);
  r.y1 = wy(ny - 1);
  // The rasteriser never plots column 0 or row 0, so no figure can be lit there and only the least
  // gap is reported.
  if (col > 0 && row > 0) {
    for (std::size_t k = refs.size(); k-- > 0;) {
      bool found = false;
      std::int64_t best = 0, bi = 0, bj = 0;
      for (std::int64_t i = 0; i < nx; ++i)
        for (std::int64_t j = 0; j < ny; ++j) {
          if (!refs[k].holds(wx(i), wy(j))) continue;
          // Offsets from the centre are doubled to stay whole: with nx = 4, i = 0..3 gives dx =
          // -3, -1, 1, 3.
          const std::int64_t dx = 2 * i - (nx - 1), dy = 2 * j - (ny - 1);
          const std::int64_t d = dx * dx + dy * dy;
          if (!found ||
              d < best) {  // in walk order, so the first of equals is leftmost, then topmost
            found = true;
            best = d;
            bi = i;
            bj = j;
          }
        }
      if (!found) continue;
      r.lit = static_cast<int>(k);
      r.px = wx(bi);
      r.py = wy(bj);
      r.diff = refs[k].gap(r.px, r.py);
      return r;
    }
  }
  // No figure lit the pixel. This part reads refs.back(), so refs must not be empty.
  r.diff = INT32_MAX;
  for (std::int64_t i = 0; i < nx; ++i)
    for (std::int64_t j = 0; j < ny; ++j) r.diff = std::min(r.diff, refs.back().gap(wx(i), wy(j)));
  return r;
}

}  // namespace eqtest
