// The shared walk of a window; see stripes.h. Stripes are one cache line of
// pixels across and the screen high, so that no two owners write the same
// line and every column is tested whole; the runs that threads without a
// stripe of their own take from the busy ones even out the end of the walk.
// (More, smaller pieces measured slower: each sets up the column test again
// for every column and figure.)
#include "graphics/stripes.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cstring>
#include <limits>
#include <thread>

#include "graphics/pool.h"
#include "graphics/walk_rows.h"

namespace eq {

namespace {

constexpr std::uint64_t inline_points = 1 << 15;  // smaller windows stay on the caller
constexpr std::int32_t stripe_px = 64;            // a stripe's width, one line of pixels
constexpr std::size_t max_stripes = Screen::width / stripe_px;  // a tile's at most
static_assert(Screen::width % stripe_px == 0);
static_assert(Screen::height <= max_row_groups, "a bit for every row group of a whole screen");

// A flag that the threads set, on a cache line of its own so that setting it
// does not take the walk's other data away from the threads still reading it.
struct alignas(64) Flag {
  std::atomic<bool> on{false};
};

// One stripe: its pixel columns, the column and row groups that reach into
// them, and its progress, on cache lines of its own. Its owner clears it
// (when the walk clears) and then it and any thread that has run out of
// stripes of its own claim runs of its column groups.
struct alignas(64) Stripe {
  std::int32_t x0, x1;  // the full height of the tile
  std::uint32_t g0, g1, j0, j1;
  std::atomic<std::uint32_t> next{0};  // the first column group not claimed yet
  std::atomic<bool> ready{false};      // cleared, or nothing to clear
};

// The walk of a list of figures over one window. Every pixel is painted by
// the one thread that claimed its column groups' run, figure after figure, so
// its final colour is the one the figures drawn one by one leave.
struct WindowWalk {
  Grid grid;
  std::int32_t y0, y1;  // the tile's rows
  const Drawable* figs;
  std::size_t nfigs;
  bool clear;
  Flag* lit;  // set once any run has painted
  Stripe* stripes;
  std::uint32_t nstripes;
  const Progress* progress;  // told between runs on the caller's thread
  std::thread::id caller;
  std::uint32_t run;   // the most column groups claimed at a time
  std::uint32_t rows;  // the most row groups of a run walked between tellings
  alignas(64) std::atomic<std::uint32_t> taken{0};  // stripes that have an owner
};

// Whether done holds every cell of the column groups [g, g1) and the row
// groups [j0, j1).
bool all_done(const RunLit& done, std::size_t g, std::size_t g1, std::size_t j0, std::size_t j1) {
  for (std::size_t i = 0; i < g1 - g; ++i)
    if (done[i].next(0, j1 - j0, false) < j1 - j0) return false;
  return true;
}

// Tells the walk's progress, when someone listens and this is the thread that
// started the walk: the column groups claimed so far, of all.
void tell_progress(const WindowWalk& walk) {
  if (walk.progress == nullptr || std::this_thread::get_id() != walk.caller) return;
  std::uint64_t done = 0, total = 0;
  for (std::uint32_t i = 0; i < walk.nstripes; ++i) {
    const Stripe& s = walk.stripes[i];
    total += s.g1 - s.g0;
    done += std::min(s.next.load(std::memory_order_relaxed), s.g1 - s.g0);
  }
  walk.progress->tell(walk.progress->ctx, done, total);
}

// Walks every figure over the column groups [g, g1) of stripe s: one run,
// walk.rows row groups at a time. The last figure goes first and each
// earlier one only where no later one has lit, which leaves every pixel the
// colour of the last figure that lights it, as drawing them in order does;
// a pixel's colour depends on its own cell alone, so the rows may be taken
// in pieces.
bool walk_run(const WindowWalk& walk, const Stripe& s, std::size_t g, std::size_t g1,
              Scratch& scratch) {
  bool any = false;
  for (std::size_t j0 = s.j0; j0 < s.j1;) {
    const std::size_t j1 = s.j1 - j0 > walk.rows ? j0 + walk.rows : s.j1;
    bool painted = false;
    RunLit done{};
    for (std::size_t f = walk.nfigs; f-- > 0;) {
      painted |= walk_figure(walk.grid, walk.figs[f], s.x0, s.x1, g, g1, j0, j1, done, scratch);
      if (painted && f > 0 && all_done(done, g, g1, j0, j1)) break;
    }
    any |= painted;
    j0 = j1;
    if (j0 < s.j1) tell_progress(walk);
  }
  return any;
}

// Claims runs of s's column groups and walks them until none is left.
// A run is walk.run column groups while many are left, and fewer towards
// the stripe's end, so that the last runs, which other threads wait on, are
// short ones.
bool drain(const WindowWalk& walk, Stripe& s, Scratch& scratch) {
  bool painted = false;
  const std::uint32_t total = s.g1 - s.g0;
  std::uint32_t at = s.next.load(std::memory_order_relaxed);
  for (;;) {
    if (at >= total) return painted;
    const std::uint32_t size = std::clamp((total - at) / 4, 1u, walk.run);
    if (!s.next.compare_exchange_weak(at, at + size, std::memory_order_relaxed)) continue;
    painted |= walk_run(walk, s, s.g0 + at, s.g0 + at + size, scratch);
    tell_progress(walk);
    at = s.next.load(std::memory_order_relaxed);
  }
}

// Sets the stripe's pixels to colour 0.
void clear_stripe(const WindowWalk& walk, const Stripe& s) {
  const Grid& g = walk.grid;
  std::uint8_t* p =
      g.px + static_cast<std::size_t>(walk.y0) * g.stride + static_cast<std::size_t>(s.x0);
  const auto n = static_cast<std::size_t>(s.x1 - s.x0);
  for (int y = walk.y0; y < walk.y1; ++y, p += g.stride) {
    if (n == stripe_px)
      std::memset(p, 0, stripe_px);  // a constant size: two vector stores, no call
    else
      std::memset(p, 0, n);
  }
}

// One thread's share of the walk: stripes of its own while there are any
// without an owner, then the unclaimed runs of the others'.
void walk_share(WindowWalk& shared, std::uint32_t first) {
  const WindowWalk& walk = shared;
  Scratch scratch;
  bool painted = false;
  for (;;) {
    const std::uint32_t k = shared.taken.fetch_add(1, std::memory_order_relaxed);
    if (k >= walk.nstripes) break;
    Stripe& s = walk.stripes[k];
    if (walk.clear) clear_stripe(walk, s);
    s.ready.store(true, std::memory_order_release);
    painted |= drain(walk, s, scratch);
  }
  // Every stripe has an owner by now; help where runs are left, starting at
  // different stripes so that the helpers spread out.
  for (std::uint32_t i = 0; i < walk.nstripes; ++i) {
    Stripe& s = walk.stripes[(first + i) % walk.nstripes];
    if (s.g0 + s.next.load(std::memory_order_relaxed) >= s.g1) continue;
    while (!s.ready.load(std::memory_order_acquire)) cpu_relax();  // its owner is clearing it
    painted |= drain(walk, s, scratch);
  }
  if (painted && !walk.lit->on.load(std::memory_order_relaxed))
    walk.lit->on.store(true, std::memory_order_relaxed);
}

// Cuts the tile into stripes (one stripe the tile wide when the walk is not
// shared).
std::uint32_t split_stripes(bool shared, const Groups& cols, const Groups& rows, const Tile& t,
                            std::array<Stripe, max_stripes>& out) {
  const std::int32_t wide = shared ? stripe_px : t.x1 - t.x0;
  const auto [j0, j1] = reaching(rows, t.y0, t.y1);
  std::uint32_t n = 0;
  for (std::int32_t x = t.x0; x < t.x1; x += wide) {
    Stripe& s = out[n++];
    s.x0 = x;
    s.x1 = std::min(x + wide, t.x1);
    const auto [g0, g1] = reaching(cols, s.x0, s.x1);
    s.g0 = static_cast<std::uint32_t>(g0);
    s.g1 = j0 < j1 ? static_cast<std::uint32_t>(g1) : s.g0;  // no rows: nothing to walk
    s.j0 = static_cast<std::uint32_t>(j0);
    s.j1 = static_cast<std::uint32_t>(j1);
    s.next.store(0, std::memory_order_relaxed);
    s.ready.store(false, std::memory_order_relaxed);
  }
  return n;
}

}  // namespace

bool on_pool(const Canvas& canvas, std::uint32_t width, std::uint32_t height, std::size_t nfigs,
             bool clear) {
  if (canvas.pool == nullptr || canvas.pool->size() == 1) return false;
  const std::uint64_t points = std::uint64_t{width} * height;
  return clear || points >= inline_points || points * nfigs >= inline_points;
}

namespace {

// Walks figs over the groups cols and rows, painting the tile t.
bool walk_groups(const Canvas* canvas, Pool* pool, bool shared, bool dense, const Drawable* figs,
                 std::size_t nfigs, bool clear, std::int32_t startx, std::int32_t starty,
                 float ratioy, const Groups& cols, const Groups& rows, const Tile& t) {
  assert(t.x1 - t.x0 <= Screen::width && t.y1 - t.y0 <= Screen::height &&
         "a tile holds no more stripes and row groups than a whole screen");
  if (!clear && (cols.n == 0 || rows.n == 0)) return false;
  Flag lit;
  std::array<Stripe, max_stripes> stripes;
  WindowWalk walk{};
  RowSweeps sweeps;
  walk.grid = {startx, starty, ratioy, &cols, &rows, t.px, t.stride, &sweeps};
  walk.y0 = t.y0;
  walk.y1 = t.y1;
  walk.figs = figs;
  walk.nfigs = nfigs;
  walk.clear = clear;
  walk.lit = &lit;
  walk.progress = canvas ? canvas->progress : nullptr;
  walk.caller = std::this_thread::get_id();
  // Alone over a dense window, the walk tells its listener after every piece
  // of listen_rows row groups of one column group: on a huge window one run
  // of run_groups can take a third of a second and one column group a fifth,
  // too long for a listener that must keep a page answering. A shared walk
  // keeps its whole runs, whose size the threads' sharing was tuned with,
  // and so does a lone walk of a window of few points a pixel, whose runs
  // are short.
  const bool listened = !shared && dense && walk.progress != nullptr;
  walk.run = listened ? 1 : run_groups;
  walk.rows = listened ? listen_rows : std::numeric_limits<std::uint32_t>::max();
  walk.stripes = stripes.data();
  walk.nstripes = split_stripes(shared, cols, rows, t, stripes);
  const std::uint32_t shares = shared ? pool->size() : 1;
  run_jobs(pool, shares, [&walk](std::uint32_t i) { walk_share(walk, i); });
  return lit.on.load(std::memory_order_relaxed);
}

}  // namespace

void walk_window(const Canvas& canvas, const Drawable* figs, std::size_t nfigs, bool clear,
                 std::int32_t startx, std::int32_t starty, std::uint32_t width,
                 std::uint32_t height, float ratiox, float ratioy) {
  Groups local_cols, local_rows;
  const Groups& cols = map_axis(canvas.cache ? &canvas.cache->cols : nullptr, width, ratiox,
                                Screen::width, local_cols);
  const Groups& rows = map_axis(canvas.cache ? &canvas.cache->rows : nullptr, height, ratioy,
                                Screen::height, local_rows);
  const Tile whole{canvas.screen.px.data(), Screen::width, 0, Screen::width, 0, Screen::height};
  const bool shared = on_pool(canvas, width, height, nfigs, clear);
  const bool dense = std::uint64_t{width} * height >=
                     listen_points * std::uint64_t{Screen::width} * Screen::height;
  if (walk_groups(&canvas, canvas.pool, shared, dense, figs, nfigs, clear, startx, starty, ratioy,
                  cols, rows, whole) ||
      clear)
    canvas.screen.dirty = true;
}

void walk_tile(Pool* pool, const Drawable* figs, std::size_t nfigs, std::int32_t startx,
               std::int32_t starty, float ratioy, const Groups& cols, const Groups& rows,
               const Tile& t) {
  const bool shared = pool != nullptr && pool->size() > 1;
  walk_groups(nullptr, pool, shared, false, figs, nfigs, false, startx, starty, ratioy, cols, rows,
              t);
}

}  // namespace eq
