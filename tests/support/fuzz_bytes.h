// A fuzzer's input read as the numbers a generated case is made of, one or
// four bytes at a time, 0 past its end: every input makes a case, and a
// short one still makes every kind.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace eq {

struct Bytes {
  const std::uint8_t* p;
  std::size_t n, i = 0;
  std::uint8_t u8() { return i < n ? p[i++] : 0; }
  std::uint32_t u32() {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= std::uint32_t{u8()} << (8 * k);
    return v;
  }
  std::uint64_t u64() { return u32() | std::uint64_t{u32()} << 32; }
  // A whole number in [lo, hi], spread over its length's powers of two.
  std::uint64_t scaled(std::uint64_t lo, std::uint64_t hi) {
    const int bits = 64 - std::countl_zero(hi - lo);
    const int k = bits == 0 ? 0 : u8() % (bits + 1);
    const std::uint64_t top = k >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << k) - 1;
    return lo + std::min(hi - lo, u64() & top);
  }
};

}  // namespace eq
