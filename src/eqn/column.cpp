// The column test: one world column, many rows at once. The values that
// depend on x only are computed once per column; the rest of the program runs
// over blocks of rows in 8 lanes of 32 bits. The same lane code is built
// twice, for AVX2 and for the baseline instruction set, and the compiled
// Equation says which one this machine runs.
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define EQ_HAVE_AVX2 1  // the AVX2 kernel is built; the CPU is asked at run time
#endif

#include "eqn/equation.h"
#include "eqn/wrap.h"

// The lane helpers pass 256-bit vectors by value; they are all inlined and
// local to this file, so the ABI warning for them without AVX does not apply.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wpsabi"
#else
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace eq {

namespace {

using VU = std::uint32_t __attribute__((vector_size(32)));
using VI = std::int32_t __attribute__((vector_size(32)));
using VI4 = std::int32_t __attribute__((vector_size(16)));
using VD4 = double __attribute__((vector_size(32)));  // half a row of lanes, in doubles

constexpr std::uint32_t lanes = 8;
constexpr std::uint32_t block = 256;  // rows per pass over the program
constexpr std::uint32_t block_vecs = block / lanes;
constexpr std::uint32_t group = 32;  // rows whose results are packed together
constexpr std::uint32_t group_vecs = group / lanes;
constexpr int max_rows = 2 * max_pairs + 1;  // y and every pair of both sides

#define EQ_INLINE [[gnu::always_inline]] inline
// The loop over a block's groups stays a loop: clang would otherwise unroll
// it whole and spend more time in the larger code than it saves.
#if defined(__clang__)
#define EQ_GROUP_LOOP _Pragma("clang loop unroll(disable)")
#else
#define EQ_GROUP_LOOP
#endif

#ifdef EQ_HAVE_AVX2
// GCC lowers generic vectors in each function for that function's own
// target, so the helpers themselves must carry the AVX2 target, not only the
// function they are inlined into.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace avx2 {
#define EQ_LANES_AVX2
// In this order: each part uses the ones before it.
#include "eqn/lanes_math.inc"

#include "eqn/lanes_flow.inc"

#include "eqn/lanes_run.inc"
#undef EQ_LANES_AVX2
}  // namespace avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif  // EQ_HAVE_AVX2

namespace portable {
// In this order: each part uses the ones before it.
#include "eqn/lanes_math.inc"

#include "eqn/lanes_flow.inc"

#include "eqn/lanes_run.inc"
}  // namespace portable

}  // namespace

Kernel best_kernel() {
#ifdef EQ_HAVE_AVX2
  if (__builtin_cpu_supports("avx2")) return Kernel::avx2;
#endif
  return Kernel::portable;
}

void test_column(const Equation& e, std::int32_t x, std::int32_t ytop, std::uint32_t n,
                 std::uint8_t* out) {
#ifdef EQ_HAVE_AVX2
  if (e.kernel == Kernel::avx2) return avx2::column_body(e, x, ytop, n, avx2::ByteOut{out});
#endif
  portable::column_body(e, x, ytop, n, portable::ByteOut{out});
}

bool test_column_bits(const Equation& e, std::int32_t x, std::int32_t ytop, std::uint32_t n,
                      std::uint64_t* out) {
  std::uint64_t any = 0;
#ifdef EQ_HAVE_AVX2
  if (e.kernel == Kernel::avx2) {
    avx2::column_body(e, x, ytop, n, avx2::BitOut{out, &any});
    return any != 0;
  }
#endif
  portable::column_body(e, x, ytop, n, portable::BitOut{out, &any});
  return any != 0;
}

}  // namespace eq
