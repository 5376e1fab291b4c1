// The readout of one pixel; see probe.h. The figure that lit a pixel is
// found for each figure from the last one back by bounding ever smaller
// blocks of the pixel's points, nearest the centre first (a block no point
// of which passes is passed over whole, and one all of whose points pass
// gives its point nearest the centre untested), and testing the small ones
// column by column; the least |left - right| of an unlit pixel by bounding
// ever smaller blocks, smallest bound first. Neither tests more than a
// budget of points one by one, so no pixel of however many points stalls
// the view.
#include "graphics/probe.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <queue>
#include <vector>

#include "eqn/bounds.h"
#include "eqn/wrap.h"
#include "graphics/mapping.h"
#include "graphics/raster.h"

namespace eq {

namespace {

// The first offset w in [from, to) with map_offset(w, ratio) >= p, or to;
// map_offset does not decrease with w.
std::uint64_t first_reaching(std::uint64_t from, std::uint64_t to, float ratio, std::int64_t p) {
  while (from < to) {
    const std::uint64_t mid = from + (to - from) / 2;
    if (map_offset(static_cast<std::uint32_t>(mid), ratio) >= p)
      to = mid;
    else
      from = mid + 1;
  }
  return from;
}

// One direction of a pixel's points: the offsets [w0, w1) and the world
// value at offset 0 (the window's left or top edge), which steps by +1 to
// the right and by -1 down.
struct Axis {
  std::uint32_t w0, n;
  std::int32_t edge;
  int step;
  std::int32_t at(std::uint32_t i) const {  // the world value of the pixel's i-th point
    const std::uint32_t w = w0 + i;
    return step > 0 ? wrap_add(edge, to_s(w)) : wrap_sub(edge, to_s(w));
  }
};

// The offset of the i-th point from the pixel's centre, doubled to stay
// whole. A pixel spans fewer than 2^24 points (the widest window that can
// be drawn over 640 columns), so squares of it fit in 64 bits.
std::int64_t from_centre(std::uint32_t i, std::uint32_t n) {
  return 2 * std::int64_t{i} - (std::int64_t{n} - 1);
}

struct Nearest {
  std::uint64_t d2 = ~std::uint64_t{0};
  std::uint32_t i = 0, j = 0;
  bool found = false;
  // Nearer, or as near and further left, or as far left and higher.
  void offer(std::uint64_t d, std::uint32_t ci, std::uint32_t cj) {
    if (found && (d > d2 || (d == d2 && (ci > i || (ci == i && cj >= j))))) return;
    d2 = d;
    i = ci;
    j = cj;
    found = true;
  }
};

// A block of the pixel's points: offsets i0..i1 across and j0..j1 down.
struct Cell {
  std::uint32_t i0, i1, j0, j1;
  std::uint64_t points() const {
    return (std::uint64_t{i1} - i0 + 1) * (std::uint64_t{j1} - j0 + 1);
  }
};

// The cell as a Box of world points, when it lies on one side of the
// seam of the 32-bit range in both directions.
bool as_block(const Axis& ax, const Axis& ay, const Cell& c, Box& b) {
  const std::int32_t xa = ax.at(c.i0), xb = ax.at(c.i1);
  const std::int32_t ya = ay.at(c.j0), yb = ay.at(c.j1);
  if (xa > xb || yb > ya) return false;
  b = Box{xa, xb, yb, ya};
  return true;
}

// The offset of [a, b] nearest the centre of n offsets, the lower of two.
std::uint32_t nearest_in(std::uint32_t a, std::uint32_t b, std::uint32_t n) {
  return std::clamp((n - 1) / 2, a, b);
}

// The least squared distance of the cell from the pixel's centre.
std::uint64_t cell_d2(const Cell& c, const Axis& ax, const Axis& ay) {
  const std::int64_t dx = from_centre(nearest_in(c.i0, c.i1, ax.n), ax.n);
  const std::int64_t dy = from_centre(nearest_in(c.j0, c.j1, ay.n), ay.n);
  return static_cast<std::uint64_t>(dx * dx + dy * dy);
}

// Halves of a cell, across its longer side; false for a single point.
bool split(const Cell& c, Cell& a, Cell& b) {
  a = b = c;
  if (c.i1 - c.i0 >= c.j1 - c.j0) {
    if (c.i0 == c.i1) return false;
    a.i1 = c.i0 + (c.i1 - c.i0) / 2;
    b.i0 = a.i1 + 1;
  } else {
    a.j1 = c.j0 + (c.j1 - c.j0) / 2;
    b.j0 = a.j1 + 1;
  }
  return true;
}

constexpr std::uint64_t leaf_points = 4096;  // a cell this small is tested column by column
constexpr std::uint64_t budget = std::uint64_t{1} << 24;  // points tested one by one, at most

// The point of the pixel nearest its centre where e passes: cells nearest
// the centre first, each bounded (a cell where no point passes is passed
// over; one where every point does gives its point nearest the centre),
// the small ones tested column by column. spent counts the points tested
// one by one; the search ends when it passes the budget.
Nearest nearest_pass(const Equation& e, const Axis& ax, const Axis& ay, std::uint64_t& spent) {
  Nearest best;
  struct Near {
    std::uint64_t d2;
    Cell c;
    bool operator<(const Near& o) const { return d2 > o.d2; }  // the nearest on top
  };
  std::priority_queue<Near> todo;
  todo.push({0, Cell{0, ax.n - 1, 0, ay.n - 1}});
  std::vector<std::uint64_t> bits;
  while (!todo.empty()) {
    const Near n = todo.top();
    todo.pop();
    if (best.found && n.d2 > best.d2) break;  // every cell left is further
    const Cell& c = n.c;
    Box b;
    if (as_block(ax, ay, c, b)) {
      const Verdict v = bound_box(e, b);
      if (v == Verdict::none) continue;
      if (v == Verdict::all) {
        best.offer(n.d2, nearest_in(c.i0, c.i1, ax.n), nearest_in(c.j0, c.j1, ay.n));
        continue;
      }
    }
    Cell h0, h1;
    if (c.points() > leaf_points && split(c, h0, h1)) {
      todo.push({cell_d2(h0, ax, ay), h0});
      todo.push({cell_d2(h1, ax, ay), h1});
      continue;
    }
    if ((spent += c.points()) > budget) break;
    const std::uint32_t rows = c.j1 - c.j0 + 1;
    bits.assign((rows + 63) / 64, 0);
    for (std::uint32_t i = c.i0;; ++i) {
      const std::int64_t dx = from_centre(i, ax.n);
      if (test_column_bits(e, ax.at(i), ay.at(c.j0), rows, bits.data()))
        for (std::size_t w = 0; w < bits.size(); ++w)
          for (std::uint64_t m = bits[w]; m != 0; m &= m - 1) {
            const auto j = c.j0 + static_cast<std::uint32_t>(
                                      w * 64 + static_cast<unsigned>(std::countr_zero(m)));
            const std::int64_t dy = from_centre(j, ay.n);
            best.offer(static_cast<std::uint64_t>(dx * dx + dy * dy), i, j);
          }
      if (i == c.i1) break;
    }
  }
  return best;
}

constexpr std::int64_t two31 = std::int64_t{1} << 31;
constexpr std::int64_t two32 = std::int64_t{1} << 32;

// The least |left - right| (wrapped, -2^31 the least) can be over a block
// where the sides' values lie on arcs l and r.
std::int32_t gap_floor(Arc l, Arc r) {
  if (l.hi - l.lo >= two32 - 1 || r.hi - r.lo >= two32 - 1) return INT32_MIN;
  std::int64_t lo = l.lo - r.hi, hi = l.hi - r.lo;
  if (hi - lo >= two32 - 1) return INT32_MIN;  // every difference may occur
  const std::int64_t turns = (lo + two31 - (lo + two31 < 0 ? two32 - 1 : 0)) / two32;
  lo -= turns * two32;  // now -2^31 <= lo < 2^31
  hi -= turns * two32;
  if (lo == -two31 || hi >= two31) return INT32_MIN;  // -2^31 itself may occur
  if (lo <= 0 && hi >= 0) return 0;
  // All of one sign, and |v| grows away from 0.
  return static_cast<std::int32_t>(lo > 0 ? lo : -hi);
}

struct Piece {
  std::int32_t floor;
  Box b;
  bool operator<(const Piece& o) const { return floor > o.floor; }  // smallest floor on top
};

// The least |left - right| of e over the pixel's points; spent as for
// nearest_pass.
std::int32_t least_gap(const Equation& e, const Axis& ax, const Axis& ay, std::uint64_t& spent) {
  constexpr std::uint64_t leaf = 64;  // a block this small is tested point by point
  std::int32_t best = INT32_MAX;
  std::priority_queue<Piece> todo;
  Arc arcs[max_values];
  const auto add = [&](const Box& b) {
    const std::uint64_t w = std::uint64_t(std::int64_t{b.x1} - b.x0 + 1);
    const std::uint64_t h = std::uint64_t(std::int64_t{b.y1} - b.y0 + 1);
    if (w * h <= leaf) {
      spent += w * h;
      for (std::int64_t x = b.x0; x <= b.x1; ++x)
        for (std::int64_t y = b.y1; y >= b.y0; --y)
          best = std::min(best,
                          side_gap(e, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)));
      return;
    }
    bound_values(e.prog, b, arcs);
    const std::int32_t f = gap_floor(arcs[e.prog.lval], arcs[e.prog.rval]);
    if (f < best) todo.push({f, b});
  };
  // The pixel's points in pieces that do not reach across the seam.
  const auto cut = [](const Axis& a, std::int32_t parts[4]) {
    const std::int32_t first = a.at(0), last = a.at(a.n - 1);
    const std::int32_t lo = a.step > 0 ? first : last, hi = a.step > 0 ? last : first;
    if (lo <= hi) {
      parts[0] = lo;
      parts[1] = hi;
      return 1;
    }
    parts[0] = lo;
    parts[1] = INT32_MAX;
    parts[2] = INT32_MIN;
    parts[3] = hi;
    return 2;
  };
  std::int32_t xs[4], ys[4];
  const int nx = cut(ax, xs), ny = cut(ay, ys);
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < ny; ++j) add(Box{xs[2 * i], xs[2 * i + 1], ys[2 * j], ys[2 * j + 1]});
  while (!todo.empty() && best != INT32_MIN && spent <= budget) {
    const Piece p = todo.top();
    todo.pop();
    if (p.floor >= best) break;  // no block left can do better
    const Box& b = p.b;
    if (std::int64_t{b.x1} - b.x0 >= std::int64_t{b.y1} - b.y0) {
      const auto mid = static_cast<std::int32_t>(b.x0 + (std::int64_t{b.x1} - b.x0) / 2);
      add(Box{b.x0, mid, b.y0, b.y1});
      add(Box{mid + 1, b.x1, b.y0, b.y1});
    } else {
      const auto mid = static_cast<std::int32_t>(b.y0 + (std::int64_t{b.y1} - b.y0) / 2);
      add(Box{b.x0, b.x1, b.y0, mid});
      add(Box{b.x0, b.x1, mid + 1, b.y1});
    }
  }
  return best;
}

}  // namespace

Span pixel_span(std::uint32_t n, float ratio, std::int32_t p) {
  if (ratio > 1) {
    // The block of w covers [map_offset(w), map_offset(w + 1)): p lies in the
    // block before the first offset that begins past it.
    const std::uint64_t e = first_reaching(1, std::uint64_t{n} + 1, ratio, std::int64_t{p} + 1);
    if (e > n) return {};
    return {static_cast<std::uint32_t>(e - 1), static_cast<std::uint32_t>(e)};
  }
  return {static_cast<std::uint32_t>(first_reaching(0, n, ratio, p)),
          static_cast<std::uint32_t>(first_reaching(0, n, ratio, std::int64_t{p} + 1))};
}

std::int32_t side_gap(const Equation& e, std::int32_t x, std::int32_t y) {
  return wrap_abs(wrap_sub(run_side(e.left, x, y), run_side(e.right, x, y)));
}

Probe probe_pixel(std::int32_t startx, std::int32_t starty, std::int32_t endx, std::int32_t endy,
                  std::span<const Equation> figs, std::int32_t col, std::int32_t row) {
  assert(!figs.empty() && "the axes at least are drawn");
  Sized s{};
  [[maybe_unused]] const Unfit u = size_window(startx, starty, endx, endy, s);
  assert(u == Unfit::none && "only a picture that was drawn is probed");
  const Span sx = pixel_span(s.width, s.ratiox, col);
  const Span sy = pixel_span(s.height, s.ratioy, row);
  Probe r;
  if (sx.w0 >= sx.w1 || sy.w0 >= sy.w1) return r;
  const Axis ax{sx.w0, sx.w1 - sx.w0, startx, 1};
  const Axis ay{sy.w0, sy.w1 - sy.w0, starty, -1};
  r.points = true;
  r.x0 = ax.at(0);
  r.x1 = ax.at(ax.n - 1);
  r.y0 = ay.at(0);
  r.y1 = ay.at(ay.n - 1);
  std::uint64_t spent = 0;
  if (col > 0 && row > 0) {  // the walk never plots column 0 or row 0
    for (std::size_t k = figs.size(); k-- > 0;) {
      const Nearest n = nearest_pass(figs[k], ax, ay, spent);
      if (spent > budget) {
        r.cut_short = true;
        return r;
      }
      if (!n.found) continue;
      r.lit = static_cast<int>(k);
      r.px = ax.at(n.i);
      r.py = ay.at(n.j);
      r.diff = side_gap(figs[k], r.px, r.py);
      return r;
    }
  }
  r.diff = least_gap(figs.back(), ax, ay, spent);
  r.cut_short = spent > budget;
  return r;
}

}  // namespace eq
