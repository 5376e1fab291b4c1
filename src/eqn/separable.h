// Figures whose left - right is a sum g(x) + h(y) modulo 2^32: a polynomial
// form (eqn/poly.h) with no term of both x and y, whose checks each read x
// alone or y alone. Wherever no check is 0, a point passes exactly when g(x)
// lies on one of the arcs of passing differences moved by -h(y); so a block
// of points is decided by looking up, for each of its rows, one arc in a
// table of g over its columns.
#pragma once

#include <cstdint>

#include "eqn/poly.h"

namespace eq {

// sum c[i] v^i modulo 2^32, one variable.
struct Univariate {
  std::uint8_t deg = 0;
  std::uint32_t c[poly_deg + 1] = {};
  bool operator==(const Univariate&) const = default;
};

inline std::uint32_t at(const Univariate& p, std::uint32_t v) {
  std::uint32_t r = p.c[p.deg];
  for (int i = p.deg - 1; i >= 0; --i) r = r * v + p.c[i];  // unsigned: wraps modulo 2^32
  return r;
}

// left - right = g(x) + h(y) modulo 2^32 at every point where no check of
// xchecks is 0 at x and none of ychecks at y; g holds the constant term.
// ok is false where the form is no such sum or a check reads both x and y
// (or is 0 everywhere, or has no polynomial).
struct Separable {
  bool ok = false;
  Univariate g, h;
  Univariate xchecks[max_check_forms], ychecks[max_check_forms];
  std::uint8_t nx = 0, ny = 0;
};
Separable separable_of(const PolyForm& f);

// The differences d that pass the blur test, wrap_abs(d) <= limit, as at most
// two arcs of the 32-bit circle: len values from lo on (upwards, wrapping).
struct Targets {
  std::uint32_t lo[2] = {};
  std::uint64_t len[2] = {};
  int n = 0;
};
Targets targets_of(std::int32_t limit);

}  // namespace eq
