// The sweep of world columns (walk_parts.h, light_by_columns): where left -
// right is P(x, y) plus atoms that read x alone (a quotient of a power of x,
// a remainder of x) times polynomials, and of degree 1 or 2 in y, along one
// world column the atoms are numbers and the whole a line or a quadratic in
// y, whose roots modulo 2^32 for every target of the blur are closed forms
// (eqn/arc_roots.h); so is a polynomial of degree 3 or more in x and at most
// 2 in y, the transpose of the sweep of world rows (walk_rows.cpp). Over a
// window where the figure wraps many times down every cell, solving every
// column is what proves the empty cells empty. A column lies in one run
// alone, so unlike a row nothing is shared between threads.
//
// Obligation: a column group not given up has every one of its cells that
// holds a passing point lit. A point passes when its wrapped difference d
// is -2^31 or lies in [-limit, limit]. Where no check of the form is 0, d
// is congruent to P0 + sum Q_k A_k (eqn/poly.h); at column x each A_k is the
// program's own value there (it reads x alone, so the x steps compute it
// exactly, every quirk included), so y is a root of the column's polynomial
// for the target d and a member of one of the classes arc_roots gives (all
// of them, or the group is given up). Where a check is 0 the form may not
// hold: every check has a polynomial of its own (or the figure is not swept),
// whose zeros along the column are solved for and tested as well. Only
// test_point lights a cell.
#include <algorithm>

#include "eqn/arc_roots.h"
#include "eqn/separable.h"
#include "graphics/walk_parts.h"

namespace eq {

namespace {

// The degree in y of the column's polynomial: of P0 and of every atom's
// factor; 7 (none of the closed forms) where an atom reads y.
int column_degree(const Equation& e) {
  const PolyForm& f = e.poly;
  int d = f.dy;
  for (std::uint8_t k = 0; k < f.natoms; ++k) {
    if (e.prog.dep[f.atoms[k].value] == Dep::y) return poly_deg + 1;
    d = std::max<int>(d, f.atoms[k].dy);
  }
  return d;
}

// The column's polynomial in y at world column x.
ModPoly column_poly(const Equation& e, std::uint32_t x) {
  const PolyForm& f = e.poly;
  const Program& p = e.prog;
  ModPoly out = line_of(f, false, x);
  if (f.natoms == 0) return out;
  std::int32_t v[max_values];
  std::copy(p.init, p.init + p.count, v);
  v[0] = to_s(x);  // the program's value 0 is x
  for (std::uint8_t k = 0; k < p.nx; ++k) {
    const Step& s = p.xsteps[k];
    v[s.dst] = pair_value(v[s.a], v[s.b], s.op);
  }
  for (std::uint8_t k = 0; k < f.natoms; ++k) {
    const Atom& a = f.atoms[k];
    const std::uint32_t value = to_u(v[a.value]);
    for (int i = 0; i <= a.dx; ++i)
      for (int j = 0; j <= a.dy; ++j) {
        std::uint32_t term = a.q[i][j] * value;
        for (int n = 0; n < i; ++n) term *= x;
        out.a[j] += term;
      }
    out.deg = std::max<int>(out.deg, a.dy);
  }
  return out;
}

}  // namespace

bool columns_pay(const Equation& e, std::int32_t x0, std::int32_t y1, std::uint64_t width,
                 std::uint64_t height) {
  const PolyForm& f = e.poly;
  if (!has_form(f) || e.never || e.limit == INT32_MAX || f.nzeros < f.nchecks) return false;
  const int dy = column_degree(e);
  if (dy == 0 || dy > 2 || width == 0 || height == 0) return false;
  // A polynomial of no atom is swept so only where its rows are of a higher
  // degree: the conics' columns are decided by the walk of blocks.
  if (f.natoms == 0 && f.dx <= dy) return false;
  const std::uint64_t targets = e.limit < 0 ? 1 : 2 * std::uint64_t(e.limit) + 2;
  if (targets * line_quadratic * rows_margin > height) return false;
  // Nor where a polynomial's rows cost less to solve: a wide, low window.
  if (f.natoms == 0) {
    const std::uint64_t by_col = dy == 1 ? line_linear : line_quadratic;
    const std::uint64_t by_row = line_points * f.dx;
    if (width / height >= by_row || width * by_col > height * by_row) return false;
  }
  return spans_circle(e, x0, y1, width, height);
}

std::uint32_t light_by_columns(const Grid& grid, const Equation& e, std::size_t g0, std::size_t g1,
                               std::size_t j0, std::size_t j1, RunLit& done) {
  const PolyForm& f = e.poly;
  const Groups& cols = *grid.cols;
  const Groups& rows = *grid.rows;
  const std::uint32_t r0 = rows[j0].w0, r1 = rows[j1 - 1].w1;
  const std::uint64_t height = r1 - r0;
  const std::uint32_t ylo = to_u(wrap_sub(grid.starty, to_s(r1 - 1)));
  const std::size_t all = j1 - j0;
  const Targets arcs = targets_of(e.limit);
  std::uint32_t given_up = 0;
  for (std::size_t g = g0; g < g1; ++g) {
    Lit& lit = done[g - g0];
    std::size_t open = 0;
    for (std::size_t j = 0; j < all; ++j) open += !lit.test(j);
    const Group& c = cols[g];
    // A check's zeros recur down a column, and each fails where the form
    // holds; a column all of whose points are zeros fails at every row, once.
    std::uint64_t misses = line_misses + std::uint64_t{c.w1 - c.w0} * line_misses_each + height;
    bool ok = true;
    for (std::uint32_t w = c.w0; w < c.w1 && open > 0 && ok; ++w) {
      const std::uint32_t x = to_u(wrap_add(grid.startx, to_s(w)));
      // Tests the members of class k in the run's rows, in each row group
      // not lit yet until one passes; false when the members that fail ran
      // out, or every row group is lit.
      const auto members = [&](Progression k) {
        const std::uint64_t step = std::uint64_t{1} << k.k;
        const std::uint32_t m = k.k >= 32 ? ~0u : static_cast<std::uint32_t>(step - 1);
        // Rows go down as y goes up: from the lowest y, the last row group.
        for (std::uint64_t i = (k.r - ylo) & m; i < height;) {
          const std::uint32_t y = ylo + static_cast<std::uint32_t>(i);
          const std::size_t j = group_of(grid, to_u(grid.starty) - y) - j0;
          if (!lit.test(j)) {
            if (!test_point(e, to_s(x), to_s(y))) {
              if (misses == 0) return false;
              --misses;
              i += step;
              continue;
            }
            lit.set(j);
            if (--open == 0) return false;
          }
          // The first member past the row group: its lowest row is the
          // group's last offset.
          const std::uint64_t end = std::uint64_t{r1} - rows[j0 + j].w0;
          i += (end - i + step - 1) / step * step;
        }
        return true;
      };
      const auto solved = [&](const ModPoly& p, std::uint32_t t, std::uint64_t len) {
        return arc_roots(p, t, len, ylo, height, line_classes, members) || open == 0;
      };
      for (std::uint8_t k = 0; k < f.nzeros && ok; ++k)
        ok = solved(line_of(f.zeros[k], false, x), 0, 1);
      const ModPoly p = column_poly(e, x);
      for (int n = 0; n < arcs.n && open > 0 && ok; ++n) ok = solved(p, arcs.lo[n], arcs.len[n]);
    }
    if (!ok) given_up |= 1u << (g - g0);
  }
  return given_up;
}

}  // namespace eq
