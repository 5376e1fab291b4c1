// The column test: one world column, many rows at once. The values that
// depend on x only are computed once per column; the rest of the program runs
// over blocks of rows in vector lanes of 32 bits. The same lane code is built
// three times: for AVX-512 in 16 lanes, for AVX2 in 8, and for the baseline
// instruction set in 8; the compiled Equation says which one this machine runs.
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
// GCC 12's AVX-512 intrinsics make their "undefined" operands by
// initialising a variable with itself, which its own uninitialised-use
// warning then reports wherever they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#else
#include <immintrin.h>
#endif
#include <cpuid.h>
// The AVX2 and AVX-512 kernels are built; the CPU is asked at run time.
#define EQ_HAVE_X86_KERNELS 1
#endif

#include "eqn/equation.h"
#include "eqn/wrap.h"

// The lane helpers pass 256- and 512-bit vectors by value; they are all
// inlined and local to this file, so the ABI warning for them without AVX
// does not apply.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wpsabi"
#else
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace eq {

namespace {

// Sizes that every kernel shares; each kernel's namespace adds its own lane
// count and vector types, and lanes_math.inc the sizes that follow from them.
constexpr std::uint32_t block = 256;         // rows per pass over the program
constexpr std::uint32_t group_vecs = 4;      // vectors whose results are packed together
constexpr int max_rows = 2 * max_pairs + 1;  // y and every pair of both sides

#define EQ_INLINE [[gnu::always_inline]] inline
// The loop over a block's groups stays a loop: clang would otherwise unroll
// it whole and spend more time in the larger code than it saves.
#if defined(__clang__)
#define EQ_GROUP_LOOP _Pragma("clang loop unroll(disable)")
#else
#define EQ_GROUP_LOOP
#endif

#ifdef EQ_HAVE_X86_KERNELS
// GCC lowers generic vectors in each function for that function's own
// target, so the helpers themselves must carry the kernel's target, not only
// the function they are inlined into.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512dq,avx512vl"))), \
                             apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512dq,avx512vl")
#endif
namespace avx512 {
using VU = std::uint32_t __attribute__((vector_size(64)));
using VI = std::int32_t __attribute__((vector_size(64)));
using VIH = std::int32_t __attribute__((vector_size(32)));  // half a row of lanes
using VDH = double __attribute__((vector_size(64)));        // half a row of lanes, in doubles
constexpr std::uint32_t lanes = 16;
#define EQ_LANES_AVX512
#include "eqn/lanes.inc"
#undef EQ_LANES_AVX512
}  // namespace avx512
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace avx2 {
using VU = std::uint32_t __attribute__((vector_size(32)));
using VI = std::int32_t __attribute__((vector_size(32)));
using VIH = std::int32_t __attribute__((vector_size(16)));  // half a row of lanes
using VDH = double __attribute__((vector_size(32)));        // half a row of lanes, in doubles
constexpr std::uint32_t lanes = 8;
#define EQ_LANES_AVX2
#include "eqn/lanes.inc"
#undef EQ_LANES_AVX2
}  // namespace avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif  // EQ_HAVE_X86_KERNELS

// The same shapes as the AVX2 kernel, left to the compiler to split into
// what the baseline instruction set has.
namespace portable {
using VU = std::uint32_t __attribute__((vector_size(32)));
using VI = std::int32_t __attribute__((vector_size(32)));
using VIH = std::int32_t __attribute__((vector_size(16)));  // half a row of lanes
using VDH = double __attribute__((vector_size(32)));        // half a row of lanes, in doubles
constexpr std::uint32_t lanes = 8;
#include "eqn/lanes.inc"
}  // namespace portable

}  // namespace

#ifdef EQ_HAVE_X86_KERNELS
// The best kernel the processor runs and the system keeps the registers of
// (XCR0 says which register state it saves). Asked here with three CPUID
// instructions rather than libgcc's __builtin_cpu_supports, whose constructor
// runs a dozen of them at the start of every program that names it, each a
// trip to the hypervisor on a virtual machine (measured here: 6 us each).
Kernel ask_processor() {
  if (__get_cpuid_max(0, nullptr) < 7) return Kernel::portable;
  unsigned a = 0, b = 0, c = 0, d = 0;
  __cpuid(1, a, b, c, d);
  if ((c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0) return Kernel::portable;
  unsigned lo = 0, hi = 0;
  __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));  // XCR0; OSXSAVE says it may be read
  const bool ymm = (lo & 0x06u) == 0x06u;           // SSE and AVX state
  const bool zmm = (lo & 0xe6u) == 0xe6u;           // and the opmask and both halves of ZMM
  __cpuid_count(7, 0, a, b, c, d);
  // Every extension the AVX-512 kernel is built for, not only the two whose
  // instructions it names: the compiler may choose any of them.
  const unsigned avx512 = bit_AVX512F | bit_AVX512BW | bit_AVX512DQ | bit_AVX512VL;
  if (zmm && (b & avx512) == avx512) return Kernel::avx512;
  if (ymm && (b & bit_AVX2) != 0) return Kernel::avx2;
  return Kernel::portable;
}
#endif

Kernel best_kernel() {
#ifdef EQ_HAVE_X86_KERNELS
  // Asked once: the answer is the machine's and never changes.
  static const Kernel best = ask_processor();
  return best;
#else
  return Kernel::portable;
#endif
}

// Each kernel's instruction set holds the one before it (every AVX-512 CPU
// has AVX2), so the kernels a machine runs are the ones up to its best.
std::span<const Kernel> usable_kernels() {
  static constexpr Kernel all[] = {Kernel::portable, Kernel::avx2, Kernel::avx512};
  return std::span<const Kernel>(all, static_cast<std::size_t>(best_kernel()) + 1);
}

bool test_column_bits(const Equation& e, std::int32_t x, std::int32_t ytop, std::uint32_t n,
                      std::uint64_t* out) {
  std::uint64_t any = 0;
#ifdef EQ_HAVE_X86_KERNELS
  if (e.kernel == Kernel::avx512) {
    avx512::column_body(e, x, ytop, n, avx512::BitOut{out, &any});
    return any != 0;
  }
  if (e.kernel == Kernel::avx2) {
    avx2::column_body(e, x, ytop, n, avx2::BitOut{out, &any});
    return any != 0;
  }
#endif
  portable::column_body(e, x, ytop, n, portable::BitOut{out, &any});
  return any != 0;
}

}  // namespace eq
