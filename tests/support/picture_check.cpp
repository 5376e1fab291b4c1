// The picture check; see picture_check.h. The sampled pixels are decided as
// the literal walk decides them: a world offset k lights the positions from
// its own, trunc(k x ratio), up to where the next offset's begin when the
// ratio is above 1 (its block), else its own alone; a pixel takes the colour
// of the last figure that holds at any point lighting it.
#include "support/picture_check.h"

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string_view>
#include "support/window_axis.h"

#include "eqn/equation.h"
#include "graphics/pool.h"
#include "graphics/raster.h"
#include "graphics/screen.h"
#include "support/fuzz_bytes.h"
#include "support/gen_eqn.h"
#include "support/ref_eval.h"
#include "support/ref_raster.h"

namespace eq {

namespace {

std::uint32_t span_of(std::int32_t from, std::int32_t to) {
  return static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from) + 1u;
}

// The picture the screen held before, when the case draws over one.
void fill_before(Screen& s, std::uint64_t seed) {
  std::mt19937_64 g(seed ^ 0x9e3779b97f4a7c15u);
  for (auto& px : s.px) px = static_cast<std::uint8_t>(g() % 3 == 0 ? g() % 16 : 0);
}

// A pixel of at most this many points is decided with the literal evaluator.
constexpr std::uint64_t literal_points = 4096;

std::int32_t world_x(const PictureCase& c, std::uint64_t k) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(c.sx) +
                                   static_cast<std::uint32_t>(k));
}
std::int32_t world_y(const PictureCase& c, std::uint64_t l) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(c.sy) -
                                   static_cast<std::uint32_t>(l));
}

// Whether the figure holds at a point of the offsets [k0, k1) x [l0, l1),
// each tested by the literal evaluator; spent counts the tests.
bool holds_at_points(const RefHolds& holds, const PictureCase& c, std::uint64_t k0,
                     std::uint64_t k1, std::uint64_t l0, std::uint64_t l1, std::uint64_t& spent) {
  for (std::uint64_t k = k0; k < k1; ++k)
    for (std::uint64_t l = l0; l < l1; ++l) {
      ++spent;
      if (holds(world_x(c, k), world_y(c, l))) return true;
    }
  return false;
}

// The same with the compiled column test, a world column at a time.
bool holds_in_columns(const Equation& e, const PictureCase& c, std::uint64_t k0, std::uint64_t k1,
                      std::uint64_t l0, std::uint64_t l1, std::uint64_t& spent) {
  constexpr std::uint32_t rows = 4096;
  std::uint64_t bits[rows / 64];
  if (l1 - l0 == 1) {  // a row of points: one at a time, with no column call around each
    spent += k1 - k0;
    for (std::uint64_t k = k0; k < k1; ++k)
      if (test_point(e, world_x(c, k), world_y(c, l0))) return true;
    return false;
  }
  for (std::uint64_t k = k0; k < k1; ++k)
    for (std::uint64_t l = l0; l < l1; l += rows) {
      const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(rows, l1 - l));
      spent += n;
      if (test_column_bits(e, world_x(c, k), world_y(c, l), n, bits)) return true;
    }
  return false;
}

std::string where(const PictureCase& c, int x, int y, int got, int want) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "pixel (%d,%d) is %d, the literal walk gives %d; ", x, y, got,
                want);
  return buf + describe(c);
}

}  // namespace

std::string describe_figures(const std::vector<PictureFigure>& figs) {
  std::string s;
  for (const PictureFigure& f : figs) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f.blur, sizeof bits);
    char buf[64];
    std::snprintf(buf, sizeof buf, "\" blur %.9g (0x%08" PRIx32 ") colour %d", f.blur, bits,
                  f.color);
    s += "; \"" + f.eqn + buf;
  }
  return s;
}

std::string describe(const PictureCase& c) {
  std::string s = "window " + std::to_string(c.sx) + " " + std::to_string(c.sy) + " " +
                  std::to_string(c.ex) + " " + std::to_string(c.ey) + ", " +
                  std::to_string(c.threads) + " threads, " +
                  (c.clear ? "cleared" : "over a picture") + (c.told ? ", told" : "");
  return s + describe_figures(c.figs);
}

std::string check_picture(const PictureCase& c, std::uint64_t budget, std::uint64_t seed,
                          PictureStats* stats) {
  PictureStats local;
  PictureStats& st = stats ? *stats : local;
  st = PictureStats{};
  std::vector<Figure> figs;
  for (const PictureFigure& f : c.figs) {
    Equation e;
    if (f.eqn.size() > max_text || compile_equation(f.eqn, f.blur, e) != Fault::none)
      return "a figure does not compile: " + describe(c);
    figs.push_back(Figure{f.eqn.c_str(), f.blur, f.color});
  }

  Screen before;
  if (!c.clear) fill_before(before, seed);
  Screen got = before;
  {
    Pool pool(c.threads);
    RasterCache cache;
    const Progress heard{[](void*, std::uint64_t, std::uint64_t) {}, nullptr};
    draw_figures(Canvas{got, &pool, &cache, c.told ? &heard : nullptr}, c.sx, c.sy, c.ex, c.ey,
                 figs, c.clear);
  }
  Screen want = before;
  if (c.clear) want.px.fill(0);

  const std::uint32_t w = span_of(c.sx, c.ex), h = span_of(c.ey, c.sy);
  const float fx = static_cast<float>(static_cast<std::int32_t>(w));
  const float fy = static_cast<float>(static_cast<std::int32_t>(h));
  const bool drawn = fx != 0 && fy != 0 && fx > 0 && fy > 0;
  const WindowAxis ax{w, drawn ? Screen::width / fx : 0}, ay{h, drawn ? Screen::height / fy : 0};
  st.per_px = drawn ? ax.most() * ay.most() : 0;
  const std::uint64_t points = std::uint64_t{w} * h;

  if (!drawn || points * figs.size() <= budget) {
    st.whole = true;
    st.pixels = want.px.size();
    if (drawn) {
      for (const PictureFigure& f : c.figs) {
        const RefHolds holds = ref_holds(f.eqn.c_str(), f.blur);
        ref_main1(want, c.sx, c.sy, c.ex, c.ey, holds, f.color);
      }
      st.points = points * figs.size();
    }
    for (int y = 0; y < Screen::height; ++y)
      for (int x = 0; x < Screen::width; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * Screen::width + x;
        if (got.px[i] != want.px[i]) return where(c, x, y, got.px[i], want.px[i]);
      }
    return "";
  }

  // Sampled pixels: the corners, those of the first row and column never
  // lit, then pixels the rasteriser lit and pixels anywhere, half and half.
  const int right = Screen::width - 1, bottom = Screen::height - 1;
  std::vector<std::pair<int, int>> sample = {
      {0, 0}, {right, 0}, {0, bottom}, {1, 1}, {right, bottom}};
  std::vector<std::pair<int, int>> lit;
  for (int y = 1; y < Screen::height; ++y)
    for (int x = 1; x < Screen::width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * Screen::width + x;
      if (got.px[i] != want.px[i]) lit.emplace_back(x, y);
    }
  std::mt19937_64 g(seed);
  std::vector<RefHolds> holds;
  std::vector<Equation> compiled(figs.size());
  for (std::size_t f = 0; f < figs.size(); ++f) {
    holds.push_back(ref_holds(c.figs[f].eqn.c_str(), c.figs[f].blur));
    compile_equation(c.figs[f].eqn, c.figs[f].blur, compiled[f]);
  }
  // Where a pixel stands for more points than the literal evaluator gets
  // through in good time, its points are tested with the compiled column
  // test, which the evaluator's own differential tests hold to the literal
  // one; the walk over them stays the literal walk's.
  const bool by_columns = st.per_px > literal_points;
  std::uint64_t spent = 0;
  for (std::size_t n = 0; spent < budget || n < sample.size(); ++n) {
    if (n >= sample.size()) {
      if (!lit.empty() && g() % 2 == 0)
        sample.push_back(lit[g() % lit.size()]);
      else
        sample.emplace_back(1 + static_cast<int>(g() % (Screen::width - 1)),
                            1 + static_cast<int>(g() % (Screen::height - 1)));
    }
    const auto [x, y] = sample[n];
    const std::size_t i = static_cast<std::size_t>(y) * Screen::width + x;
    std::uint8_t expect = want.px[i];
    if (x > 0 && y > 0) {
      const auto [k0, k1] = ax.lighting(x);
      const auto [l0, l1] = ay.lighting(y);
      // The last figure that holds anywhere here paints the pixel.
      for (std::size_t f = figs.size(); f-- > 0;) {
        const bool any = by_columns ? holds_in_columns(compiled[f], c, k0, k1, l0, l1, spent)
                                    : holds_at_points(holds[f], c, k0, k1, l0, l1, spent);
        if (any) {
          expect = static_cast<std::uint8_t>(figs[f].color & 15);
          break;
        }
      }
    }
    ++st.pixels;
    if (got.px[i] != expect) return where(c, x, y, got.px[i], expect);
  }
  st.points = spent;
  return "";
}

}  // namespace eq

namespace eq {

namespace {

std::string num(std::uint64_t v) {
  return std::to_string(v);
}

// The parts one after another. Every part is worked out in a statement of
// its own before, so that the bytes are taken in one order on every compiler.
std::string cat(std::initializer_list<std::string_view> parts) {
  std::string s;
  for (std::string_view p : parts) s.append(p);
  return s;
}

// A polynomial in x and y of a few terms, bracketed pair by pair.
std::string poly(Bytes& b, int terms) {
  const char* atoms[] = {"x", "y", "(x*x)", "(y*y)", "(x*y)", "(x^3)", "(y^3)", "(x*(y*y))"};
  std::string s = atoms[b.u8() % 8];
  for (int t = 1; t < terms; ++t) {
    std::string a = atoms[b.u8() % 8];
    if (b.u8() % 2) {
      const std::string k = num(b.scaled(2, 1000));
      a = cat({"(", k, "*", a, ")"});
    }
    const char* op = b.u8() % 2 ? "+" : "-";
    s = cat({"(", s, op, a, ")"});
  }
  return s;
}

// One side of the kinds the rasteriser treats apart, with random numbers.
std::string shaped(Bytes& b) {
  const std::string c = num(b.scaled(0, 4000000000u));
  const std::uint8_t kind = b.u8() % 12;
  const std::string p = poly(b, 1 + b.u8() % 3), q = poly(b, 1);
  const std::string m = num(b.scaled(2, 300)), n = num(b.scaled(2, 200)), r = num(b.scaled(0, 9));
  const std::string e = num(b.scaled(1, 70)), d = num(b.scaled(1, 100000));
  const char* sign = b.u8() % 2 ? "+" : "-";
  const char* v = b.u8() % 2 ? "y" : "x";
  switch (kind) {
    case 0:  // explicit in y, and its mirror in x
      return cat({"(y)=(", p, ")"});
    case 1:
      return cat({"(", p, ")=(x)"});
    case 2:  // a conic, its columns' quadratics of either parity; with an even d its
             // rows' too, as in a x^2 + b y^2 - c x y of any a (the stored d is left
             // unread by this kind, so the other kinds draw as they did)
      if ((d.back() - '0') % 2 == 0)
        return cat({"(((", m, "*(x*x))", sign, "(", n, "*(y*y)))-(", r, "*(x*y)))=(", c, ")"});
      return cat({"(((x*x)", sign, "(", n, "*(y*y)))+(", r, "*(x*y)))=(", c, ")"});
    case 3:  // remainders of polynomials: periodic
      return cat({"((", p, ")%(", m, "))=(", r, ")"});
    case 4:
      return cat({"((x%(", m, "))+(y%(", n, ")))=(", r, ")"});
    case 5:  // powers, whose corners leave 64 bits
      return cat({"(", c, ")=(", v, "^", e, ")"});
    case 6:
      return cat({"((", q, ")^(", e, "))=(", c, ")"});
    case 7:  // divisions
      return cat({"(y)=((", p, ")/(", d, "))"});
    case 8:
      return cat({"((", p, ")/(", q, "))=(", r, ")"});
    case 9: {  // a value of x over y, the divisor now and then kept by a pair of 0 (or not: y^0)
      const char* us[] = {"x", "(x*x)", "((x*x)*x)", "((x*x)-(3*x))", "(x^3)"};
      const char* divs[] = {"(y)", "(y)", "(y+0)", "(y*0)", "(y^0)"};
      const std::string u = us[b.u8() % 5], dv = divs[b.u8() % 5];
      const std::string other = b.u8() % 2 ? d : cat({"x", sign, r});
      return b.u8() % 2 ? cat({"((", u, ")/", dv, ")=(", other, ")"})
                        : cat({"(", other, ")=((", u, ")/", dv, ")"});
    }
    case 10: {  // one remainder or quotient on both sides, and a variable that cancels
      const char* w = v[0] == 'x' ? "y" : "x";
      return b.u8() % 2 ? cat({"((", p, ")+(", v, "%", m, "))=((", v, "%", m, ")+(", q, "))"})
                        : cat({"(", w, "-(", v, "*", r, "))=((", v, "/", m, ")+", w, ")"});
    }
    case 11: {  // a variable that cancels beside a remainder, as in (y-(x*0))=((x%3)+y)
      const char* w = v[0] == 'x' ? "y" : "x";
      return cat({"(", w, "-(", v, "*", r, "))=((", v, "%", m, ")", sign, w, ")"});
    }
    default:
      return cat({"(", p, ")=(", c, ")"});
  }
}

// A polynomial in v alone ("x" or "y"), now and then divided by a constant.
std::string vpoly(Bytes& b, const std::string& v) {
  const std::string atoms[] = {v, cat({"(", v, "*", v, ")"}), cat({"(", v, "^3)"}),
                               cat({"((", v, "*", v, ")*", v, ")"})};
  std::string s = atoms[b.u8() % 4];
  for (int t = 1 + b.u8() % 3; t > 1; --t) {
    const std::string k = num(b.scaled(1, 5000));
    const std::string a = cat({"(", k, "*", atoms[b.u8() % 4], ")"});
    const char* op = b.u8() % 2 ? "+" : "-";
    s = cat({"(", s, op, a, ")"});
  }
  if (b.u8() % 2) {
    const std::string d = num(b.scaled(2, 1u << 30));
    s = cat({"(", s, "/", d, ")"});
  }
  return s;
}

// An explicit figure: y moved by a side in x, against a side in x or a
// constant, on either side of the "=" (within ten pairs a side); or its
// mirror, x moved by a side in y; or a side in x over y.
std::string explicit_form(Bytes& b) {
  const bool mirror = b.u8() % 2;
  const std::string u = mirror ? "x" : "y", v = mirror ? "y" : "x";
  const std::string p = vpoly(b, v), c = num(b.scaled(0, 4000000000u));
  const std::string k = num(b.scaled(0, 9));
  switch (b.u8() % 5) {
    case 0:
      return cat({"(", u, ")=(", p, ")"});
    case 1:
      return cat({"(", p, ")=(", u, ")"});
    case 2:
      return cat({"(", u, "+(", v, "*", k, "))=(", c, ")"});
    case 3:
      return cat({"(", c, ")=((", p, ")-", u, ")"});
    default:  // a value of x over y, whose columns are solved as an explicit figure's
      return cat({"((", mirror ? vpoly(b, "x") : p, ")/(y))=(", k, ")"});
  }
}

std::string explicit_text(Bytes& b) {
  for (int tries = 0; tries < 8; ++tries) {
    std::string s = explicit_form(b);
    Equation e;
    if (compile_equation(s, 0, e) == Fault::none) return s;
  }
  return "(y)=(x)";
}

// A separable figure: a sum of terms in x alone and in y alone against a
// constant, some of whose products drop their operator on a line (x - k is
// 0 at x = k, y * y at every y of 65536 k), now and then a term of both
// with a factor of 0, which keeps the form a sum.
std::string separable_form(Bytes& b) {
  std::string s;
  for (int t = 1 + b.u8() % 4; t > 0; --t) {
    const char* v = b.u8() % 2 ? "x" : "y";
    const std::string k = num(b.scaled(0, 70000)), m = num(b.scaled(1, 5000));
    std::string term;
    switch (b.u8() % 6) {
      case 0:
        term = cat({"(", v, "*", v, ")"});
        break;
      case 1:
        term = cat({"(", m, "*(", v, "*", v, "))"});
        break;
      case 2:
        term = cat({"((", v, "*", v, ")*", v, ")"});
        break;
      case 3:
        term = cat({"(", v, "*(", v, "-", k, "))"});
        break;
      case 4:
        term = cat({"(", v, "^", num(1 + b.u8() % 4), ")"});
        break;
      default:
        term = "(0*(x*y))";
        break;
    }
    const char* op = b.u8() % 2 ? "+" : "-";
    s = s.empty() ? term : cat({"(", s, op, term, ")"});
  }
  const std::string c = num(b.scaled(0, 4000000000u));
  return cat({"(", s, ")=(", c, ")"});
}

// One that compiles: four terms may pass the ten pairs of a side.
std::string separable_text(Bytes& b) {
  for (int tries = 0; tries < 8; ++tries) {
    std::string s = separable_form(b);
    Equation e;
    if (compile_equation(s, 0, e) == Fault::none) return s;
  }
  return "((x*x)+(y*y))=(40000)";
}

std::string text_of(Bytes& b) {
  for (int tries = 0; tries < 8; ++tries) {
    std::string s;
    switch (b.u8() % 4) {
      case 0:
      case 1: {  // a random tree of the whole grammar, often damaged
        Gen g(b.u64());
        s = gen_equation(g);
        break;
      }
      case 2:
        s = shaped(b);
        break;
      default: {  // the input's own bytes through the characters that matter
        constexpr char alphabet[] = "((()))xyXY0123456789+-*/%^= .(x)(y)1";
        const std::size_t len = 4 + b.u8() % 60;
        for (std::size_t k = 0; k < len; ++k) s += alphabet[b.u8() % (sizeof alphabet - 1)];
        break;
      }
    }
    if (s.size() > max_text) s.resize(max_text);
    if (s.find('\0') != std::string::npos) s.resize(s.find('\0'));
    Equation e;
    if (compile_equation(s, 0, e) == Fault::none) return s;
  }
  return "(y)=(x)";
}

// A polynomial of degree 1 or 2 in x and of a higher one in y, which the
// walk decides by world rows where it wraps: with factors that are 0 on a
// line now and then (where x * 0 is x), and with an even or odd x^2 term;
// and (5 to 7) the ones it decides by world columns: of degree 1 or 2 in y,
// with quotients and remainders of x, or of degree 3 in x.
std::string rows_text(Bytes& b) {
  const std::string a = num(b.scaled(1, 9)), d = num(b.scaled(0, 70000));
  const std::string k = num(b.scaled(0, 4000000000u));
  const char* sign = b.u8() % 2 ? "+" : "-";
  switch (b.u8() % 8) {
    case 5:
      return cat(
          {"((((x*x)*x)/(", num(b.scaled(2, 5000)), "))", sign, "(y*(y+", d, ")))=(", k, ")"});
    case 6:
      return cat({"(((x%(", num(b.scaled(2, 300)), "))*(y*y))", sign, "((x*x)*x))=(", k, ")"});
    case 7:
      return cat({"((x*(y*y))", sign, "(", a, "*((x*x)*x)))=(", k, ")"});
    case 0:
      return cat({"((y*(x*x))", sign, "((y*y)*y))=(", k, ")"});
    case 1:
      return cat({"((((", a, "*y)*(x*x))", sign, "((y*y)*(y+", d, "))))=(", k, ")"});
    case 2:
      return cat({"((x*((y*y)*y))", sign, "(", a, "*x))=(", k, ")"});
    case 3:
      return cat({"(((y*y)*y)", sign, "((x+", d, ")*(y*(x-", a, "))))=(", k, ")"});
    default:
      return cat({"((((x*x)+(", a, "*x))*(y*y))", sign, "(y^3))=(", k, ")"});
  }
}

float blur_of(Bytes& b) {
  switch (b.u8() % 8) {
    case 0:
    case 1:
      return 0;
    case 2:
      return static_cast<float>(b.scaled(0, 1000)) / 8;  // fractions
    case 3:
      return static_cast<float>(b.scaled(0, 1u << 31));  // up to huge
    case 4:
      return -static_cast<float>(b.scaled(0, 1u << 31));  // negative
    case 5: {
      Gen g(b.u64());
      return gen_blur(g);  // the values where the comparison turns, NaN among them
    }
    default:
      return static_cast<float>(b.scaled(0, 300));
  }
}

std::int32_t s32(std::uint64_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

// A left or top edge: near the origin, anywhere, or near an end of the range.
std::int32_t edge_of(Bytes& b) {
  switch (b.u8() % 4) {
    case 0:
      return s32(b.scaled(0, 4000)) - 2000;
    case 1:
      return s32(b.u32());
    case 2:
      return s32(std::uint64_t{INT32_MAX} - b.scaled(0, 1u << 20));
    default:
      return s32(std::uint64_t{1u << 31} + b.scaled(0, 1u << 20));  // from -2^31 on
  }
}

}  // namespace

PictureCase gen_picture(const std::uint8_t* data, std::size_t size, std::uint64_t max_points,
                        std::uint64_t strip_points, bool separable) {
  Bytes b{data, size};
  PictureCase c;
  c.threads = 1 + b.u8() % 8;
  c.clear = b.u8() % 4 != 0;
  std::size_t nfigs = 1 + b.u8() % 8;
  // Every choice of the window first, so that a short input still makes
  // every kind; then its size, within the bound on points, and where it lies.
  const std::uint8_t shape = b.u8() % 8;
  const bool strip = (shape == 1 || shape == 2) && b.u8() % 32 == 31;
  if (strip) nfigs = 1 + nfigs % 2;  // a million points a pixel, for one or two figures
  // Explicit figures and their mirrors alone, which are walked a few centres
  // a pixel column (or row) however wide: up to 4096 world columns and 64 world rows a pixel,
  // whatever bound on points holds for the rest; at least 16 world columns a
  // pixel column, where blocks of columns begin.
  const bool wide_explicit = shape >= 3 && b.u8() % 8 == 7;
  const bool across = b.u8() % 4 == 3;     // across an end of the range: the window wraps
  const std::uint8_t unfit = b.u8() % 32;  // 30, 31: a window that cannot be drawn
  // Separable figures alone over a window of many points a pixel both ways
  // (one in 8 of them, when asked for): chosen here, among the first bytes,
  // so that a short input makes it too; no byte is read for it otherwise.
  const bool sep_window = separable && shape >= 3 && !wide_explicit && b.u8() % 8 == 7;
  std::uint64_t limit = std::max<std::uint64_t>(1, max_points / nfigs);
  if (strip) limit = std::max(limit, strip_points / nfigs);
  std::uint64_t w = 0, h = 0;
  switch (shape) {
    case 0:  // blocks: fewer points than pixels
      w = b.scaled(1, 640);
      h = b.scaled(1, 480);
      break;
    case 1:  // wide strips, in the strips' own bound a thousand to a million points a pixel
      w = b.scaled(strip ? 640000 : 1, 640000000u);
      h = b.scaled(1, 480);
      break;
    case 2:  // tall strips
      w = b.scaled(1, 640);
      h = b.scaled(strip ? 480000 : 1, 480000000u);
      break;
    default:  // many points a pixel both ways
      w = b.scaled(1, INT32_MAX);
      h = b.scaled(1, INT32_MAX);
      break;
  }
  if (wide_explicit) {
    w = b.scaled(640 * 16, 640 * 4096);
    h = b.scaled(1, 480 * 64);
    limit = w * h;
  }
  while (w * h > limit) {  // shrink the larger side until the bound holds
    if (w >= h)
      w = std::max<std::uint64_t>(1, w / 2);
    else
      h = std::max<std::uint64_t>(1, h / 2);
  }
  c.sx = edge_of(b);
  c.sy = edge_of(b);
  if (across) {
    c.sx = s32(std::uint64_t{INT32_MAX} - (w > 1 ? b.scaled(0, w - 2) : 0));
    c.sy = s32(std::uint64_t{1u << 31} + (h > 1 ? b.scaled(0, h - 2) : 0));
  }
  c.ex = s32(static_cast<std::uint32_t>(c.sx) + w - 1);
  c.ey = s32(static_cast<std::uint32_t>(c.sy) - (h - 1));
  if (unfit >= 30) {
    if (unfit == 31)
      c.ex = s32(static_cast<std::uint32_t>(c.sx) - 1 - b.scaled(0, 3));
    else
      c.ey = s32(static_cast<std::uint32_t>(c.sy) + 1 + b.scaled(0, 3));
  }
  for (std::size_t i = 0; i < nfigs; ++i) {
    PictureFigure f;
    f.eqn = wide_explicit ? explicit_text(b) : text_of(b);
    f.blur = blur_of(b);
    f.color = static_cast<std::int16_t>(b.u8() % 16);
    c.figs.push_back(f);
  }
  // One strip in 16 is made one to four world rows (or columns) thin and as
  // long as the bound on points allows: blocks of few lines and millions of
  // points, which are decided line by line. Read last, so that every input
  // read before makes the case it made.
  if ((shape == 1 || shape == 2) && unfit < 30 && b.u8() % 16 == 15) {
    const std::uint64_t thin = 1 + b.u8() % 4;
    const std::uint64_t len = std::clamp<std::uint64_t>(limit / thin, 1, INT32_MAX);
    w = shape == 1 ? len : thin;
    h = shape == 1 ? thin : len;
    if (across) {
      c.sx = s32(std::uint64_t{INT32_MAX} - (w - 1) / 2);
      c.sy = s32(std::uint64_t{1u << 31} + (h - 1) / 2);
    }
    c.ex = s32(static_cast<std::uint32_t>(c.sx) + w - 1);
    c.ey = s32(static_cast<std::uint32_t>(c.sy) - (h - 1));
    c.told = b.u8() % 2 == 1;
  }
  // A window of pw by ph world points a pixel, across the ends of the range
  // if the case is.
  auto place = [&](std::uint64_t pw, std::uint64_t ph) {
    w = 640 * pw;
    h = 480 * ph;
    if (across) {
      c.sx = s32(std::uint64_t{INT32_MAX} - b.scaled(0, w - 2));
      c.sy = s32(std::uint64_t{1u << 31} + b.scaled(0, h - 2));
    }
    c.ex = s32(static_cast<std::uint32_t>(c.sx) + w - 1);
    c.ey = s32(static_cast<std::uint32_t>(c.sy) - (h - 1));
  };
  // A separable window is 16 to 1024 world columns and 2 to 1024 world rows
  // a pixel (the fewest, of an input that ends early, still taken by
  // tables): cells decided by tables of their column groups, whose points
  // the bound does not limit.
  if (sep_window && unfit < 30) {
    const std::uint64_t pw = b.scaled(16, 1024), ph = b.scaled(2, 1024);
    place(pw, ph);
    for (PictureFigure& f : c.figs) f.eqn = separable_text(b);
  }
  // One window in 8 of the rest of many points a pixel both ways holds
  // figures that the walk decides by world rows alone, 4 to 32 world
  // columns and 1 to 16 world rows a pixel, with blurs of few targets for
  // rows that wide. Read last, so that every input read before makes the
  // case it made.
  if (shape >= 3 && !wide_explicit && !sep_window && unfit < 30 && b.u8() % 8 == 7) {
    const bool tall = b.u8() % 2;  // columns of many rows, for the sweep by columns
    std::uint64_t pw = b.scaled(4, 32), ph = b.scaled(1, 16);
    if (tall) std::swap(pw, ph);
    place(pw, ph);
    for (PictureFigure& f : c.figs) {
      f.eqn = rows_text(b);
      f.blur = b.u8() % 8 == 7 ? -1.0f : static_cast<float>(b.scaled(0, std::max(pw, ph) * 2));
    }
  }
  return c;
}

bool some_figure_pays(const PictureCase& c, Pays pays) {
  const std::uint64_t w = static_cast<std::uint32_t>(c.ex) - static_cast<std::uint32_t>(c.sx) + 1;
  const std::uint64_t h = static_cast<std::uint32_t>(c.sy) - static_cast<std::uint32_t>(c.ey) + 1;
  for (std::size_t i = 2; i < c.figs.size(); ++i) {
    Equation e;
    if (compile_equation(c.figs[i].eqn, c.figs[i].blur, e) != Fault::none) continue;
    if (pays(e, c.sx, c.sy, w, h)) return true;
  }
  return false;
}

}  // namespace eq
