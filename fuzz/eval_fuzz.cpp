// libFuzzer target: arbitrary bytes as a point, a blur and a text, compared
// between the literal reference and every fast path (the compiled side, the
// point test, the column test on every kernel). Any difference aborts.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "eqn/equation.h"
#include "support/column_bytes.h"
#include "support/ref_eval.h"

namespace {

std::int32_t take32(const std::uint8_t*& p) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(*p++) << (8 * i);
  return static_cast<std::int32_t>(v);
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 12) return 0;
  const std::uint8_t* p = data;
  const std::int32_t x = take32(p), y = take32(p);
  float blur;
  const std::int32_t bits = take32(p);
  std::memcpy(&blur, &bits, sizeof blur);
  // The text as the store keeps it: 201 bytes at most, maybe without a NUL.
  std::string text(reinterpret_cast<const char*>(p), std::min<std::size_t>(size - 12, 201));
  // Half of the inputs read their bytes through an alphabet of the
  // characters that matter, so that mutations make texts with pairs more often.
  if (bits & 1) {
    constexpr char alphabet[] = "((()))xyXY0123456789+-*/%^= .(x)(y)1";
    for (char& c : text) c = alphabet[static_cast<unsigned char>(c) % (sizeof alphabet - 1)];
  }
  const std::string cstr = text + '\0';  // the reference reads up to a NUL

  eq::Fault rf = eq::Fault::none;
  const std::int32_t want_side = eq::ref_fn(cstr.c_str(), x, y, &rf);
  eq::Side s;
  check(eq::compile_side(text, s) == rf);
  if (rf == eq::Fault::none) check(eq::run_side(s, x, y) == want_side);

  const int want = eq::ref_evaluateeqn(cstr.c_str(), x, y, blur, &rf);
  eq::Equation e;
  check(eq::compile_equation(text, blur, e) == rf);
  if (rf != eq::Fault::none) return 0;
  check(eq::test_point(e, x, y) == (want == 1));
  // An explicit figure's rows follow from its centre: at this point, and at
  // the centre itself and its far side round the circle.
  if (e.prog.ysign != 0) {
    const std::int32_t c = eq::explicit_centre(e, x);
    check(eq::passes(e, y, c) == (want == 1));
    for (const std::uint32_t d : {0u, 1u, 0x80000000u})
      for (const std::int32_t yc : {static_cast<std::int32_t>(static_cast<std::uint32_t>(c) + d),
                                    static_cast<std::int32_t>(static_cast<std::uint32_t>(c) - d)})
        check(eq::passes(e, yc, c) == (eq::ref_evaluateeqn(cstr.c_str(), x, yc, blur, &rf) == 1));
  }

  constexpr std::uint32_t n = 11;
  std::uint8_t out[n];
  for (eq::Kernel k : eq::usable_kernels()) {
    e.kernel = k;
    eq::test_column(e, x, y, n, out);
    std::uint64_t col_bits = 0;
    const bool any = eq::test_column_bits(e, x, y, n, &col_bits);
    check(any == (col_bits != 0));
    for (std::uint32_t i = 0; i < n; ++i) {
      const auto yi = static_cast<std::int32_t>(static_cast<std::uint32_t>(y) - i);
      check(out[i] == eq::ref_evaluateeqn(cstr.c_str(), x, yi, blur, &rf));
      check(((col_bits >> i) & 1) == out[i]);
    }
    check(col_bits >> n == 0);
  }
  return 0;
}
