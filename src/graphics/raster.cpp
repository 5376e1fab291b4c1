// The figure rasteriser; see raster.h. One figure paints every pixel it lights
// in the same colour, so only which pixels some passing world point reaches
// matters. The window is cut into groups of world columns and rows that reach
// the same screen columns and rows. The screen is cut into stripes a cache
// line wide; the threads of the pool own a stripe each in turn and claim runs
// of its column groups, and each run is walked for every figure of the redraw
// in order: whole world columns tested with the compiled equation, rows
// whose pixels are lit already skipped, and only the stripe's pixels painted.
// Every pixel thus sees the figures in their order, from one thread, and the
// whole redraw is one run of the pool.
#include "graphics/raster.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "eqn/equation.h"
#include "eqn/eval.h"
#include "eqn/wrap.h"
#include "graphics/graphics.h"
#include "graphics/pool.h"

namespace eq {

namespace {

constexpr std::uint32_t chunk = 2048;             // rows tested per test_column call
constexpr std::uint32_t probe = 32;               // the first rows tested of a tall group
constexpr std::uint32_t skip_len = 64;            // shorter lit stretches are tested through
constexpr std::uint64_t inline_points = 1 << 15;  // smaller windows stay on the caller
constexpr std::int32_t stripe_px = 64;            // a rectangle's width, one line of pixels
constexpr std::size_t max_rects = Screen::width / stripe_px;
constexpr std::size_t max_compiled = 256;  // figures the cache keeps, about 300 KB
static_assert(Screen::width % stripe_px == 0);

// endx - startx + 1 (or starty - endy + 1), wrapping modulo 2^32.
std::int32_t wrap_width(std::int32_t lo, std::int32_t hi) {
  return wrap_add(wrap_sub(hi, lo), 1);
}

// The length of the text in a field of `cap` bytes that need not hold a NUL.
std::size_t field_len(const char* s, std::size_t cap) {
  std::size_t n = 0;
  while (n < cap && s[n] != '\0') ++n;
  return n;
}

// The first offset in [0, n] whose position is at least p (n when none is),
// searched from a guess that is off by a step or two at most.
std::uint32_t first_at(std::uint32_t n, float ratio, std::int32_t p, double guess) {
  std::uint32_t g = guess >= static_cast<double>(n) ? n : static_cast<std::uint32_t>(guess);
  while (g > 0 && map_offset(g - 1, ratio) >= p) --g;
  while (g < n && map_offset(g, ratio) < p) ++g;
  return g;
}

// The groups of one direction: n world points mapped by ratio onto positions
// 1 to limit - 1 (position 0 is never plotted). With a ratio above 1 each
// world point fills a block up to where the next one begins; otherwise it
// lights the one position it maps to, which it may share with its neighbours.
void axis_spans(std::uint32_t n, float ratio, std::int32_t limit, Spans& v) {
  v.n = 0;
  if (ratio > 1) {
    std::int32_t next = 0;  // where world point w begins
    for (std::uint32_t w = 0; w < n && next < limit; ++w) {
      const std::int32_t p0 = std::max(next, 1);
      next = map_offset(w + 1, ratio);
      const std::int32_t p1 = std::min(next, limit);
      if (p0 < p1) v.push_back({w, w + 1, p0, p1});
    }
    return;
  }
  if (ratio == 1) {  // one world point per position, the default camera's case
    for (std::uint32_t w = 1; w < n && w < static_cast<std::uint32_t>(limit); ++w)
      v.push_back({w, w + 1, static_cast<std::int32_t>(w), static_cast<std::int32_t>(w) + 1});
    return;
  }
  const double step = 1.0 / static_cast<double>(ratio);  // world points per position
  std::uint32_t w0 = first_at(n, ratio, 1, std::ceil(step));
  for (std::int32_t p = 1; p < limit && w0 < n; ++p) {
    std::uint32_t w1 = first_at(n, ratio, p + 1, static_cast<double>(w0) + step);
    if (w0 < w1) v.push_back({w0, w1, p, p + 1});
    w0 = w1;
  }
}

// The groups of one direction, from the cache when it holds this mapping, else
// worked out (into the cache when there is one, else into local).
const Spans& mapped(RasterCache::Axis* a, std::uint32_t n, float ratio, std::int32_t limit,
                    Spans& local) {
  if (a == nullptr) {
    axis_spans(n, ratio, limit, local);
    return local;
  }
  if (!a->valid || a->n != n || a->ratio != ratio || a->limit != limit) {
    axis_spans(n, ratio, limit, a->spans);
    a->valid = true;
    a->n = n;
    a->ratio = ratio;
    a->limit = limit;
  }
  return a->spans;
}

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

// Which row groups of a column group are lit, one bit each.
struct Lit {
  std::array<std::uint64_t, (Screen::height + 63) / 64> bits{};
  bool test(std::size_t i) const { return (bits[i / 64] >> (i % 64)) & 1; }
  void set(std::size_t i) { bits[i / 64] |= std::uint64_t{1} << (i % 64); }
  std::size_t next(std::size_t i, std::size_t n, bool on) const {
    return next_bit(bits.data(), i, n, on);
  }
};

// A thread's room for the results of one column test, a bit a row.
struct Scratch {
  std::uint64_t bits[chunk / 64];
};
static_assert(chunk % 64 == 0 && chunk >= Screen::height);

// A flag that the threads set, on a cache line of its own so that setting it
// does not take the walk's other data away from the threads still reading it.
struct alignas(64) Flag {
  std::atomic<bool> on{false};
};

// A figure ready to walk.
struct Fig {
  const Equation* e;
  std::uint8_t code;  // its colour
};

// One rectangle of the screen: its pixels, the column and row groups that
// reach into them, and its progress, on cache lines of its own. Its owner
// clears it (when the walk clears) and then it and any thread that has run
// out of rectangles of its own claim runs of its column groups; each run is
// walked for every figure in turn by the thread that claimed it.
struct alignas(64) Rect {
  std::int32_t x0, x1;  // the full height of the screen
  std::uint32_t g0, g1, j0, j1;
  std::atomic<std::uint32_t> next{0};  // the first column group not claimed yet
  std::atomic<bool> ready{false};      // cleared, or nothing to clear
};

// The walk of a list of figures over one window. Every pixel is painted by
// the one thread that claimed its column groups' run, figure after figure, so
// its final colour is the one the figures drawn one by one leave.
struct Walk {
  std::int32_t startx, starty;
  float ratioy;
  const Spans* cols;
  const Spans* rows;
  const Fig* figs;
  std::size_t nfigs;
  bool clear;
  Screen* screen;
  Flag* lit;  // set once any run has painted
  Rect* rects;
  std::uint32_t nrects;
  alignas(64) std::atomic<std::uint32_t> taken{0};  // rectangles that have an owner
};

// One figure over one run: its test, its colour, and the stripe of pixel
// columns [x0, x1) it paints.
struct Part {
  const Equation* e;
  std::uint8_t code;
  std::int32_t x0, x1;
};

// Lights pixels [c0, c1) x [r0, r1), cut to the stripe.
void fill(const Walk& w, const Part& q, std::int32_t c0, std::int32_t c1, std::int32_t r0,
          std::int32_t r1) {
  c0 = std::max(c0, q.x0);
  c1 = std::min(c1, q.x1);
  if (c0 >= c1 || r0 >= r1) return;
  std::uint8_t* p = &w.screen->px[static_cast<std::size_t>(r0) * Screen::width + c0];
  const auto n = static_cast<std::size_t>(c1 - c0);
  for (std::int32_t y = r0; y < r1; ++y, p += Screen::width) {
    if (n == 1)
      *p = q.code;  // most runs are one pixel across
    else
      std::memset(p, q.code, n);
  }
}

// The row group that world row offset `row` belongs to. The groups follow
// each other without gaps: one per world row where blocks are filled, one
// per screen row otherwise.
std::size_t group_of(const Walk& w, std::uint32_t row) {
  const Span& first = (*w.rows)[0];
  if (w.ratioy > 1) return row - first.w0;
  return static_cast<std::size_t>(map_offset(row, w.ratioy) - first.p0);
}

// Tests world column x over the row groups [j0, j1) not lit yet and lights
// those with a passing point; returns how many it lit.
std::uint32_t walk_column(const Walk& w, const Equation& e, std::int32_t x, std::size_t j0,
                          std::size_t j1, Lit& lit, bool none_lit, Scratch& t) {
  const Spans& rows = *w.rows;
  const std::size_t all = j1 - j0;
  std::uint32_t newly = 0;
  for (std::size_t a = none_lit ? 0 : lit.next(0, all, false); a < all;) {
    // One test range: from this unlit group on, through unlit groups and lit
    // stretches too short to be worth a separate call.
    std::size_t b = none_lit ? all : lit.next(a, all, true);
    while (b < all) {
      const std::size_t c = lit.next(b, all, false);
      if (c == all || rows[j0 + c].w0 - rows[j0 + b].w0 >= skip_len) break;
      b = lit.next(c, all, true);
    }
    std::uint32_t cs = rows[j0 + a].w0;
    const std::uint32_t end = rows[j0 + b - 1].w1;
    while (cs < end) {
      const Span& r = rows[group_of(w, cs)];
      std::uint32_t n = std::min(chunk, end - cs);
      // In a tall group, test a little first and more while nothing passes:
      // one passing row is all the group needs.
      if (r.w1 - r.w0 > chunk) n = std::min(n, std::max(probe, cs - r.w0));
      const bool any = test_column_bits(e, x, wrap_sub(w.starty, to_s(cs)), n, t.bits);
      for (std::size_t i = any ? next_bit(t.bits, 0, n, true) : n; i < n;) {
        const std::size_t g = group_of(w, cs + static_cast<std::uint32_t>(i));
        if (!lit.test(g - j0)) {
          lit.set(g - j0);
          ++newly;
        }
        // The rest of its group can wait.
        i = next_bit(t.bits, std::min<std::size_t>(n, rows[g].w1 - cs), n, true);
      }
      cs += n;
      // The rest of a group lit part-way is not needed.
      if (cs < end) {
        const std::size_t g = group_of(w, cs);
        if (lit.test(g - j0)) cs = rows[g].w1;
      }
    }
    a = lit.next(b, all, false);
  }
  return newly;
}

// The groups [first, last) of v that reach into positions [p0, p1).
std::pair<std::size_t, std::size_t> reaching(const Spans& v, std::int32_t p0, std::int32_t p1) {
  const Span* b = v.v.data();
  const Span* e = b + v.n;
  const Span* f = std::partition_point(b, e, [p0](const Span& s) { return s.p1 <= p0; });
  const Span* l = std::partition_point(f, e, [p1](const Span& s) { return s.p0 < p1; });
  return {static_cast<std::size_t>(f - b), static_cast<std::size_t>(l - b)};
}

// Walks one figure over the groups [g0, g1) x [j0, j1); true if it painted.
bool walk_part(const Walk& w, const Part& q, std::size_t g0, std::size_t g1, std::size_t j0,
               std::size_t j1, Scratch& t) {
  const Spans& cols = *w.cols;
  const Spans& rows = *w.rows;
  const std::size_t all = j1 - j0;
  bool painted = false;
  // With at most one world row per row group (no screen row shared), and one
  // world column per column group, a column's passing rows are its runs.
  const bool unit_rows = w.ratioy >= 1;
  for (std::size_t g = g0; g < g1; ++g) {
    const Span& c = cols[g];
    if (unit_rows && c.w1 - c.w0 == 1) {
      // Here a group is a screen row at most, so all <= Screen::height.
      const bool any = test_column_bits(*q.e, wrap_add(w.startx, to_s(c.w0)),
                                        wrap_sub(w.starty, to_s(rows[j0].w0)),
                                        static_cast<std::uint32_t>(all), t.bits);
      for (std::size_t i = any ? next_bit(t.bits, 0, all, true) : all; i < all;) {
        const std::size_t k = next_bit(t.bits, i + 1, all, false);
        fill(w, q, c.p0, c.p1, rows[j0 + i].p0, rows[j0 + k - 1].p1);
        painted = true;
        i = next_bit(t.bits, k, all, true);
      }
      continue;
    }
    Lit lit;
    std::size_t nlit = 0;
    for (std::uint32_t dx = c.w0; dx < c.w1 && nlit < all; ++dx)
      nlit += walk_column(w, *q.e, wrap_add(w.startx, to_s(dx)), j0, j1, lit, nlit == 0, t);
    // Neighbouring groups light neighbouring screen rows, so each stretch of
    // lit groups is one run.
    for (std::size_t j = lit.next(0, all, true); j < all;) {
      const std::size_t k = lit.next(j, all, false);
      fill(w, q, c.p0, c.p1, rows[j0 + j].p0, rows[j0 + k - 1].p1);
      painted = true;
      j = lit.next(k, all, true);
    }
  }
  return painted;
}

constexpr std::uint32_t run_groups = 8;  // column groups claimed at a time

// Walks every figure over the column groups [g, g1) of rectangle r.
bool walk_run(const Walk& w, const Rect& r, std::size_t g, std::size_t g1, Scratch& t) {
  Part q{};
  q.x0 = r.x0;
  q.x1 = r.x1;
  bool painted = false;
  for (std::size_t f = 0; f < w.nfigs; ++f) {
    q.e = w.figs[f].e;
    q.code = w.figs[f].code;
    painted |= walk_part(w, q, g, g1, r.j0, r.j1, t);
  }
  return painted;
}

// Claims runs of r's column groups and walks them until none is left.
bool drain(const Walk& w, Rect& r, Scratch& t) {
  bool painted = false;
  for (;;) {
    const std::uint32_t g = r.g0 + r.next.fetch_add(run_groups, std::memory_order_relaxed);
    if (g >= r.g1) return painted;
    painted |= walk_run(w, r, g, std::min(g + run_groups, r.g1), t);
  }
}

// One thread's share of the walk: rectangles of its own while there are any
// without an owner, then the unclaimed runs of the others'.
void walk_share(Walk& shared, std::uint32_t first) {
  const Walk& w = shared;
  Scratch t;
  bool painted = false;
  for (;;) {
    const std::uint32_t k = shared.taken.fetch_add(1, std::memory_order_relaxed);
    if (k >= w.nrects) break;
    Rect& r = w.rects[k];
    if (w.clear) {
      std::uint8_t* p = &w.screen->px[static_cast<std::size_t>(r.x0)];
      const auto n = static_cast<std::size_t>(r.x1 - r.x0);
      for (int y = 0; y < Screen::height; ++y, p += Screen::width) {
        if (n == stripe_px)
          std::memset(p, 0, stripe_px);  // a constant size: two vector stores, no call
        else
          std::memset(p, 0, n);
      }
    }
    r.ready.store(true, std::memory_order_release);
    painted |= drain(w, r, t);
  }
  // Every rectangle has an owner by now; help where runs are left, starting
  // at different rectangles so that the helpers spread out.
  for (std::uint32_t i = 0; i < w.nrects; ++i) {
    Rect& r = w.rects[(first + i) % w.nrects];
    if (r.g0 + r.next.load(std::memory_order_relaxed) >= r.g1) continue;
    while (!r.ready.load(std::memory_order_acquire)) cpu_relax();  // its owner is clearing it
    painted |= drain(w, r, t);
  }
  if (painted && !w.lit->on.load(std::memory_order_relaxed))
    w.lit->on.store(true, std::memory_order_relaxed);
}

// Cuts the screen into rectangles: stripes one cache line of pixels across
// and the screen high, so that no two owners write the same line and every
// column is tested whole; the runs that threads without a stripe of their
// own take from the busy ones even out the end of the walk. (More, smaller
// rectangles measured slower: each sets up the column test again for every
// column and figure.)
std::uint32_t split_rects(bool shared, const Spans& cols, const Spans& rows,
                          std::array<Rect, max_rects>& out) {
  const std::int32_t wide = shared ? stripe_px : Screen::width;
  const auto [j0, j1] = reaching(rows, 0, Screen::height);
  std::uint32_t n = 0;
  for (std::int32_t x = 0; x < Screen::width; x += wide) {
    Rect& r = out[n++];
    r.x0 = x;
    r.x1 = x + wide;
    const auto [g0, g1] = reaching(cols, r.x0, r.x1);
    r.g0 = static_cast<std::uint32_t>(g0);
    r.g1 = j0 < j1 ? static_cast<std::uint32_t>(g1) : r.g0;  // no rows: nothing to walk
    r.j0 = static_cast<std::uint32_t>(j0);
    r.j1 = static_cast<std::uint32_t>(j1);
    r.next.store(0, std::memory_order_relaxed);
    r.ready.store(false, std::memory_order_relaxed);
  }
  return n;
}

// Whether the walk of nfigs figures over a window of width x height points is
// shared out on the pool; a small one is done sooner on the calling thread,
// unless it clears the screen first: then every pixel is written at least
// once, and a window of few points paints large blocks.
bool on_pool(const Ctx& c, std::uint32_t width, std::uint32_t height, std::size_t nfigs,
             bool clear) {
  if (c.pool == nullptr || c.pool->size() == 1) return false;
  const std::uint64_t points = std::uint64_t{width} * height;
  return clear || points >= inline_points || points * nfigs >= inline_points;
}

// Walks figs over a window of width x height points from (startx, starty)
// with the checked ratios, clearing the pixels first if asked. Both sizes are
// positive, so the window is the offsets 0 to width - 1 from its left edge
// and 0 to height - 1 down from its top edge, also when it reaches across the
// ends of the range.
void walk_window(Ctx& c, const Fig* figs, std::size_t nfigs, bool clear, std::int32_t startx,
                 std::int32_t starty, std::uint32_t width, std::uint32_t height, float ratiox,
                 float ratioy) {
  Spans local_cols, local_rows;
  const Spans& cols =
      mapped(c.raster ? &c.raster->cols : nullptr, width, ratiox, getmaxx(c) + 1, local_cols);
  const Spans& rows =
      mapped(c.raster ? &c.raster->rows : nullptr, height, ratioy, getmaxy(c) + 1, local_rows);
  if (!clear && (cols.n == 0 || rows.n == 0)) return;
  Flag lit;
  std::array<Rect, max_rects> rects;
  Walk w{};
  w.startx = startx;
  w.starty = starty;
  w.ratioy = ratioy;
  w.cols = &cols;
  w.rows = &rows;
  w.figs = figs;
  w.nfigs = nfigs;
  w.clear = clear;
  w.screen = &c.screen;
  w.lit = &lit;
  const bool shared = on_pool(c, width, height, nfigs, clear);
  w.rects = rects.data();
  w.nrects = split_rects(shared, cols, rows, rects);
  const std::uint32_t shares = shared ? c.pool->size() : 1;
  run_jobs(c.pool, shares, [&w](std::uint32_t i) { walk_share(w, i); });
  if (clear || lit.on.load(std::memory_order_relaxed)) c.screen.dirty = true;
}

RasterCache::Compiled& compile_into(RasterCache::Compiled& k, std::string_view text, float blur) {
  k.fault = compile_equation(text, blur, k.e);
  return k;
}

// The compiled figure of text and blur, compiled now unless the cache has it.
// The cache does not move its entries, so what it gives stays put while more
// are added.
const RasterCache::Compiled& compiled(std::unordered_map<std::string, RasterCache::Compiled>& cache,
                                      std::string_view text, float blur) {
  std::string key(text);
  const auto bits = std::bit_cast<std::uint32_t>(blur);
  for (int i = 0; i < 4; ++i) key.push_back(static_cast<char>(bits >> (8 * i)));
  const auto [at, fresh] = cache.try_emplace(std::move(key));
  if (fresh) compile_into(at->second, text, blur);
  return at->second;
}

// What main1 finds wrong with a window before it draws anything.
enum class Unfit { none, distorted, inverted };

// The window's sizes and ratios, unless it cannot be drawn.
struct Sized {
  std::uint32_t width, height;
  float ratiox, ratioy;
};
Unfit size_window(Ctx& c, std::int32_t startx, std::int32_t starty, std::int32_t endx,
                  std::int32_t endy, Sized& out) {
  const float scrptsx = static_cast<float>(getmaxx(c) + 1);
  const float scrptsy = static_cast<float>(getmaxy(c) + 1);
  const std::int32_t width = wrap_width(startx, endx);
  const std::int32_t height = wrap_width(endy, starty);
  const float spaceptsx = static_cast<float>(width);
  const float spaceptsy = static_cast<float>(height);
  if (spaceptsx == 0 || spaceptsy == 0) return Unfit::distorted;
  const float ratiox = scrptsx / spaceptsx;
  const float ratioy = scrptsy / spaceptsy;
  if (ratiox < 0 || ratioy < 0) return Unfit::inverted;
  out = {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), ratiox, ratioy};
  return Unfit::none;
}

void report_unfit(Ctx& c, Unfit u) {
  if (u == Unfit::distorted)
    print(c, "\tIMAGE Distorted ==> Reset Top Camera's initial position from main MENU");
  else
    print(c, "\nIncorrect Screen TOP LEFT & BOTTOM RIGHT Coordinate's Data...");
  beeper(c);
}

}  // namespace

std::int32_t map_offset(std::uint32_t offset, float ratio) {
  // ratio = m x 2^e exactly; offset x m needs at most 31 + 24 bits.
  const auto bits = std::bit_cast<std::uint32_t>(ratio);
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  std::uint64_t m = bits & 0x7FFFFF;
  int e = -149;  // subnormal
  if (biased != 0) {
    m |= 0x800000;
    e = biased - 150;
  }
  const std::uint64_t p = std::uint64_t{offset} * m;
  std::uint64_t v;
  if (e >= 0) {
    v = e >= 32 || p > (std::uint64_t{INT32_MAX} >> e) ? std::uint64_t{INT32_MAX} : p << e;
  } else {
    v = -e >= 64 ? 0 : p >> -e;  // the shift truncates toward zero
  }
  return static_cast<std::int32_t>(std::min<std::uint64_t>(v, INT32_MAX));
}

void beeper(Ctx& c) {
  delay(c, 500);
  sound(c, 2000);
  delay(c, 500);
  nosound(c);
}

void main1(Ctx& c, std::int32_t startx, std::int32_t starty, std::int32_t endx, std::int32_t endy,
           const char* eqn, float blurerror, std::int16_t color) {
  Sized s;
  if (const Unfit u = size_window(c, startx, starty, endx, endy, s); u != Unfit::none) {
    report_unfit(c, u);
    return;
  }
  Equation e;
  const Fault f = compile_equation(std::string_view(eqn, field_len(eqn, 201)), blurerror, e);
  if (f != Fault::none) report_fault(c, f);
  const Fig fig{&e, static_cast<std::uint8_t>(color & 15)};
  walk_window(c, &fig, 1, false, startx, starty, s.width, s.height, s.ratiox, s.ratioy);
}

void draw_figures(Ctx& c, std::int32_t startx, std::int32_t starty, std::int32_t endx,
                  std::int32_t endy, std::span<const Figure> figs, bool clear) {
  const auto one_by_one = [&](std::span<const Figure> rest) {
    for (const Figure& f : rest) main1(c, startx, starty, endx, endy, f.eqn, f.blur, f.color);
  };
  Sized s;
  if (size_window(c, startx, starty, endx, endy, s) != Unfit::none) {
    if (clear) cleardevice(c);
    one_by_one(figs);  // each says what is wrong and beeps
    return;
  }
  // Sleeping workers wake while the figures compile.
  if (on_pool(c, s.width, s.height, figs.size(), clear)) c.pool->wake();
  // Compiled up to the first figure that does not compile: the ones before it
  // are drawn together, then main1 reports it as it would on its own.
  std::vector<RasterCache::Compiled> local(c.raster ? 0 : figs.size());
  if (c.raster && c.raster->figs.size() > max_compiled) c.raster->figs.clear();
  std::vector<Fig> ready;
  ready.reserve(figs.size());
  for (std::size_t i = 0; i < figs.size(); ++i) {
    const Figure& f = figs[i];
    const std::string_view text(f.eqn, field_len(f.eqn, 201));
    const RasterCache::Compiled& k =
        c.raster ? compiled(c.raster->figs, text, f.blur) : compile_into(local[i], text, f.blur);
    if (k.fault != Fault::none) break;
    ready.push_back({&k.e, static_cast<std::uint8_t>(f.color & 15)});
  }
  if (clear) clear_text(c.screen);
  if (!ready.empty() || clear)
    walk_window(c, ready.data(), ready.size(), clear, startx, starty, s.width, s.height, s.ratiox,
                s.ratioy);
  one_by_one(figs.subspan(ready.size()));
}

}  // namespace eq
