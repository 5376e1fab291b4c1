// libFuzzer target: arbitrary bytes as a block of points, a blur and a text;
// the interval bounds of the compiled equation over the block are checked
// against the program run at the block's points (all of them, or an even
// sample of a large block), and so are the block's verdict, the verdict of
// the polynomial of left - right alone and that polynomial's value at each
// point; a point the probe of a cell gives must lie in the block and pass
// the literal evaluator, and so must every point the sweep of a column
// group by roots lights a cell at, in that cell, with the block as a window
// of the whole screen; a separable form's g(x) + h(y) must be the difference
// at points across the block where no check is 0. Any miss aborts. How often the polynomial, and
// the form with atoms, decides a block is told on stderr, so that a run shows the path is reached.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "eqn/bounds.h"
#include "eqn/equation.h"
#include "eqn/separable.h"
#include "eqn/wrap.h"
#include "graphics/mapping.h"
#include "graphics/walk_parts.h"
#include "support/bounds_check.h"
#include "support/ref_eval.h"

namespace {

std::uint32_t take32(const std::uint8_t*& p) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(*p++) << (8 * i);
  return v;
}

// One side of the block: a start and an extent of up to 255 units of 2^k
// points, clipped to the 32-bit range.
void take_side(const std::uint8_t*& p, std::int32_t& lo, std::int32_t& hi) {
  const auto start = static_cast<std::int32_t>(take32(p));
  const std::int64_t extent = std::int64_t{p[0]} << (p[1] % 33);
  p += 2;
  lo = start;
  hi = static_cast<std::int32_t>(std::min<std::int64_t>(INT32_MAX, start + extent));
}

// The sweep of one column group of the block taken as a window of the whole
// screen: every point it lights a cell at must pass and lie in that cell.
// Told at each power of two of the cells lit, to show the path is reached.
void check_sweep(const eq::Equation& e, const std::string& text, float blur, const eq::Box& b,
                 std::uint32_t pick) {
  const std::uint64_t w = std::uint64_t(std::int64_t{b.x1} - b.x0) + 1;
  const std::uint64_t h = std::uint64_t(std::int64_t{b.y1} - b.y0) + 1;
  if (w > UINT32_MAX || h > UINT32_MAX) return;
  eq::Groups cols, rows;
  const float rx = static_cast<float>(eq::Screen::width) / static_cast<float>(w);
  const float ry = static_cast<float>(eq::Screen::height) / static_cast<float>(h);
  eq::map_axis(nullptr, static_cast<std::uint32_t>(w), rx, eq::Screen::width, cols);
  eq::map_axis(nullptr, static_cast<std::uint32_t>(h), ry, eq::Screen::height, rows);
  if (cols.n == 0 || rows.n == 0) return;
  const eq::Grid grid{b.x0, b.y1, ry, &cols, &rows, nullptr, 0};
  const std::size_t g = pick % cols.n;
  eq::RunLit done{};
  std::vector<eq::Swept> told;
  eq::sweep_columns(grid, e, g, g + 1, 0, rows.n, done, &told, 1 << 10);  // a millisecond at most
  for (const eq::Swept& s : told) {
    const std::uint32_t dx = static_cast<std::uint32_t>(s.x) - static_cast<std::uint32_t>(b.x0);
    const std::uint32_t dy = static_cast<std::uint32_t>(b.y1) - static_cast<std::uint32_t>(s.y);
    eq::Fault fault = eq::Fault::none;
    if (s.g != g || s.j >= rows.n || dx < cols[g].w0 || dx >= cols[g].w1 || dy < rows[s.j].w0 ||
        dy >= rows[s.j].w1 || !done[0].test(s.j) ||
        eq::ref_evaluateeqn(text.c_str(), s.x, s.y, blur, &fault) != 1) {
      std::fprintf(stderr, "the sweep lit cell %zu,%zu at (%d, %d), which does not pass there\n",
                   s.g, s.j, s.x, s.y);
      std::abort();
    }
  }
  static std::uint64_t swept = 0;
  const std::uint64_t before = swept;
  swept += told.size();
  for (std::uint64_t k = 1; k != 0; k <<= 1)
    if (before < k && swept >= k) {
      std::fprintf(stderr, "the sweep lit %llu cells\n", static_cast<unsigned long long>(swept));
      break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 16) return 0;
  const std::uint8_t* p = data;
  eq::Box b{};
  take_side(p, b.x0, b.x1);
  take_side(p, b.y0, b.y1);
  float blur;
  const std::uint32_t bits = take32(p);
  std::memcpy(&blur, &bits, sizeof blur);
  std::string text(reinterpret_cast<const char*>(p), std::min<std::size_t>(size - 16, 201));
  // Half of the inputs read their bytes through an alphabet of the
  // characters that matter, so that mutations make texts with pairs more often.
  if (bits & 1) {
    constexpr char alphabet[] = "((()))xyXY0123456789+-*/%^= .(x)(y)1";
    for (char& c : text) c = alphabet[static_cast<unsigned char>(c) % (sizeof alphabet - 1)];
  }
  eq::Equation e;
  if (eq::compile_equation(text, blur, e) != eq::Fault::none) return 0;
  const std::string miss = eq::check_box(e, b, 64);
  if (!miss.empty()) {
    std::fprintf(stderr, "%s\n", miss.c_str());
    std::abort();
  }
  std::int32_t px = 0, py = 0;
  if (text.find('\0') == std::string::npos && eq::probe_point(e, b, px, py)) {
    eq::Fault fault = eq::Fault::none;
    if (px < b.x0 || px > b.x1 || py < b.y0 || py > b.y1 ||
        eq::ref_evaluateeqn(text.c_str(), px, py, blur, &fault) != 1) {
      std::fprintf(stderr, "the probe gave (%d, %d), which does not pass\n", px, py);
      std::abort();
    }
    static std::uint64_t probed = 0;  // told at each power of two, to show the path is reached
    ++probed;
    if ((probed & (probed - 1)) == 0)
      std::fprintf(stderr, "the probe gave %llu points\n", static_cast<unsigned long long>(probed));
  }
  // A separable form is the difference as g(x) + h(y) wherever no check is
  // 0: at the box's corners and points across it, those the tables read.
  if (e.sep.ok) {
    const eq::Separable& s = e.sep;
    for (std::uint32_t k = 0; k < 16; ++k) {
      const std::uint32_t x = eq::to_u(b.x0) + (eq::to_u(b.x1) - eq::to_u(b.x0)) / 15 * k;
      const std::uint32_t y =
          eq::to_u(b.y1) - (eq::to_u(b.y1) - eq::to_u(b.y0)) / 15 * (k * 7 % 16);
      bool broken = false;
      for (int i = 0; i < s.nx; ++i) broken |= eq::at(s.xchecks[i], x) == 0;
      for (int i = 0; i < s.ny; ++i) broken |= eq::at(s.ychecks[i], y) == 0;
      if (broken) continue;
      const std::int32_t d = eq::wrap_sub(eq::run_side(e.left, eq::to_s(x), eq::to_s(y)),
                                          eq::run_side(e.right, eq::to_s(x), eq::to_s(y)));
      if (eq::to_u(d) != eq::at(s.g, x) + eq::at(s.h, y)) {
        std::fprintf(stderr, "the separable form misses the difference at (%d, %d)\n", eq::to_s(x),
                     eq::to_s(y));
        std::abort();
      }
    }
  }
  // One input in 64 of a polynomial form: the sweep, on a small budget.
  if (e.poly.ok && text.find('\0') == std::string::npos && (bits >> 1) % 64 == 0)
    check_sweep(e, text, blur, b, bits >> 4);
  // The fuzzer's own tally, kept for this process alone: inputs with a
  // polynomial form, and blocks that form decided; apart, those whose form
  // holds atoms (remainders, quotients and the like) and the blocks it decided.
  static std::uint64_t forms = 0, decided = 0, atom_forms = 0, atom_decided = 0;
  if (eq::has_form(e.poly)) {
    const bool atoms = e.poly.natoms > 0;
    const bool decides = eq::poly_verdict(e, b) != eq::Verdict::some;
    std::uint64_t& n = atoms ? atom_forms : forms;
    std::uint64_t& d = atoms ? atom_decided : decided;
    ++n;
    if (decides) ++d;
    if (decides && (d & (d - 1)) == 0)
      std::fprintf(stderr, "%s decided %llu blocks of %llu with a form\n",
                   atoms ? "the form with atoms" : "polynomial", static_cast<unsigned long long>(d),
                   static_cast<unsigned long long>(n));
  }
  return 0;
}
