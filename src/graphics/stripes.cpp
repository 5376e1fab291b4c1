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
#include <cstring>
#include <limits>
#include <thread>

#include "graphics/pool.h"

namespace eq {

namespace {

constexpr std::uint64_t inline_points = 1 << 15;  // smaller windows stay on the caller
constexpr std::int32_t stripe_px = 64;            // a stripe's width, one line of pixels
constexpr std::size_t max_stripes = Screen::width / stripe_px;
static_assert(Screen::width % stripe_px == 0);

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
  std::int32_t x0, x1;  // the full height of the screen
  std::uint32_t g0, g1, j0, j1;
  std::atomic<std::uint32_t> next{0};  // the first column group not claimed yet
  std::atomic<bool> ready{false};      // cleared, or nothing to clear
};

// The walk of a list of figures over one window. Every pixel is painted by
// the one thread that claimed its column groups' run, figure after figure, so
// its final colour is the one the figures drawn one by one leave.
struct WindowWalk {
  Grid grid;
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
void clear_stripe(Screen& screen, const Stripe& s) {
  std::uint8_t* p = &screen.px[static_cast<std::size_t>(s.x0)];
  const auto n = static_cast<std::size_t>(s.x1 - s.x0);
  for (int y = 0; y < Screen::height; ++y, p += Screen::width) {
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
    if (walk.clear) clear_stripe(*walk.grid.screen, s);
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

// Cuts the screen into stripes (one stripe the screen wide when the walk is
// not shared).
std::uint32_t split_stripes(bool shared, const Groups& cols, const Groups& rows,
                            std::array<Stripe, max_stripes>& out) {
  const std::int32_t wide = shared ? stripe_px : Screen::width;
  const auto [j0, j1] = reaching(rows, 0, Screen::height);
  std::uint32_t n = 0;
  for (std::int32_t x = 0; x < Screen::width; x += wide) {
    Stripe& s = out[n++];
    s.x0 = x;
    s.x1 = x + wide;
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

void walk_window(const Canvas& canvas, const Drawable* figs, std::size_t nfigs, bool clear,
                 std::int32_t startx, std::int32_t starty, std::uint32_t width,
                 std::uint32_t height, float ratiox, float ratioy) {
  Groups local_cols, local_rows;
  const Groups& cols = map_axis(canvas.cache ? &canvas.cache->cols : nullptr, width, ratiox,
                                Screen::width, local_cols);
  const Groups& rows = map_axis(canvas.cache ? &canvas.cache->rows : nullptr, height, ratioy,
                                Screen::height, local_rows);
  if (!clear && (cols.n == 0 || rows.n == 0)) return;
  Flag lit;
  std::array<Stripe, max_stripes> stripes;
  WindowWalk walk{};
  walk.grid = {startx, starty, ratioy, &cols, &rows, &canvas.screen};
  walk.figs = figs;
  walk.nfigs = nfigs;
  walk.clear = clear;
  walk.lit = &lit;
  walk.progress = canvas.progress;
  walk.caller = std::this_thread::get_id();
  const bool shared = on_pool(canvas, width, height, nfigs, clear);
  // Alone, the walk tells its listener after every piece of listen_rows row
  // groups of one column group: on a huge window one run of run_groups can
  // take a third of a second and one column group a fifth, too long for a
  // listener that must keep a page answering. A shared walk keeps its whole
  // runs, whose size the threads' sharing was tuned with.
  const bool listened = !shared && canvas.progress != nullptr;
  walk.run = listened ? 1 : run_groups;
  walk.rows = listened ? listen_rows : std::numeric_limits<std::uint32_t>::max();
  walk.stripes = stripes.data();
  walk.nstripes = split_stripes(shared, cols, rows, stripes);
  const std::uint32_t shares = shared ? canvas.pool->size() : 1;
  run_jobs(canvas.pool, shares, [&walk](std::uint32_t i) { walk_share(walk, i); });
  if (clear || lit.on.load(std::memory_order_relaxed)) canvas.screen.dirty = true;
}

}  // namespace eq
