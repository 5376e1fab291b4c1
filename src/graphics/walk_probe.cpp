// The probe of a cell of many points (walk_parts.h, probe_point): where
// left - right is a polynomial (eqn/poly.h), a few world columns of the box
// are taken, the polynomial at each is one in y alone, and the rows where it
// takes a value the blur test passes are solved for modulo 2^32 (eqn/roots.h)
// instead of searched. A wide window wraps its figures so densely that
// nearly every cell holds a passing point, yet no bound can prove one, and
// one point in 2^32 / (2 * blur + 1) passes: a search by tests is hopeless,
// a solved root lands in the cell's rows about once in 2^32 / rows tries.
//
// Obligation: none over the box. The polynomial, its columns and its targets
// only choose which points are tested; a point is returned only after
// test_point, the compiled equation with every wrap and dropped operator,
// passes there. So the algebra may be wrong (a factor that is 0, a form that
// holds only off the box) and the probe still lights a cell only for a point
// of it that passes; a cell it finds nothing in is walked as before.
#include "eqn/roots.h"
#include "graphics/walk_parts.h"

namespace eq {

namespace {

// The trailing zeros of v, 32 for 0.
int zeros(std::uint32_t v) {
  return v == 0 ? 32 : __builtin_ctz(v);
}

// Calls f(v) for values v of the arc lo, lo + 1, ..., lo + w (w < 2^32,
// wrapping) in order of their trailing zeros, most first, at most most of
// them, until f returns true; returns whether one did. A polynomial of the
// solved variable has the more roots the more of its low bits a target leaves
// 0 (y * y = s, x * y = s), so those targets are tried first.
template <class F>
bool by_zeros(std::uint32_t lo, std::uint32_t w, std::uint32_t most, F f) {
  for (int v = 32; v >= 0 && most > 0; --v) {
    const std::uint64_t step = std::uint64_t{1} << v;
    // The first multiple of 2^v from lo on, and then every other one: those
    // of exactly v trailing zeros (every one when v is 32: the value 0).
    std::uint64_t off = ((std::uint64_t{1} << 32) - lo) & (step - 1);
    if (v < 32 && zeros(lo + static_cast<std::uint32_t>(off)) != v) off += step;
    const std::uint64_t stride = v < 32 ? 2 * step : step;
    for (; off <= w && most > 0; off += stride, --most)
      if (f(lo + static_cast<std::uint32_t>(off))) return true;
  }
  return false;
}

}  // namespace

bool probe_point(const Equation& e, const Box& b, std::int32_t& px, std::int32_t& py) {
  const PolyForm& f = e.poly;
  if (!f.ok || e.never) return false;
  const std::uint64_t w = std::uint64_t(std::int64_t{b.x1} - b.x0) + 1;
  const std::uint64_t h = std::uint64_t(std::int64_t{b.y1} - b.y0) + 1;
  // Solve along the longer side where the polynomial reads it; a line whose
  // polynomial is constant has no root to solve for.
  bool across = f.dy == 0 || (f.dx > 0 && w > h);
  if (across ? f.dx == 0 : f.dy == 0) return false;
  const std::uint64_t len = across ? w : h, lines = across ? h : w;
  if (len < probe_len) return false;
  const std::uint32_t lo = static_cast<std::uint32_t>(across ? b.x0 : b.y0);
  const std::uint32_t first = static_cast<std::uint32_t>(across ? b.y0 : b.x0);
  std::uint32_t budget = probe_classes;
  bool found = false;
  // The lines taken: spread over the box, each of a different count of
  // trailing zeros from 0 up (x * y = s has 2^k roots where x has k of them
  // and s at least as many; too many in x and s has none).
  const auto line = [&](std::uint32_t at) {
    const ModPoly p = line_of(f, across, at);
    std::uint32_t root = 0;
    const auto target = [&](std::uint32_t t) {
      if (budget == 0) return true;  // given up: stop every loop
      if (root_in(p, t, lo, len, root, budget) != Root::found) return false;
      const std::int32_t x = static_cast<std::int32_t>(across ? root : at);
      const std::int32_t y = static_cast<std::int32_t>(across ? at : root);
      if (!test_point(e, x, y)) return false;
      px = x;
      py = y;
      found = true;
      return true;
    };
    // The differences the blur test passes: -2^31 always, [-limit, limit]
    // when limit is not negative; ordered by the trailing zeros of what the
    // terms of the solved variable must make, t - p(0).
    if (target(0x80000000u)) return true;
    if (e.limit < 0) return false;
    const std::uint32_t l = static_cast<std::uint32_t>(e.limit);
    const std::uint32_t span = l >= 0x7fffffffu ? 0xffffffffu : 2 * l;
    return by_zeros(0u - l - p.a[0], span, probe_targets,
                    [&](std::uint32_t s) { return target(s + p.a[0]); });
  };
  const std::uint64_t stride = std::max<std::uint64_t>(1, lines / probe_lines);
  for (std::uint64_t k = 0; k < probe_lines && k * stride < lines && budget > 0 && !found; ++k) {
    const std::uint32_t at = first + static_cast<std::uint32_t>(k * stride);
    const int z = static_cast<int>(k % 12);
    // The nearest value of z trailing zeros from at on, within the stretch.
    const std::uint32_t m = (1u << z) - 1;
    const std::uint32_t near = ((at + m) & ~m) | (1u << z);
    line(near - at < stride ? near : at);
  }
  return found;
}

bool probe_cell(const Walk& walk, const Block& a) {
  Box b;
  if (!box_of(walk.grid, a, b)) return false;
  std::int32_t x = 0, y = 0;
  return probe_point(walk.e, b, x, y);
}

}  // namespace eq
