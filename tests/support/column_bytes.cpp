// The column test a byte a row; see column_bytes.h.
#include "support/column_bytes.h"

#include <algorithm>

#include "eqn/wrap.h"

namespace eq {

void test_column(const Equation& e, std::int32_t x, std::int32_t ytop, std::uint32_t n,
                 std::uint8_t* out) {
  constexpr std::uint32_t rows = 2048;  // a column is tested in pieces of this many
  std::uint64_t bits[rows / 64];
  for (std::uint32_t at = 0; at < n;) {
    const std::uint32_t len = std::min(rows, n - at);
    test_column_bits(e, x, wrap_sub(ytop, to_s(at)), len, bits);
    for (std::uint32_t i = 0; i < len; ++i) out[at + i] = (bits[i / 64] >> (i % 64)) & 1;
    at += len;
  }
}

}  // namespace eq
