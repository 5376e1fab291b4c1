// The figure rasteriser; see raster.h. One figure paints every pixel it lights
// in the same colour, so only which pixels some passing world point reaches
// matters. The window is cut into groups of world columns and rows that reach
// the same screen columns and rows; pool jobs test whole world columns with
// the compiled equation, skip rows whose pixels are lit already, and record
// runs of lit pixels, which the calling thread then paints.
#include "graphics/raster.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "eqn/equation.h"
#include "eqn/eval.h"
#include "graphics/graphics.h"
#include "graphics/pool.h"

namespace eq {

namespace {

// World offsets [w0, w1) of one direction reach screen positions [p0, p1).
struct Span {
  std::uint32_t w0, w1;
  std::int32_t p0, p1;
};

// Pixels [c0, c1) x [r0, r1) to light.
struct Run {
  std::int32_t c0, c1, r0, r1;
};

constexpr std::uint32_t chunk = 2048;             // rows tested per test_column call
constexpr std::uint32_t probe = 32;               // the first rows tested of a tall group
constexpr std::uint32_t skip_len = 64;            // shorter lit stretches are tested through
constexpr std::uint64_t inline_points = 1 << 15;  // smaller windows stay on the caller
constexpr unsigned jobs_per_thread = 6;           // spare jobs even out uneven columns

// endx - startx + 1 (or starty - endy + 1), wrapping modulo 2^32.
std::int32_t wrap_width(std::int32_t lo, std::int32_t hi) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(hi) - static_cast<std::uint32_t>(lo) +
                                   1u);
}

// The length of the text in a field of `cap` bytes that need not hold a NUL.
std::size_t field_len(const char* s, std::size_t cap) {
  std::size_t n = 0;
  while (n < cap && s[n] != '\0') ++n;
  return n;
}

std::int32_t wrap_add(std::int32_t a, std::uint32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + b);
}

std::int32_t wrap_sub(std::int32_t a, std::uint32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - b);
}

// The first offset in [0, n] whose position is at least p (n when none is).
std::uint32_t first_at(std::uint32_t n, float ratio, std::int32_t p) {
  double guess = std::ceil(static_cast<double>(p) / static_cast<double>(ratio));
  std::uint32_t g = guess >= static_cast<double>(n) ? n : static_cast<std::uint32_t>(guess);
  while (g > 0 && map_offset(g - 1, ratio) >= p) --g;  // the guess is off by one at most
  while (g < n && map_offset(g, ratio) < p) ++g;
  return g;
}

// The groups of one direction: n world points mapped by ratio onto positions
// 1 to limit - 1 (position 0 is never plotted). With a ratio above 1 each
// world point fills a block up to where the next one begins; otherwise it
// lights the one position it maps to, which it may share with its neighbours.
std::vector<Span> axis_spans(std::uint32_t n, float ratio, std::int32_t limit) {
  std::vector<Span> v;
  if (ratio > 1) {
    for (std::uint32_t w = 0; w < n; ++w) {
      std::int32_t p0 = map_offset(w, ratio);
      if (p0 >= limit) break;
      std::int32_t p1 = std::min(map_offset(w + 1, ratio), limit);
      p0 = std::max(p0, 1);
      if (p0 < p1) v.push_back({w, w + 1, p0, p1});
    }
    return v;
  }
  std::uint32_t w0 = first_at(n, ratio, 1);
  for (std::int32_t p = 1; p < limit && w0 < n; ++p) {
    std::uint32_t w1 = first_at(n, ratio, p + 1);
    if (w0 < w1) v.push_back({w0, w1, p, p + 1});
    w0 = w1;
  }
  return v;
}

bool any_set(const std::uint8_t* b, std::uint32_t n) {
  std::uint8_t acc = 0;
  for (std::uint32_t i = 0; i < n; ++i) acc |= b[i];  // no early exit, so it vectorises
  return acc != 0;
}

// One job's share of the window: column groups [g0, g1) and row groups [j0, j1).
struct Walk {
  const Equation* e;
  std::int32_t startx, starty;
  const std::vector<Span>* cols;
  const std::vector<Span>* rows;
  std::uint32_t cols_per_job, rows_per_job, bands;
  std::vector<std::vector<Run>>* out;
};

// Tests world column x over the row groups [j0, j1) not lit yet and lights
// those with a passing point; returns how many it lit.
std::uint32_t walk_column(const Walk& w, std::int32_t x, std::size_t j0, std::size_t j1,
                          std::uint8_t* lit, std::uint8_t* buf) {
  const std::vector<Span>& rows = *w.rows;
  std::uint32_t newly = 0;
  std::size_t j = j0;
  while (j < j1) {
    if (lit[j - j0]) {
      ++j;
      continue;
    }
    // One test range: from this unlit group on, through unlit groups and short
    // lit ones, as long as the world rows run on without a gap.
    std::size_t k = j + 1;
    while (k < j1 && rows[k].w0 == rows[k - 1].w1 &&
           (!lit[k - j0] || rows[k].w1 - rows[k].w0 < skip_len))
      ++k;
    while (lit[k - 1 - j0]) --k;  // never end on a lit group
    std::size_t g = j;
    std::uint32_t cs = rows[j].w0;
    const std::uint32_t end = rows[k - 1].w1;
    while (cs < end) {
      std::uint32_t n = std::min(chunk, end - cs);
      // In a tall group, test a little first and more while nothing passes:
      // one passing row is all the group needs.
      if (rows[g].w1 - rows[g].w0 > chunk) n = std::min(n, std::max(probe, cs - rows[g].w0));
      test_column(*w.e, x, wrap_sub(w.starty, cs), n, buf);
      const std::uint32_t ce = cs + n;
      while (g < k && rows[g].w0 < ce) {
        const Span& r = rows[g];
        if (!lit[g - j0]) {
          std::uint32_t a = std::max(r.w0, cs), b = std::min(r.w1, ce);
          if (any_set(buf + (a - cs), b - a)) {
            lit[g - j0] = 1;
            ++newly;
          }
        }
        if (r.w1 > ce) break;  // the group goes on in the next chunk
        ++g;
      }
      cs = ce;
      // A group lit part-way needs none of its remaining rows.
      if (g < k && lit[g - j0] && rows[g].w1 > cs) {
        cs = rows[g].w1;
        ++g;
        while (g < k && lit[g - j0] && rows[g].w0 == cs) cs = rows[g++].w1;
        if (g < k) cs = std::max(cs, rows[g].w0);
      }
    }
    j = k;
  }
  return newly;
}

void walk_job(const Walk& w, std::uint32_t job) {
  const std::vector<Span>& cols = *w.cols;
  const std::vector<Span>& rows = *w.rows;
  std::vector<Run>& runs = (*w.out)[job];
  runs.clear();
  const std::size_t band = job % w.bands;
  const std::size_t g0 = std::size_t{job / w.bands} * w.cols_per_job;
  const std::size_t g1 = std::min(cols.size(), g0 + w.cols_per_job);
  const std::size_t j0 = band * w.rows_per_job;
  const std::size_t j1 = std::min(rows.size(), j0 + w.rows_per_job);
  if (j0 >= j1) return;
  std::uint8_t lit[Screen::height];
  std::uint8_t buf[chunk];
  const std::uint32_t all = static_cast<std::uint32_t>(j1 - j0);
  for (std::size_t g = g0; g < g1; ++g) {
    const Span& c = cols[g];
    std::memset(lit, 0, all);
    std::uint32_t nlit = 0;
    for (std::uint32_t dx = c.w0; dx < c.w1 && nlit < all; ++dx)
      nlit += walk_column(w, wrap_add(w.startx, dx), j0, j1, lit, buf);
    for (std::size_t j = j0; j < j1; ++j) {
      if (!lit[j - j0]) continue;
      std::size_t k = j + 1;
      while (k < j1 && lit[k - j0] && rows[k].p0 == rows[k - 1].p1) ++k;
      runs.push_back({c.p0, c.p1, rows[j].p0, rows[k - 1].p1});
      j = k - 1;
    }
  }
}

void paint(Screen& s, const std::vector<std::vector<Run>>& out, std::int16_t color) {
  const auto code = static_cast<std::uint8_t>(color & 15);
  for (const auto& runs : out) {
    for (const Run& r : runs) {
      for (std::int32_t y = r.r0; y < r.r1; ++y)
        std::memset(&s.px[static_cast<std::size_t>(y) * Screen::width + r.c0], code,
                    static_cast<std::size_t>(r.c1 - r.c0));
      s.dirty = true;
    }
  }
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
  const float scrptsx = static_cast<float>(getmaxx(c) + 1);
  const float scrptsy = static_cast<float>(getmaxy(c) + 1);
  const std::int32_t width = wrap_width(startx, endx);
  const std::int32_t height = wrap_width(endy, starty);
  const float spaceptsx = static_cast<float>(width);
  const float spaceptsy = static_cast<float>(height);
  if (spaceptsx == 0 || spaceptsy == 0) {
    print(c, "\tIMAGE Distorted ==> Reset Top Camera's initial position from main MENU");
    beeper(c);
    return;
  }
  const float ratiox = scrptsx / spaceptsx;
  const float ratioy = scrptsy / spaceptsy;
  if (ratiox < 0 || ratioy < 0) {
    print(c, "\nIncorrect Screen TOP LEFT & BOTTOM RIGHT Coordinate's Data...");
    beeper(c);
    return;
  }

  Equation e;
  const Fault f = compile_equation(std::string_view(eqn, field_len(eqn, 201)), blurerror, e);
  if (f != Fault::none) report_fault(c, f);

  // Both widths are positive here, so the window is offsets 0 to width - 1
  // from its left edge and 0 to height - 1 down from its top edge, also when
  // it reaches across the ends of the 32-bit range.
  const auto cols = axis_spans(static_cast<std::uint32_t>(width), ratiox, getmaxx(c) + 1);
  const auto rows = axis_spans(static_cast<std::uint32_t>(height), ratioy, getmaxy(c) + 1);
  if (cols.empty() || rows.empty()) return;

  const unsigned threads = c.pool ? c.pool->size() : 1;
  const std::uint64_t points =
      std::uint64_t{static_cast<std::uint32_t>(width)} * static_cast<std::uint32_t>(height);
  std::uint32_t jobs = 1;
  Walk w{&e,
         startx,
         starty,
         &cols,
         &rows,
         static_cast<std::uint32_t>(cols.size()),
         static_cast<std::uint32_t>(rows.size()),
         1,
         nullptr};
  if (threads > 1 && points >= inline_points) {
    const std::uint32_t want = threads * jobs_per_thread;
    const auto ncols = static_cast<std::uint32_t>(cols.size());
    const auto nrows = static_cast<std::uint32_t>(rows.size());
    if (ncols < want) w.bands = std::min(nrows, (want + ncols - 1) / ncols);  // few, tall columns
    const std::uint32_t col_jobs = std::min(ncols, (want + w.bands - 1) / w.bands);
    w.cols_per_job = (ncols + col_jobs - 1) / col_jobs;
    w.rows_per_job = (nrows + w.bands - 1) / w.bands;
    jobs = ((ncols + w.cols_per_job - 1) / w.cols_per_job) * w.bands;
  }
  std::vector<std::vector<Run>> out(jobs);
  w.out = &out;
  run_jobs(c.pool, jobs, [&w](std::uint32_t job) { walk_job(w, job); });
  paint(c.screen, out, color);
}

}  // namespace eq
