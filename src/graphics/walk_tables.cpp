// The cells of a separable figure decided by tables: where left - right is
// g(x) + h(y) modulo 2^32 (eqn/separable.h), a table of the values of g over
// a column group, bucketed by their top bits, is built once for the rows of
// the run below it, and a cell is decided by looking up, for each of its
// rows y, whether some column's g(x) lies on an arc of passing differences
// moved by -h(y): a lookup a row instead of a test a point.
#include "graphics/walk_parts.h"

namespace eq {

namespace {

constexpr std::uint32_t nowhere = ~0u;  // no value of the table

bool broken_at(const Univariate* checks, int n, std::uint32_t v) {
  for (int k = 0; k < n; ++k)
    if (at(checks[k], v) == 0) return true;
  return false;
}

// Fills t with g over the world columns x0, x0 + 1, ..., n of them (wrapping),
// the columns where a check of x is 0 listed apart: a counting sort by
// bucket, g evaluated once to count and once to place.
void build(ColumnTable& t, const Separable& s, std::int32_t x0, std::uint32_t n) {
  t.g = s.g;
  for (int k = 0; k < max_check_forms; ++k) t.xchecks[k] = s.xchecks[k];
  t.nx = s.nx;
  t.x0 = x0;
  t.n = n;
  t.built = true;
  t.usable = false;
  t.broken.clear();
  int bits = 1;  // about two buckets a column: few values a bucket
  while (bits < 24 && (std::uint64_t{1} << bits) < 2 * std::uint64_t{n}) ++bits;
  t.shift = 32 - bits;
  const std::size_t buckets = std::size_t{1} << bits;
  t.starts.assign(buckets + 1, 0);
  int fine = bits + mark_bits;
  while (fine > 6 && fine > max_mark_bits) --fine;
  t.mark_shift = 32 - fine;
  t.marks.assign(std::size_t{1} << (fine - 6), 0);
  const std::uint32_t base = to_u(x0);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t x = base + i;
    if (broken_at(t.xchecks, t.nx, x)) {
      t.broken.push_back(i);
      if (t.broken.size() > table_broken) return;
      continue;
    }
    ++t.starts[at(t.g, x) >> t.shift];
  }
  // Each bucket's end, then its start once its values are placed downwards.
  for (std::size_t b = 1; b < buckets; ++b) t.starts[b] += t.starts[b - 1];
  t.starts[buckets] = t.starts[buckets - 1];
  t.keys.resize(t.starts[buckets]);
  std::size_t k = 0;  // the next broken column
  for (std::uint32_t i = 0; i < n; ++i) {
    if (k < t.broken.size() && t.broken[k] == i) {
      ++k;
      continue;
    }
    const std::uint32_t v = at(t.g, base + i);
    const std::uint32_t m = v >> t.mark_shift;
    t.marks[m / 64] |= std::uint64_t{1} << (m % 64);
    const std::uint32_t at_ = --t.starts[v >> t.shift];
    t.keys[at_] = std::uint64_t{v} << 32 | i;
  }
  for (std::size_t b = 0; b < buckets; ++b)
    if (t.starts[b + 1] - t.starts[b] > 1)
      std::sort(t.keys.begin() + t.starts[b], t.keys.begin() + t.starts[b + 1]);
  t.usable = true;
}

// The thread's table of g over the n world columns from x0, built if it
// has none.
const ColumnTable& table_for(Scratch& scratch, const Separable& s, std::int32_t x0,
                             std::uint32_t n) {
  for (const ColumnTable& t : scratch.columns) {
    bool same = t.built && t.x0 == x0 && t.n == n && t.g == s.g && t.nx == s.nx;
    for (int k = 0; k < s.nx && same; ++k) same = t.xchecks[k] == s.xchecks[k];
    if (same) return t;
  }
  ColumnTable* t = &scratch.columns[keep_slot(scratch.columns, scratch.next_column, max_columns)];
  build(*t, s, x0, n);
  return *t;
}

// The index of a value of t within [lo, hi], or none: the first key from
// lo on among those of the buckets of lo to hi.
std::uint32_t find_in(const ColumnTable& t, std::uint32_t lo, std::uint32_t hi) {
  const auto first = t.keys.begin() + t.starts[lo >> t.shift];
  const auto last = t.keys.begin() + t.starts[(hi >> t.shift) + 1];
  const auto k = std::lower_bound(first, last, std::uint64_t{lo} << 32);
  if (k == last || (*k >> 32) > hi) return nowhere;
  return static_cast<std::uint32_t>(k - t.keys.begin());
}

// Whether the fine bucket of v holds a value of t.
inline bool marked(const ColumnTable& t, std::uint32_t v) {
  const std::uint32_t m = v >> t.mark_shift;
  return (t.marks[m / 64] >> (m % 64)) & 1;
}

// The index of a value of t on the arc of len values from lo on, or none.
// An arc no longer than a fine bucket meets at most two of them, and most
// often both are empty.
inline std::uint32_t find(const ColumnTable& t, std::uint32_t lo, std::uint64_t len) {
  if (len <= (std::uint64_t{1} << t.mark_shift) && !marked(t, lo) &&
      !marked(t, lo + static_cast<std::uint32_t>(len - 1)))
    return nowhere;
  if (t.keys.empty()) return nowhere;
  if (len >= (std::uint64_t{1} << 32)) return 0;
  const std::uint64_t end = std::uint64_t{lo} + len - 1;
  if (end <= UINT32_MAX) return find_in(t, lo, static_cast<std::uint32_t>(end));
  const std::uint32_t k = find_in(t, lo, UINT32_MAX);
  return k != nowhere ? k
                      : find_in(t, 0, static_cast<std::uint32_t>(end - (std::uint64_t{1} << 32)));
}

enum class Found : std::uint8_t { none, lit, open };

// Whether some point of the cell of column table t and row group r passes.
// Obligation: none only when no point of the cell passes. A point (x, y) of
// it whose x is no broken column and whose y no broken row has no check at
// 0 (separable_of), so there left - right = g(x) + h(y) modulo 2^32, and it
// passes exactly when g(x) lies on an arc of targets moved by -h(y); t holds
// g(x), so the lookup of row y finds some value there. The broken rows and
// columns are tested point by point. A value found is lit only where
// test_point passes at its point; should it not, the cell is left open.
Found decide(const Walk& walk, const Separable& s, const Targets& tg, const ColumnTable& t,
             const Group& r) {
  const Equation& e = walk.e;
  std::uint32_t broken = 0;
  for (std::uint32_t row = r.w0; row < r.w1; ++row) {
    const std::int32_t y = wrap_sub(walk.grid.starty, to_s(row));
    if (broken_at(s.ychecks, s.ny, to_u(y))) {
      if (++broken > table_broken) return Found::open;
      for (std::uint32_t i = 0; i < t.n; ++i)
        if (test_point(e, to_s(to_u(t.x0) + i), y)) return Found::lit;
      continue;
    }
    const std::uint32_t hv = at(s.h, to_u(y));
    for (int k = 0; k < tg.n; ++k) {
      const std::uint32_t i = find(t, tg.lo[k] - hv, tg.len[k]);
      if (i == nowhere) continue;
      return test_point(e, to_s(to_u(t.x0) + static_cast<std::uint32_t>(t.keys[i])), y)
                 ? Found::lit
                 : Found::open;
    }
  }
  for (const std::uint32_t i : t.broken) {
    const std::int32_t x = to_s(to_u(t.x0) + i);
    for (std::uint32_t row = r.w0; row < r.w1;) {
      const std::uint32_t n = std::min(chunk, r.w1 - row);
      if (test_column_bits(e, x, wrap_sub(walk.grid.starty, to_s(row)), n, walk.scratch.bits))
        return Found::lit;
      row += n;
    }
  }
  return Found::none;
}

}  // namespace

void light_tables(const Walk& walk, std::size_t ga, std::size_t gb, std::size_t ja,
                  std::size_t jb) {
  const Separable& s = *walk.sep;
  const Targets tg = targets_of(walk.e.limit);
  const Groups& cols = *walk.grid.cols;
  const Groups& rows = *walk.grid.rows;
  const std::size_t from = ja - walk.j0, to = jb - walk.j0;
  for (std::size_t g = ga; g < gb; ++g) {
    Lit& lit = walk.done[g - walk.g0];
    if (lit.next(from, to, false) == to) continue;
    const Group& c = cols[g];
    const ColumnTable& t =
        table_for(walk.scratch, s, wrap_add(walk.grid.startx, to_s(c.w0)), c.w1 - c.w0);
    for (std::size_t j = ja; j < jb; ++j) {
      if (lit.test(j - walk.j0)) continue;
      switch (t.usable ? decide(walk, s, tg, t, rows[j]) : Found::open) {
        case Found::none:
          break;
        case Found::lit:
          lit.set(j - walk.j0);
          break;
        case Found::open: {
          Walk plain = walk;
          plain.sep = nullptr;
          walk_cells(plain, g, g + 1, j, j + 1, Trend{}, false);
          break;
        }
      }
    }
  }
}

}  // namespace eq
