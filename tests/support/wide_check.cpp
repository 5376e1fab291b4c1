// The check of wide windows on small sheets; see wide_check.h. A sampled
// pixel is decided as the literal walk decides it (support/window_axis.h):
// the last figure that holds at any world point lighting it paints it. Its
// points are tested with the compiled column test, which the evaluator's own
// differential tests hold to the literal one, and every passing point it
// finds is tested again with test_point, so that a column test that lights
// a point the point test does not is a failure of its own.
#include "support/wide_check.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <random>
#include <set>
#include <string_view>
#include <utility>

#include "eqn/equation.h"
#include "graphics/pool.h"
#include "graphics/sheet.h"
#include "support/fuzz_bytes.h"
#include "support/gen_eqn.h"
#include "support/window_axis.h"

namespace eq {

namespace {

std::uint32_t span_of(std::int32_t from, std::int32_t to) {
  return static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from) + 1u;
}

std::int32_t s32(std::uint64_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

// Where figure e first passes in offsets [k0, k1) x [l0, l1) of the window
// (columns from the left, each from the top); false when no point does.
// spent counts the tests.
bool first_passing(const Equation& e, const WideCase& c, std::uint64_t k0, std::uint64_t k1,
                   std::uint64_t l0, std::uint64_t l1, std::uint64_t& spent, std::int32_t& px,
                   std::int32_t& py) {
  constexpr std::uint32_t rows = 4096;
  std::uint64_t bits[rows / 64];
  for (std::uint64_t k = k0; k < k1; ++k) {
    const std::int32_t x = s32(static_cast<std::uint32_t>(c.sx) + static_cast<std::uint32_t>(k));
    for (std::uint64_t l = l0; l < l1; l += rows) {
      const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(rows, l1 - l));
      const std::int32_t top =
          s32(static_cast<std::uint32_t>(c.sy) - static_cast<std::uint32_t>(l));
      spent += n;
      if (n < 8) {  // a row or a few: one point at a time, with no column call around each
        for (std::uint32_t i = 0; i < n; ++i)
          if (test_point(e, x, s32(static_cast<std::uint32_t>(top) - i))) {
            px = x;
            py = s32(static_cast<std::uint32_t>(top) - i);
            return true;
          }
        continue;
      }
      if (!test_column_bits(e, x, top, n, bits)) continue;
      for (std::uint32_t i = 0; i < n; ++i)
        if (bits[i / 64] >> (i % 64) & 1) {
          px = x;
          py = s32(static_cast<std::uint32_t>(top) - i);
          return true;
        }
    }
  }
  return false;
}

// The sizes of c's window, and whether it is drawn.
bool sizes_of(const WideCase& c, std::uint32_t& w, std::uint32_t& h) {
  w = span_of(c.sx, c.ex);
  h = span_of(c.ey, c.sy);
  const float fx = static_cast<float>(static_cast<std::int32_t>(w));
  const float fy = static_cast<float>(static_cast<std::int32_t>(h));
  return fx > 0 && fy > 0;
}

}  // namespace

WideStats wide_reach(const WideCase& c) {
  WideStats st;
  std::uint32_t w = 0, h = 0;
  if (!sizes_of(c, w, h)) return st;
  const WindowAxis ax{w,
                      static_cast<float>(c.w) / static_cast<float>(static_cast<std::int32_t>(w))};
  const WindowAxis ay{h,
                      static_cast<float>(c.h) / static_cast<float>(static_cast<std::int32_t>(h))};
  st.per_px = ax.most() * ay.most();
  // The least column group and row group, and the rows of a run (a tile of
  // at most a screen's rows, whose first row of the sheet is never plotted).
  const std::uint64_t least_cols = ax.ratio < 1 ? ax.most() - 1 : 1;
  const std::uint64_t least_rows = ay.ratio < 1 ? ay.most() - 1 : 1;
  const auto run_rows = static_cast<std::uint64_t>(std::min(c.h, Screen::height) - 1);
  st.sweep = least_cols >= 4096 && least_rows * run_rows >= (1u << 20);
  st.probe = std::max(least_cols, least_rows) >= (1u << 16);
  return st;
}

std::string describe(const WideCase& c) {
  std::string s = "sheet " + std::to_string(c.w) + "x" + std::to_string(c.h) + ", window " +
                  std::to_string(c.sx) + " " + std::to_string(c.sy) + " " + std::to_string(c.ex) +
                  " " + std::to_string(c.ey) + ", " + std::to_string(c.threads) + " threads";
  return s + describe_figures(c.figs);
}

std::string check_wide(const WideCase& c, std::uint64_t budget, std::uint64_t seed,
                       WideStats* stats) {
  WideStats local;
  WideStats& st = stats ? *stats : local;
  st = WideStats{};
  std::vector<Figure> figs;
  std::vector<Equation> eqs(c.figs.size());
  for (std::size_t i = 0; i < c.figs.size(); ++i) {
    const PictureFigure& f = c.figs[i];
    if (f.eqn.size() > max_text || compile_equation(f.eqn, f.blur, eqs[i]) != Fault::none)
      return "a figure does not compile: " + describe(c);
    figs.push_back(Figure{f.eqn.c_str(), f.blur, f.color});
  }
  Sheet got = make_sheet(c.w, c.h);
  {
    Pool pool(c.threads);
    draw_sheet(got, &pool, c.sx, c.sy, c.ex, c.ey, figs);
  }
  const auto at = [&](int x, int y) {
    return got.px[static_cast<std::size_t>(y) * static_cast<std::size_t>(c.w) +
                  static_cast<std::size_t>(x)];
  };
  std::uint32_t w = 0, h = 0;
  if (!sizes_of(c, w, h)) {  // not drawn: the sheet stays blank
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        if (at(x, y) != 0) return "a window that cannot be drawn lit a pixel: " + describe(c);
    return "";
  }
  st = wide_reach(c);
  const float fx = static_cast<float>(static_cast<std::int32_t>(w));
  const float fy = static_cast<float>(static_cast<std::int32_t>(h));
  const WindowAxis ax{w, static_cast<float>(c.w) / fx}, ay{h, static_cast<float>(c.h) / fy};
  // Lit pixels, and unlit ones beside a lit one, where a shortcut's edge is.
  std::vector<std::pair<int, int>> lit, edge;
  for (int y = 1; y < c.h; ++y)
    for (int x = 1; x < c.w; ++x) {
      if (at(x, y) != 0) {
        lit.emplace_back(x, y);
        continue;
      }
      bool near = false;
      for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        const int nx = x + dx, ny = y + dy;
        near |= nx >= 1 && ny >= 1 && nx < c.w && ny < c.h && at(nx, ny) != 0;
      }
      if (near) edge.emplace_back(x, y);
    }
  std::vector<std::pair<int, int>> sample = {{0, 0}, {c.w - 1, c.h - 1}};
  if (c.w > 1 && c.h > 1) sample.emplace_back(1, 1);
  std::set<std::pair<int, int>> seen;
  std::mt19937_64 g(seed);
  std::uint64_t spent = 0;
  for (std::size_t n = 0; n < sample.size() || (spent < budget && n < 4096); ++n) {
    if (n >= sample.size()) {
      const std::uint64_t pick = g() % 3;
      const auto& from = pick == 0 && !lit.empty() ? lit : pick == 1 && !edge.empty() ? edge : lit;
      if (pick == 2 || from.empty()) {
        if (c.w < 2 || c.h < 2) break;  // nothing but row or column 0, which is never plotted
        sample.emplace_back(1 + static_cast<int>(g() % static_cast<std::uint64_t>(c.w - 1)),
                            1 + static_cast<int>(g() % static_cast<std::uint64_t>(c.h - 1)));
      } else {
        sample.push_back(from[g() % from.size()]);
      }
    }
    const auto [x, y] = sample[n];
    if (!seen.insert({x, y}).second) continue;
    int want = 0;
    std::int32_t wx = 0, wy = 0;
    std::size_t by = 0;
    if (x > 0 && y > 0) {
      const auto [k0, k1] = ax.lighting(x);
      const auto [l0, l1] = ay.lighting(y);
      for (std::size_t f = figs.size(); f-- > 0;)
        if (first_passing(eqs[f], c, k0, k1, l0, l1, spent, wx, wy)) {
          if (!test_point(eqs[f], wx, wy))
            return "the column test passes at (" + std::to_string(wx) + "," + std::to_string(wy) +
                   ") and the point test does not: " + describe(c);
          want = figs[f].color & 15;
          by = f;
          break;
        }
    }
    ++st.pixels;
    st.lit += want != 0;
    if (at(x, y) != want) {
      std::string why = "pixel (" + std::to_string(x) + "," + std::to_string(y) + ") is " +
                        std::to_string(at(x, y)) + ", the literal walk gives " +
                        std::to_string(want);
      if (want != 0)
        why += " (figure " + std::to_string(by) + " passes at (" + std::to_string(wx) + "," +
               std::to_string(wy) + "))";
      return why + "; " + describe(c);
    }
  }
  st.points = spent;
  return "";
}

namespace {

std::string num(std::uint64_t v) {
  return std::to_string(v);
}

// The parts one after another; each part is worked out in a statement of
// its own before, so that the bytes are taken in one order on every compiler.
std::string cat(std::initializer_list<std::string_view> parts) {
  std::string s;
  for (std::string_view p : parts) s.append(p);
  return s;
}

// A coefficient: small, a power of two or one beside it (whose low bits
// vanish, where roots are many), a multiple of 2^16, or one that wraps.
std::string coef(Bytes& b) {
  switch (b.u8() % 6) {
    case 0:
      return num(b.scaled(2, 9));
    case 1:
      return num(b.scaled(2, 1000));
    case 2:
      return num(std::uint64_t{1} << (1 + b.u8() % 31));
    case 3: {
      const std::uint64_t p = std::uint64_t{1} << (1 + b.u8() % 31);
      return num(b.u8() % 2 ? p + 1 : p - 1);
    }
    case 4:
      return num(65536 * (1 + 2 * b.scaled(0, 100)));
    default:
      return num(b.scaled(2, 4294967295u));
  }
}

// A constant for the right side: 0, small, a square, near 2^31, or any.
std::string constant(Bytes& b) {
  switch (b.u8() % 5) {
    case 0:
      return "0";
    case 1:
      return num(b.scaled(1, 100000));
    case 2: {
      const std::uint64_t r = b.scaled(1, 65535);
      return num(r * r);
    }
    case 3:
      return num(2147483648u - 1000 + b.scaled(0, 2000));
    default:
      return num(b.scaled(0, 4294967295u));
  }
}

const char* sign(Bytes& b) {
  return b.u8() % 2 ? "+" : "-";
}

// A monomial of degree 1 to 3 in x and y, each operation in a pair.
std::string mono(Bytes& b) {
  constexpr const char* ms[] = {"x",     "y",     "(x*x)",     "(y*y)",    "(x*y)",
                                "(x^3)", "(y^3)", "((x*x)*y)", "(x*(y*y))"};
  return ms[b.u8() % 9];
}

// A sum of a few terms, each a monomial now and then times a coefficient.
std::string poly(Bytes& b, int terms) {
  std::string s = mono(b);
  for (int t = 1; t < terms; ++t) {
    std::string m = mono(b);
    if (b.u8() % 2) {
      const std::string k = coef(b);
      m = cat({"(", k, "*", m, ")"});
    }
    const char* op = sign(b);
    s = cat({"(", s, op, m, ")"});
  }
  return s;
}

// A polynomial in v alone, of degree 1 to 3.
std::string vpoly(Bytes& b, const char* v) {
  const std::string ms[] = {v, cat({"(", v, "*", v, ")"}), cat({"(", v, "^3)"})};
  std::string s = ms[b.u8() % 3];
  if (b.u8() % 2) {
    const std::string k = coef(b);
    s = cat({"(", k, "*", s, ")"});
  }
  for (int t = b.u8() % 3; t > 0; --t) {
    const std::string k = coef(b);
    const std::string m = ms[b.u8() % 3];
    const char* op = sign(b);
    s = cat({"(", s, op, "(", k, "*", m, "))"});
  }
  return s;
}

// One figure's text of the kinds the wide shortcuts decide.
std::string shaped(Bytes& b, int only) {
  const std::string k = constant(b);
  const int read = b.u8() % 12;
  const int kind = only >= 0 ? only % 12 : read;
  const std::string a = coef(b), bb = coef(b), cc = coef(b);
  const char* s1 = sign(b);
  const char* s2 = sign(b);
  switch (kind) {
    case 0:  // a conic without x*y, its axes scaled
      return cat({"(((", a, "*(x*x))", s1, "(", bb, "*(y*y)))", s2, "x)=(", k, ")"});
    case 1:  // a conic with x*y; where cc ends in an odd digit, with its squares
             // weighted too, so that a line's leading term is of either parity
      if ((cc.back() - '0') % 2 != 0)
        return cat({"((((", cc, "*(x*x))", s1, "(", a, "*(x*y)))", s2, "(", bb, "*(y*y)))", s1,
                    "y)=(", k, ")"});
      return cat({"((((x*x)", s1, "(", a, "*(x*y)))", s2, "(y*y))", s1, "(", bb, "*y))=(", k, ")"});
    case 2:  // a cubic, and (3, 4) one of degree 1 or 2 in x or y, decided by world rows or
             // columns
      switch (b.u8() % 5) {
        case 0:
          return cat({"(((x^3)", s1, "(", a, "*(y^3)))", s2, "(", bb, "*(x*y)))=(", k, ")"});
        case 1:
          return cat({"((x*(y*y))", s1, "(", a, "*(x^3)))=(", k, ")"});
        case 3:
          return cat({"(((", a, "*y)*(x*x))", s1, "((y*y)*(y", s2, cc, ")))=(", k, ")"});
        case 4:
          return b.u8() % 2
                     ? cat({"((x*((y*y)*y))", s1, "(", a, "*(x*y)))=(", k, ")"})
                     : cat({"((((x*x)*x)/(", bb, "))", s1, "(y*(y", s2, cc, ")))=(", k, ")"});
        default:
          return cat({"(((x*x)*y)", s1, "(y^3))=(", k, ")"});
      }
    case 3: {  // the square of a difference: left - right is 0 on a line
      const std::string d = b.u8() % 2 ? cat({"(y", s1, "x)"}) : cat({"(y", s1, "(", a, "*x))"});
      return b.u8() % 2 ? cat({"((", d, "*", d, "))=(", k, ")"})
                        : cat({"(((", d, "*", d, ")", s2, "(", bb, "*x)))=(", k, ")"});
    }
    case 4: {  // separable: g(x) + h(y), a factor of it now and then 0 off the axes
      const std::string gx = vpoly(b, "x"), hy = vpoly(b, "y");
      const std::string off = num(b.scaled(1, 5000));
      switch (b.u8() % 4) {
        case 0:
          return cat({"((x^3)-(", a, "*(y^3)))=(", k, ")"});
        case 1:
          return cat({"((", gx, ")", s1, "(", a, "*(y", s2, off, ")))=(", k, ")"});
        case 2:
          return cat({"(((x", s1, off, ")*(x", s2, off, "))", s1, "(", hy, "))=(", k, ")"});
        default:
          return cat({"((", gx, ")", s1, "(", hy, "))=(", k, ")"});
      }
    }
    case 5: {  // products, and forms of degree 1 in y: a(x) * y + b(x)
      const std::string ax = vpoly(b, "x"), bx = vpoly(b, "x");
      switch (b.u8() % 5) {
        case 0:
          return cat({"(x*y)=(", k, ")"});
        case 1:
          return cat({"((x", s1, cc, ")*(y", s2, a, "))=(", k, ")"});
        case 2:
          return cat({"((", ax, ")*y)=(", k, ")"});
        case 3:
          return cat({"(((", ax, ")*y)", s1, "(", bx, "))=(", k, ")"});
        default:
          return cat({"((", a, "*x)*y)=(", k, ")"});
      }
    }
    case 6: {  // a factor 0 on an axis or a line, where x * 0 is x
      const std::string off = num(b.scaled(0, 2000));
      switch (b.u8() % 4) {
        case 0:
          return cat({"((x*y)", s1, "(y*y))=(", k, ")"});
        case 1:
          return cat({"(y*(x", s1, off, "))=(", k, ")"});
        case 2:
          return cat({"((x*(y*y))", s1, "(", a, "*(x*x)))=(", k, ")"});
        default:
          return cat({"((y", s1, "(x*", off, "))*(x", s2, "y))=(", k, ")"});
      }
    }
    case 7: {  // a remainder of a polynomial: periodic
      const std::string p = poly(b, 1 + b.u8() % 3);
      const std::string m = b.u8() % 2 ? num(b.scaled(2, 300)) : num(1u << (1 + b.u8() % 12));
      const std::string r = num(b.scaled(0, 9));
      return cat({"((", p, ")%(", m, "))=(", r, ")"});
    }
    case 8: {  // polynomials on both sides
      const std::string p = poly(b, 1 + b.u8() % 4), q = poly(b, 1 + b.u8() % 3);
      return cat({"(", p, ")=(", q, ")"});
    }
    case 9: {  // explicit, or its mirror, or a value of x over y against a constant or x
      const std::uint8_t pick = b.u8();
      if (pick % 8 >= 6) {
        const std::string u = vpoly(b, "x"), r = b.u8() % 2 ? k : cat({"x", s1, a});
        return b.u8() % 2 ? cat({"((", u, ")/(y))=(", r, ")"}) : cat({"(", r, ")=((", u, ")/(y))"});
      }
      return pick % 2 ? cat({"(y)=(", vpoly(b, "x"), ")"}) : cat({"(", vpoly(b, "y"), ")=(x)"});
    }
    case 10: {  // the whole grammar
      Gen g(b.u64());
      return gen_equation(g);
    }
    default: {  // a variable that cancels, and a product of sums of both
      const std::string m = num(b.scaled(2, 300));
      return b.u8() % 2 ? cat({"(y-(x*", num(b.u8() % 3), "))=((x%", m, ")", s1, "y)"})
                        : cat({"((y+", a, ")*(", bb, "*x))=((((", cc, "*x)-(y^2))*", m, ")*3)"});
    }
  }
}

std::string text_of(Bytes& b, int only) {
  for (int tries = 0; tries < 8; ++tries) {
    std::string s = shaped(b, only);
    if (s.size() > max_text) continue;
    if (s.find('\0') != std::string::npos) continue;
    Equation e;
    if (compile_equation(s, 0, e) == Fault::none) return s;
  }
  return "(x*y)=(1)";
}

float blur_of(Bytes& b) {
  switch (b.u8() % 8) {
    case 0:
    case 1:
      return 0;
    case 2:
      return static_cast<float>(b.scaled(0, 1000)) / 8;  // fractions
    case 3:
      return static_cast<float>(b.scaled(0, 300));
    case 4:
      return static_cast<float>(b.scaled(0, 1u << 31));  // up to huge
    case 5: {
      Gen g(b.u64());
      return gen_blur(g);  // the values where the comparison turns
    }
    case 6:
      return -static_cast<float>(b.scaled(0, std::uint64_t{1} << 32));  // to below -2^31
    default: {  // about 2^31 and past it: every difference, or all but one, passes
      constexpr float wraps[] = {2147483520.0f, 2147483648.0f, 2147483904.0f, 3e9f,
                                 4294967296.0f, 1073741824.0f, 1073741760.0f};
      return wraps[b.u8() % 7];
    }
  }
}

// A left edge for a window w columns wide (or, mirrored, a top edge for
// one h rows high): across the axis, from near -2^31, up to near 2^31 - 1,
// across the end of the range, or anywhere.
std::int32_t edge_of(Bytes& b, std::uint64_t n, bool top) {
  const std::uint64_t jitter = b.scaled(0, 1u << 20);
  std::uint64_t from = 0;  // the least coordinate of the window
  switch (b.u8() % 5) {
    case 0:
      from = std::uint64_t{0} - n / 2 + b.scaled(0, 2000) - 1000;
      break;
    case 1:
      from = (1u << 31) + jitter;
      break;
    case 2:
      from = std::uint64_t{INT32_MAX} - (n - 1) - jitter;
      break;
    case 3:  // across the end: the window wraps
      from = std::uint64_t{INT32_MAX} - (n > 1 ? b.scaled(0, n - 2) : 0);
      break;
    default:
      from = b.u32();
      break;
  }
  return s32(top ? from + n - 1 : from);
}

}  // namespace

WideCase gen_wide(const std::uint8_t* data, std::size_t size, std::uint64_t per_px, int only) {
  Bytes b{data, size};
  WideCase c;
  c.threads = 1 + b.u8() % 4;
  const std::uint8_t nf = b.u8() % 8;
  const std::size_t nfigs = nf < 5 ? 1 : nf < 7 ? 2 : 3;
  const std::uint8_t shape = b.u8() % 4;
  const bool turn = shape != 0 && b.u8() % 4 == 3;  // rows for columns
  per_px = std::max<std::uint64_t>(per_px, 1);
  std::uint64_t cw = 1, rh = 1;  // world columns and rows a pixel
  switch (shape) {
    case 0: {  // the sweep: column groups of 4096 and more, runs of 2^20 rows and more
      // Mostly one plotted column: a run of a figure the sweep cannot
      // decide is walked by tests, 10^10 points and more.
      c.w = 2 + (b.u8() % 4 == 3 ? static_cast<int>(b.scaled(1, 3)) : 0);
      c.h = b.u8() % 4 == 3 ? 481 + static_cast<int>(b.scaled(0, 1000))
                            : 360 + static_cast<int>(b.scaled(0, 120));
      const std::uint64_t run = static_cast<std::uint64_t>(std::min(c.h, Screen::height) - 1);
      const std::uint64_t rlo = (1u << 20) / run + 2;
      cw = std::max<std::uint64_t>(1, std::min(b.scaled(4096, 8192), per_px / rlo));
      rh = b.scaled(rlo, std::max(rlo, per_px / cw));
      break;
    }
    case 1:  // the probe: cells with a side of 2^16 and more
      c.w = 2 + static_cast<int>(b.scaled(0, 14));
      c.h = 2 + static_cast<int>(b.scaled(0, 14));
      cw = std::min(b.scaled(1u << 16, 1u << 18), per_px);
      rh = b.scaled(1, std::max<std::uint64_t>(1, per_px / cw));
      break;
    case 2: {  // strips a few rows thin: lines solved from roots
      c.w = 2 + static_cast<int>(b.scaled(0, 30));
      c.h = 2 + static_cast<int>(b.scaled(0, 6));
      const std::uint64_t rows = 1 + b.u8() % 4;
      rh = 0;  // the window is rows high whatever the sheet
      cw = b.scaled(1, std::max<std::uint64_t>(1, per_px / rows));
      c.ey = static_cast<std::int32_t>(rows);  // kept here until the window is placed
      break;
    }
    default:  // anything
      c.w = 1 + static_cast<int>(b.scaled(0, 63));
      c.h = 1 + static_cast<int>(b.scaled(0, 63));
      cw = b.scaled(1, per_px);
      rh = b.scaled(1, std::max<std::uint64_t>(1, per_px / cw));
      break;
  }
  std::uint64_t w = std::min<std::uint64_t>(cw * static_cast<std::uint64_t>(c.w), INT32_MAX);
  std::uint64_t h = rh == 0
                        ? static_cast<std::uint64_t>(c.ey)
                        : std::min<std::uint64_t>(rh * static_cast<std::uint64_t>(c.h), INT32_MAX);
  if (turn) {
    std::swap(c.w, c.h);
    std::swap(w, h);
  }
  const std::int32_t sx = edge_of(b, w, false);
  const std::int32_t sy = edge_of(b, h, true);
  c.sx = sx;
  c.sy = sy;
  c.ex = s32(static_cast<std::uint32_t>(sx) + w - 1);
  c.ey = s32(static_cast<std::uint32_t>(sy) - (h - 1));
  for (std::size_t i = 0; i < nfigs; ++i) {
    PictureFigure f;
    f.eqn = text_of(b, only);
    f.blur = blur_of(b);
    f.color = static_cast<std::int16_t>(1 + b.u8() % 15);
    c.figs.push_back(f);
  }
  return c;
}

}  // namespace eq
