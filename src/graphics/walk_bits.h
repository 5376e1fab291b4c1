// The bit tools of the walk: which row groups of a column group are lit, one
// bit each, and the finding, setting and stretching of runs of such bits a
// word at a time. Exact by construction: every bit past a count asked for is
// masked off before it is looked at, so no stretch reaches beyond it.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "graphics/screen.h"

namespace eq {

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

// The most row groups one walk takes: those of one screen's height. A
// taller picture is walked in tiles of at most this many rows (stripes.h).
inline constexpr std::size_t max_row_groups = Screen::height;

// Which row groups of one column group are lit, one bit each, counted from
// the first row group of the stripe.
struct Lit {
  std::array<std::uint64_t, (max_row_groups + 63) / 64> bits{};
  bool test(std::size_t i) const { return (bits[i / 64] >> (i % 64)) & 1; }
  void set(std::size_t i) { bits[i / 64] |= std::uint64_t{1} << (i % 64); }
  // The first index in [i, n) whose bit is `on`, or n.
  std::size_t next(std::size_t i, std::size_t n, bool on) const {
    return next_bit(bits.data(), i, n, on);
  }
};
inline constexpr std::size_t lit_words = Lit{}.bits.size();
static_assert(lit_words * 64 >= max_row_groups, "a bit for every row group of a walk");

// Sets the bits [lo, hi) of words w.
inline void set_range(std::uint64_t* w, std::size_t lo, std::size_t hi) {
  for (std::size_t i = lo; i < hi;) {
    const std::size_t end = std::min(hi, (i / 64 + 1) * 64);
    const std::size_t n = end - i;
    const std::uint64_t ones = n == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << n) - 1);
    w[i / 64] |= ones << (i % 64);
    i = end;
  }
}
inline void set_range(Lit& l, std::size_t lo, std::size_t hi) {
  set_range(l.bits.data(), lo, hi);
}

// Calls f(a, b) for every stretch [a, b) of bits of words w that are `on`,
// within [from, n), in order. The stretches are found from the edges where a
// bit differs from the one before, a few instructions each, however many
// there are. f may change bits before b.
template <typename F>
void stretches(const std::uint64_t* w, std::size_t from, std::size_t n, bool on, F&& f) {
  if (from >= n) return;
  const std::size_t k0 = from / 64, k1 = (n + 63) / 64;
  std::uint64_t above = 0;  // whether the last bit of the word before is in a stretch
  std::size_t start = from;
  for (std::size_t k = k0; k < k1; ++k) {
    std::uint64_t v = on ? w[k] : ~w[k];
    if (k == k0) v &= ~std::uint64_t{0} << (from % 64);
    if (k + 1 == k1 && n % 64 != 0) v &= (std::uint64_t{1} << (n % 64)) - 1;
    for (std::uint64_t edges = v ^ ((v << 1) | above); edges != 0; edges &= edges - 1) {
      const std::size_t i = k * 64 + static_cast<std::size_t>(std::countr_zero(edges));
      if ((v >> (i % 64)) & 1)
        start = i;
      else
        f(start, i);
    }
    above = v >> 63;
  }
  if (above != 0) f(start, n);
}

}  // namespace eq
