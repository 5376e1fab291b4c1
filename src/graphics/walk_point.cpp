// The walk of one point a cell: a run whose column groups are one world
// column each and whose row groups one world row each (the default window
// and any closer one), the hot path of a redraw. A cell is one point, so a
// column's passing rows are its stretches of lit pixels: every row not lit
// yet is tested, a whole column at a time, and lit exactly when it passes.
// The one shortcut is a bound over the whole run, which lights or skips all
// of it only when it proves every point passes or none does.
#include "graphics/walk_parts.h"

namespace eq {

namespace {

// What the walk of one run of one point a cell reads and changes.
struct Unit {
  const Grid& grid;
  const Drawable& f;
  std::int32_t x0, x1;  // the stripe's pixel columns
  std::size_t g0, j0;   // the run's first column group, the stripe's first row group
  std::size_t all, words;
  std::uint64_t last;  // the bits of the last word that stand for row groups
  RunLit& done;
  Scratch& scratch;
};

// Every bit set, for a run the bounds prove passes whole: as many words as a
// Lit has, whatever the screen's height.
constexpr std::array<std::uint64_t, lit_words> all_ones = [] {
  std::array<std::uint64_t, lit_words> w{};
  for (std::uint64_t& v : w) v = ~std::uint64_t{0};
  return w;
}();

// The rows of word k of column group g that done does not hold.
std::uint64_t open_word(const Unit& unit, std::size_t g, std::size_t k) {
  return ~unit.done[g - unit.g0].bits[k] & (k + 1 == unit.words ? unit.last : ~std::uint64_t{0});
}

// Lights the rows of words [ka, kb) of column group g that bits holds and
// done does not: adds them to done and paints their stretches. True if it
// painted.
bool light_unit(const Unit& unit, std::size_t g, std::size_t ka, std::size_t kb,
                const std::uint64_t* bits) {
  const Group& c = (*unit.grid.cols)[g];
  const Groups& rows = *unit.grid.rows;
  Lit& done = unit.done[g - unit.g0];
  std::uint64_t fresh[lit_words];
  for (std::size_t k = ka; k < kb; ++k) {
    fresh[k] = bits[k] & open_word(unit, g, k);
    done.bits[k] |= fresh[k];
  }
  bool painted = false;
  stretches(fresh, ka * 64, std::min(unit.all, kb * 64), true, [&](std::size_t i, std::size_t e) {
    fill(unit.grid, unit.f.code, unit.x0, unit.x1, c.p0, c.p1, rows[unit.j0 + i].p0,
         rows[unit.j0 + e - 1].p1);
    painted = true;
  });
  return painted;
}

// Tests the rows of words [ka, kb) of column group g that done does not
// hold, in stretches of words leaving out those done holds whole, and
// lights those that pass. True if it painted. An explicit figure's passing
// rows follow from its column's centre instead (walk_explicit.cpp).
bool test_unit(const Unit& unit, std::size_t g, std::size_t ka, std::size_t kb) {
  const std::int32_t x = wrap_add(unit.grid.startx, to_s((*unit.grid.cols)[g].w0));
  const std::uint32_t top = (*unit.grid.rows)[unit.j0].w0;
  std::uint64_t* bits = unit.scratch.bits;
  if (unit.f.e->prog.ysign != 0) {
    const std::size_t end = std::min(unit.all, kb * 64);
    return explicit_rows(unit.grid, *unit.f.e, x, top, ka, kb, end, bits) &&
           light_unit(unit, g, ka, kb, bits);
  }
  bool any = false;
  for (std::size_t k = ka; k < kb;) {
    if (open_word(unit, g, k) == 0) {
      ++k;
      continue;
    }
    std::size_t e = k + 1;
    while (e < kb && open_word(unit, g, e) != 0) ++e;
    const std::size_t from = k * 64, to = std::min(unit.all, e * 64);
    any |= test_column_bits(
        *unit.f.e, x, wrap_sub(unit.grid.starty, to_s(top + static_cast<std::uint32_t>(from))),
        static_cast<std::uint32_t>(to - from), bits + k);
    k = e;
  }
  return any && light_unit(unit, g, ka, kb, bits);
}

// Walks the run: bounded first when it holds enough points, then tested a
// column at a time unless the bounds decide it.
bool walk_unit(const Unit& unit, std::size_t ga, std::size_t gb) {
  bool open = false;
  for (std::size_t g = ga; g < gb && !open; ++g)
    for (std::size_t k = 0; k < unit.words && !open; ++k) open = open_word(unit, g, k) != 0;
  if (!open) return false;
  const Groups& cols = *unit.grid.cols;
  const Groups& rows = *unit.grid.rows;
  const Block a{cols[ga].w0, cols[gb - 1].w1, rows[unit.j0].w0, rows[unit.j0 + unit.all - 1].w1};
  bool painted = false;
  if (points(a) >= unit_bound_points) {
    std::uint64_t spread = 0;
    switch (bound_points(unit.grid, *unit.f.e, a, spread)) {
      case Verdict::none:
        return false;
      case Verdict::all:
        for (std::size_t g = ga; g < gb; ++g)
          painted |= light_unit(unit, g, 0, unit.words, all_ones.data());
        return painted;
      case Verdict::some:
        break;
    }
  }
  for (std::size_t g = ga; g < gb; ++g) painted |= test_unit(unit, g, 0, unit.words);
  return painted;
}

}  // namespace

bool walk_points(const Grid& grid, const Drawable& f, std::int32_t x0, std::int32_t x1,
                 std::size_t g0, std::size_t g1, std::size_t j0, std::size_t j1, RunLit& done,
                 Scratch& scratch) {
  const std::size_t all = j1 - j0;
  const std::size_t words = (all + 63) / 64;
  const std::uint64_t last =
      all % 64 == 0 ? ~std::uint64_t{0} : (std::uint64_t{1} << (all % 64)) - 1;
  return walk_unit(Unit{grid, f, x0, x1, g0, j0, all, words, last, done, scratch}, g0, g1);
}

}  // namespace eq
