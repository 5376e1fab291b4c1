// Separable forms and the arcs of passing differences; see separable.h.
#include "eqn/separable.h"

namespace eq {

namespace {

// The part of a form of degrees dx and dy in x alone and in y alone, the
// constant term with the first; false if some term reads both.
bool split(const std::uint32_t (&c)[poly_deg + 1][poly_deg + 1], int dx, int dy, Univariate& gx,
           Univariate& hy) {
  gx = Univariate{};
  hy = Univariate{};
  for (int i = 0; i <= dx; ++i)
    for (int j = 0; j <= dy; ++j) {
      if (c[i][j] == 0) continue;
      if (i >= 1 && j >= 1) return false;
      if (j == 0) {
        gx.c[i] = c[i][0];
        if (i > gx.deg) gx.deg = static_cast<std::uint8_t>(i);
      } else {
        hy.c[j] = c[0][j];
        if (j > hy.deg) hy.deg = static_cast<std::uint8_t>(j);
      }
    }
  return true;
}

}  // namespace

// A check's polynomial gives its value wherever the checks listed before it
// are not 0 (poly_of lists them in the order it reads the program); so where
// no check's polynomial is 0, by induction along the list, no check's value
// is 0 either, and the form holds. A check in x alone is kept as a function
// of x, one in y alone as one of y; a nonzero constant can never be 0.
Separable separable_of(const PolyForm& f) {
  Separable s;
  if (!f.ok || f.natoms > 0 || f.nzeros != f.nchecks) return s;
  if (!split(f.c, f.dx, f.dy, s.g, s.h)) return s;
  for (int k = 0; k < f.nzeros; ++k) {
    Univariate gx, hy;
    if (!split(f.zeros[k].c, f.zeros[k].dx, f.zeros[k].dy, gx, hy)) return s;
    const bool in_x = gx.deg > 0, in_y = hy.deg > 0;
    if (in_x && in_y) return s;
    if (in_x) {
      s.xchecks[s.nx++] = gx;
    } else if (in_y) {
      hy.c[0] = gx.c[0];  // the constant term went with x
      s.ychecks[s.ny++] = hy;
    } else if (gx.c[0] == 0) {
      return s;  // 0 everywhere: the form holds nowhere
    }
  }
  s.ok = true;
  return s;
}

// wrap_abs(d) <= limit is -limit <= d <= limit (no such d when limit < 0),
// and d = -2^31 too, whose wrapped absolute value is itself. The arc of
// -limit..limit holds -2^31 only for a limit of 2^31 - 1, which every
// difference passes: one arc of the whole circle.
Targets targets_of(std::int32_t limit) {
  Targets t;
  if (limit == INT32_MAX) {
    t.len[t.n++] = std::uint64_t{1} << 32;
    return t;
  }
  if (limit >= 0) {
    t.lo[t.n] = 0u - static_cast<std::uint32_t>(limit);
    t.len[t.n++] = 2 * static_cast<std::uint64_t>(limit) + 1;
  }
  t.lo[t.n] = 1u << 31;
  t.len[t.n++] = 1;
  return t;
}

}  // namespace eq
