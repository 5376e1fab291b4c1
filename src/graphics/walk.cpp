// The walk of one figure over a run; see walk.h. One figure paints every
// pixel it lights in the same colour, so only which pixels some passing world
// point reaches matters: a row group is lit by its first passing point, and
// the rest of its rows are not tested.
#include "graphics/walk.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "eqn/wrap.h"

namespace eq {

namespace {

constexpr std::uint32_t probe = 32;     // the first rows tested of a tall group
constexpr std::uint32_t skip_len = 64;  // shorter lit stretches are tested through

// The first index in [i, n) whose bit is `on` in words w (bit i % B of word
// i / B, B bits a word), or n.
template <typename Word>
std::size_t next_bit(const Word* w, std::size_t i, std::size_t n, bool on) {
  constexpr std::size_t B = sizeof(Word) * 8;
  while (i < n) {
    Word v = on ? w[i / B] : static_cast<Word>(~w[i / B]);
    v &= static_cast<Word>(~Word{0} << (i % B));
    if (v) return std::min(n, i / B * B + static_cast<std::size_t>(std::countr_zero(v)));
    i = (i / B + 1) * B;
  }
  return n;
}

// Which row groups of a column group are lit, one bit each.
struct Lit {
  std::array<std::uint64_t, (Screen::height + 63) / 64> bits{};
  bool test(std::size_t i) const { return (bits[i / 64] >> (i % 64)) & 1; }
  void set(std::size_t i) { bits[i / 64] |= std::uint64_t{1} << (i % 64); }
  std::size_t next(std::size_t i, std::size_t n, bool on) const {
    return next_bit(bits.data(), i, n, on);
  }
};

// Lights pixels [c0, c1) x [r0, r1) in colour code, cut to the stripe's
// columns [x0, x1).
void fill(const Grid& w, std::uint8_t code, std::int32_t x0, std::int32_t x1, std::int32_t c0,
          std::int32_t c1, std::int32_t r0, std::int32_t r1) {
  c0 = std::max(c0, x0);
  c1 = std::min(c1, x1);
  if (c0 >= c1 || r0 >= r1) return;
  std::uint8_t* p = &w.screen->px[static_cast<std::size_t>(r0) * Screen::width + c0];
  const auto n = static_cast<std::size_t>(c1 - c0);
  for (std::int32_t y = r0; y < r1; ++y, p += Screen::width) {
    if (n == 1)
      *p = code;  // most runs are one pixel across
    else
      std::memset(p, code, n);
  }
}

// The row group that world row offset `row` belongs to. The groups follow
// each other without gaps: one per world row where blocks are filled, one
// per screen row otherwise.
std::size_t group_of(const Grid& w, std::uint32_t row) {
  const Group& first = (*w.rows)[0];
  if (w.ratioy > 1) return row - first.w0;
  return static_cast<std::size_t>(map_offset(row, w.ratioy) - first.p0);
}

// Tests world column x over the row groups [j0, j1) not lit yet and lights
// those with a passing point; returns how many it lit.
std::uint32_t walk_column(const Grid& w, const Equation& e, std::int32_t x, std::size_t j0,
                          std::size_t j1, Lit& lit, bool none_lit, Scratch& t) {
  const Groups& rows = *w.rows;
  const std::size_t all = j1 - j0;
  std::uint32_t newly = 0;
  for (std::size_t a = none_lit ? 0 : lit.next(0, all, false); a < all;) {
    // One test range: from this unlit group on, through unlit groups and lit
    // stretches too short to be worth a separate call.
    std::size_t b = none_lit ? all : lit.next(a, all, true);
    while (b < all) {
      const std::size_t c = lit.next(b, all, false);
      if (c == all || rows[j0 + c].w0 - rows[j0 + b].w0 >= skip_len) break;
      b = lit.next(c, all, true);
    }
    std::uint32_t cs = rows[j0 + a].w0;
    const std::uint32_t end = rows[j0 + b - 1].w1;
    while (cs < end) {
      const Group& r = rows[group_of(w, cs)];
      std::uint32_t n = std::min(chunk, end - cs);
      // In a tall group, test a little first and more while nothing passes:
      // one passing row is all the group needs.
      if (r.w1 - r.w0 > chunk) n = std::min(n, std::max(probe, cs - r.w0));
      const bool any = test_column_bits(e, x, wrap_sub(w.starty, to_s(cs)), n, t.bits);
      for (std::size_t i = any ? next_bit(t.bits, 0, n, true) : n; i < n;) {
        const std::size_t g = group_of(w, cs + static_cast<std::uint32_t>(i));
        if (!lit.test(g - j0)) {
          lit.set(g - j0);
          ++newly;
        }
        // The rest of its group can wait.
        i = next_bit(t.bits, std::min<std::size_t>(n, rows[g].w1 - cs), n, true);
      }
      cs += n;
      // The rest of a group lit part-way is not needed.
      if (cs < end) {
        const std::size_t g = group_of(w, cs);
        if (lit.test(g - j0)) cs = rows[g].w1;
      }
    }
    a = lit.next(b, all, false);
  }
  return newly;
}

}  // namespace

bool walk_figure(const Grid& w, const Drawable& f, std::int32_t x0, std::int32_t x1, std::size_t g0,
                 std::size_t g1, std::size_t j0, std::size_t j1, Scratch& t) {
  const Groups& cols = *w.cols;
  const Groups& rows = *w.rows;
  const std::size_t all = j1 - j0;
  bool painted = false;
  // With at most one world row per row group (no screen row shared), and one
  // world column per column group, a column's passing rows are its runs of
  // lit pixels.
  const bool unit_rows = w.ratioy >= 1;
  for (std::size_t g = g0; g < g1; ++g) {
    const Group& c = cols[g];
    if (unit_rows && c.w1 - c.w0 == 1) {
      // Here a group is a screen row at most, so all <= Screen::height.
      const bool any = test_column_bits(*f.e, wrap_add(w.startx, to_s(c.w0)),
                                        wrap_sub(w.starty, to_s(rows[j0].w0)),
                                        static_cast<std::uint32_t>(all), t.bits);
      for (std::size_t i = any ? next_bit(t.bits, 0, all, true) : all; i < all;) {
        const std::size_t k = next_bit(t.bits, i + 1, all, false);
        fill(w, f.code, x0, x1, c.p0, c.p1, rows[j0 + i].p0, rows[j0 + k - 1].p1);
        painted = true;
        i = next_bit(t.bits, k, all, true);
      }
      continue;
    }
    Lit lit;
    std::size_t nlit = 0;
    for (std::uint32_t dx = c.w0; dx < c.w1 && nlit < all; ++dx)
      nlit += walk_column(w, *f.e, wrap_add(w.startx, to_s(dx)), j0, j1, lit, nlit == 0, t);
    // Neighbouring groups light neighbouring screen rows, so each stretch of
    // lit groups is one block of pixels.
    for (std::size_t j = lit.next(0, all, true); j < all;) {
      const std::size_t k = lit.next(j, all, false);
      fill(w, f.code, x0, x1, c.p0, c.p1, rows[j0 + j].p0, rows[j0 + k - 1].p1);
      painted = true;
      j = lit.next(k, all, true);
    }
  }
  return painted;
}

}  // namespace eq
