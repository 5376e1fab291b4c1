// The sweep of world rows (walk_parts.h, light_by_rows): where left - right is
// a polynomial of degree 1 or 2 in x and of a higher degree in y (y x^2 +
// y^3 = c), along one world row it is a line or a quadratic in x, whose
// roots modulo 2^32 for a target are found in closed form (eqn/roots.h),
// where a column's polynomial is lifted a bit at a time. A window whose
// figure wraps many times down every cell has most of its cells empty, and
// only solving every line proves that; by rows that costs a few closed forms
// a row and target. A row's roots do not depend on which run of columns
// asks, so each row group is swept once over the window's whole width, by
// the first thread that needs it, and shared with every run (walk_rows.h).
//
// Obligation: a row group marked swept has a lit bit for every column group
// where one of its points passes. A point passes when its wrapped difference
// d is -2^31 or lies in [-limit, limit]. Where no check of the form is 0,
// d is congruent to the form's value, so x is a root of the row's polynomial
// for the target d, and a member of one of the classes all_roots gives for
// it (it gives them all, or gives up and the row group is given up). Where a
// check is 0 the form may not hold: such an x is a root of that check's
// own polynomial along the row (every check has one, or the figure is not
// swept), and a member of its classes. Every member of every class in the
// window is tested with test_point until one passes in its column group,
// and only a pass lights a bit; so a given-up row group holds only bits of
// passing points, and its other cells are walked as before.
#include "graphics/walk_rows.h"

#include <algorithm>

#include "eqn/arc_roots.h"
#include "eqn/separable.h"
#include "graphics/pool.h"
#include "graphics/walk_parts.h"

namespace eq {

namespace {

// The column group holding world column offset o, of the walk's groups.
std::size_t column_of(const Groups& cols, std::uint32_t o) {
  std::size_t a = 0, b = cols.n;
  while (b - a > 1) {
    const std::size_t m = a + (b - a) / 2;
    if (cols[m].w0 <= o)
      a = m;
    else
      b = m;
  }
  return a;
}

// The figure's entry of the walk's sweeps, made by the first thread that
// asks; null when it is not swept by rows.
RowSweep* sweep_of(const Grid& grid, const Equation& e) {
  RowSweeps& all = *grid.sweeps;
  const std::lock_guard<std::mutex> lock(all.m);
  for (const auto& s : all.figs)
    if (s->e == &e) return s->used ? s.get() : nullptr;
  auto s = std::make_unique<RowSweep>();
  s->e = &e;
  const Groups& cols = *grid.cols;
  const Groups& rows = *grid.rows;
  s->used =
      cols.n > 0 && rows.n > 0 &&
      rows_pay(e, wrap_add(grid.startx, to_s(cols[0].w0)), wrap_sub(grid.starty, to_s(rows[0].w0)),
               cols[cols.n - 1].w1 - cols[0].w0, rows[rows.n - 1].w1 - rows[0].w0);
  if (s->used) s->rows = std::make_unique<RowCells[]>(grid.rows->n);
  all.figs.push_back(std::move(s));
  return all.figs.back()->used ? all.figs.back().get() : nullptr;
}

// Sweeps row group j over the window's whole width into lit; false when a
// search gave up or too many tested members failed.
bool sweep_group(const Grid& grid, const Equation& e, std::size_t j,
                 std::array<std::uint64_t, (Screen::width + 63) / 64>& lit) {
  const PolyForm& f = e.poly;
  const Groups& cols = *grid.cols;
  const Group& r = (*grid.rows)[j];
  const std::uint32_t c0 = cols[0].w0;
  const std::uint64_t width = cols[cols.n - 1].w1 - c0;
  const std::uint32_t x0 = to_u(wrap_add(grid.startx, to_s(c0)));
  std::size_t open = cols.n;
  // A check's zeros recur along a row (x * x = 0 at every 2^16th column),
  // and each fails where the form holds; a row all of whose points are
  // zeros (y = 0 as a factor) fails at every column, once.
  std::uint64_t misses = line_misses + std::uint64_t{r.w1 - r.w0} * line_misses_each + width;
  const Targets arcs = targets_of(e.limit);
  for (std::uint32_t o = r.w0; o < r.w1 && open > 0; ++o) {
    const std::uint32_t y = to_u(wrap_sub(grid.starty, to_s(o)));
    // Tests the members of class c in the window, in each column group not
    // lit yet until one passes; false when the members that fail ran out,
    // or every column group is lit.
    const auto members = [&](Progression c) {
      const std::uint64_t step = std::uint64_t{1} << c.k;
      const std::uint32_t m = c.k >= 32 ? ~0u : static_cast<std::uint32_t>(step - 1);
      for (std::uint64_t i = (c.r - x0) & m; i < width;) {
        const std::size_t g = column_of(cols, c0 + static_cast<std::uint32_t>(i));
        if (((lit[g / 64] >> (g % 64)) & 1) == 0) {
          if (!test_point(e, to_s(x0 + static_cast<std::uint32_t>(i)), to_s(y))) {
            if (misses == 0) return false;
            --misses;
            i += step;
            continue;
          }
          lit[g / 64] |= std::uint64_t{1} << (g % 64);
          if (--open == 0) return false;
        }
        // The first member past the column group.
        const std::uint64_t end = cols[g].w1 - c0;
        i += (end - i + step - 1) / step * step;
      }
      return true;
    };
    // Whether the row's classes of zeros or roots were all tested, or
    // every column group is lit.
    const auto solved = [&](const ModPoly& p, std::uint32_t t, std::uint64_t len) {
      return arc_roots(p, t, len, x0, width, line_classes, members) || open == 0;
    };
    for (std::uint8_t k = 0; k < f.nzeros; ++k)
      if (!solved(line_of(f.zeros[k], true, y), 0, 1)) return false;
    const ModPoly p = line_of(f, true, y);
    for (int n = 0; n < arcs.n && open > 0; ++n)
      if (!solved(p, arcs.lo[n], arcs.len[n])) return false;
  }
  return true;
}

}  // namespace

bool rows_pay(const Equation& e, std::int32_t x0, std::int32_t y1, std::uint64_t width,
              std::uint64_t height) {
  const PolyForm& f = e.poly;
  if (!f.ok || e.never || e.limit == INT32_MAX || f.nzeros < f.nchecks) return false;
  if (f.dx == 0 || f.dx > 2 || f.dx >= f.dy || width == 0 || height == 0) return false;
  const std::uint64_t targets = e.limit < 0 ? 1 : 2 * std::uint64_t(e.limit) + 2;
  if (targets * line_quadratic * rows_margin > width) return false;
  // Nor where solving the columns costs less: a tall, narrow window (a
  // column of degree 3 and more is lifted a bit at a time, line_points a
  // degree; one of degree 2 is a closed form too).
  const std::uint64_t by_row = f.dx == 1 ? line_linear : line_quadratic;
  const std::uint64_t by_col = f.dy == 2 ? line_quadratic : line_points * f.dy;
  if (height / width >= by_col || height * by_row > width * by_col) return false;
  return spans_circle(e, x0, y1, width, height);
}

bool light_by_rows(const Grid& grid, const Equation& e, std::size_t g0, std::size_t g1,
                   std::size_t j0, std::size_t j1, RunLit& done, Lit& left) {
  if (grid.sweeps == nullptr) return false;
  const PolyForm& f = e.poly;
  if (!f.ok || f.dx == 0 || f.dx > 2 || f.dx >= f.dy) return false;  // before the lock
  RowSweep* s = sweep_of(grid, e);
  if (s == nullptr) return false;
  // Sweeps an open row group; false if another thread has it.
  const auto claim = [&](std::size_t j) {
    RowCells& c = s->rows[j];
    RowState open = RowState::open;
    if (!c.state.compare_exchange_strong(open, RowState::sweeping, std::memory_order_acquire))
      return false;
    const bool ok = sweep_group(grid, e, j, c.lit);
    c.state.store(ok ? RowState::swept : RowState::given_up, std::memory_order_release);
    return true;
  };
  for (std::size_t j = j0; j < j1; ++j) claim(j);
  // Row groups another thread is sweeping: help with those no one has
  // begun (every run needs them all), then wait.
  for (std::size_t j = j0; j < j1; ++j) {
    if (s->rows[j].state.load(std::memory_order_acquire) != RowState::sweeping) continue;
    for (std::size_t k = 0; k < grid.rows->n; ++k) claim(k);
    break;
  }
  left = Lit{};
  for (std::size_t j = j0; j < j1; ++j) {
    const RowCells& c = s->rows[j];
    RowState st;
    while ((st = c.state.load(std::memory_order_acquire)) == RowState::sweeping) cpu_relax();
    if (st == RowState::given_up) left.set(j - j0);
    for (std::size_t g = g0; g < g1; ++g)
      if ((c.lit[g / 64] >> (g % 64)) & 1) done[g - g0].set(j - j0);
  }
  return true;
}

}  // namespace eq
