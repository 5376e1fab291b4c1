// Signed 32-bit arithmetic that wraps around modulo 2^32, as every value of an
// equation does. Each operation is done on uint32_t, where wrap-around is
// defined, and read back as signed; nothing here can overflow or trap.
#pragma once

#include <cstdint>

namespace eq {

constexpr std::uint32_t to_u(std::int32_t v) {
  return static_cast<std::uint32_t>(v);
}
// Two's complement reading of the low 32 bits (C++20 defines this conversion).
constexpr std::int32_t to_s(std::uint32_t v) {
  return static_cast<std::int32_t>(v);
}

constexpr std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
  return to_s(to_u(a) + to_u(b));
}
constexpr std::int32_t wrap_sub(std::int32_t a, std::int32_t b) {
  return to_s(to_u(a) - to_u(b));
}
constexpr std::int32_t wrap_mul(std::int32_t a, std::int32_t b) {
  return to_s(to_u(a) * to_u(b));
}
// The negation of -2147483648 is -2147483648.
constexpr std::int32_t wrap_neg(std::int32_t a) {
  return to_s(0u - to_u(a));
}
// |a|, with |-2147483648| = -2147483648.
constexpr std::int32_t wrap_abs(std::int32_t a) {
  return a < 0 ? wrap_neg(a) : a;
}

// Quotient truncated toward zero; a divisor of 0 gives a, and
// -2147483648 / -1 gives -2147483648.
constexpr std::int32_t wrap_div(std::int32_t a, std::int32_t b) {
  if (b == 0) return a;
  if (b == -1) return wrap_neg(a);  // the one quotient that does not fit
  return a / b;
}
// Remainder with the sign of the dividend; a divisor of 0 gives a.
constexpr std::int32_t wrap_rem(std::int32_t a, std::int32_t b) {
  if (b == 0) return a;
  if (b == -1) return 0;  // also for -2147483648, where a % b would trap
  return a % b;
}

// a to the power b modulo 2^32, by squaring over the bits of b; 1 for b <= 0.
constexpr std::int32_t wrap_pow(std::int32_t a, std::int32_t b) {
  std::uint32_t r = 1, base = to_u(a);
  for (std::uint32_t e = b > 0 ? to_u(b) : 0; e != 0; e >>= 1) {
    if (e & 1) r *= base;
    base *= base;
  }
  return to_s(r);
}

}  // namespace eq
