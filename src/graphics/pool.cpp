// The worker pool; see pool.h. A run publishes its job like a sequence lock
// and moves the generation on; workers claim numbers from the tagged ticket
// with one atomic add each until the run is used up, count what they ran in
// one step, and the count that completes the run wakes the caller. No lock is
// taken on the way unless a thread sleeps.
#include "graphics/pool.h"

#include <cassert>
#include <chrono>

namespace eq {

namespace {

using Clock = std::chrono::steady_clock;
// Long enough for a thread that ran out of work to see the next run of a quick
// succession of redraws; shorter spins measured slower, the wake-up costing
// more than the spin.
constexpr auto spin_time = std::chrono::microseconds(50);
// Longer waits where a sleeper's wake-up would hold the work up: a new
// worker's first wait, since the first run comes once the caller has made
// what it needs (eqtool render: its screen, the store read and the figures
// compiled, about half a millisecond after the pool), and the caller's wait
// for the last jobs of a run it has done its part of. Asleep, either woke up
// 0.2 ms to over a millisecond late on a busy machine (measured on eqtool
// render at ten times the default window on four cores): the workers joined
// a walk the caller had mostly done alone, or the walk's end waited.
constexpr auto first_spin_time = std::chrono::milliseconds(2);
constexpr auto end_spin_time = std::chrono::milliseconds(2);

// Spins until pred() holds or the spin time is up; true if it holds. An idle
// worker also yields now and then, so that a thread with work, such as the
// caller, gets its core when there are more threads than cores.
template <typename P>
bool spin_until(P pred, bool yield, Clock::duration time = spin_time) {
  auto end = Clock::now() + time;
  for (;;) {
    for (int i = 0; i < 64; ++i) {
      if (pred()) return true;
      cpu_relax();
    }
    if (Clock::now() > end) return pred();
    if (yield) std::this_thread::yield();
  }
}

// Whether generation a comes after b (generations wrap around).
bool after(std::uint32_t a, std::uint32_t b) {
  return static_cast<std::int32_t>(a - b) > 0;
}

}  // namespace

Pool::Pool(unsigned threads) {
  if (threads == 0) threads = std::thread::hardware_concurrency();
  if (threads == 0) threads = 1;
  workers_.reserve(threads - 1);
  for (unsigned i = 1; i < threads; ++i) workers_.emplace_back([this] { worker_loop(); });
}

Pool::~Pool() {
  finish();
  for (auto& t : workers_) t.join();
}

void Pool::finish() {
  stop_.store(true);
  {
    std::lock_guard<std::mutex> l(m_);  // no worker is between its test and its wait
  }
  start_cv_.notify_all();
}

void Pool::run(std::uint32_t n, Job job, void* ctx) {
  assert(!stop_.load(std::memory_order_relaxed) && "no run after finish");
  if (n == 0) return;
  // Only the caller writes these, and only between runs.
  const std::uint32_t gen = gen_.load(std::memory_order_relaxed) + 2;
  gen_.store(gen - 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  job_.store(job, std::memory_order_relaxed);
  ctx_.store(ctx, std::memory_order_relaxed);
  n_.store(n, std::memory_order_relaxed);
  done_.store(0, std::memory_order_relaxed);
  ticket_.store(std::uint64_t{gen} << 32, std::memory_order_relaxed);
  gen_.store(gen, std::memory_order_release);
  {
    std::lock_guard<std::mutex> l(m_);  // no worker is between its test and its wait
  }
  start_cv_.notify_all();

  work({gen, job, ctx, n});
  auto all_done = [&] { return done_.load(std::memory_order_acquire) == n; };
  if (spin_until(all_done, true, end_spin_time)) return;
  std::unique_lock<std::mutex> l(m_);
  done_cv_.wait(l, all_done);
}

void Pool::wake() {
  wakes_.fetch_add(1, std::memory_order_relaxed);
  {
    std::lock_guard<std::mutex> l(m_);  // no worker is between its test and its wait
  }
  start_cv_.notify_all();
}

// Reads the run being published, or returns false while it is being written.
bool Pool::read_task(Task& t) const {
  t.gen = gen_.load(std::memory_order_acquire);
  if (t.gen & 1) return false;
  t.job = job_.load(std::memory_order_relaxed);
  t.ctx = ctx_.load(std::memory_order_relaxed);
  t.n = n_.load(std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_acquire);
  return gen_.load(std::memory_order_relaxed) == t.gen;
}

// Claims and runs job numbers of run t until none is left, then counts them
// done in one step.
void Pool::work(Task t) {
  std::uint32_t mine = 0;
  for (;;) {
    const std::uint64_t ticket = ticket_.fetch_add(1, std::memory_order_acq_rel);
    const auto i = static_cast<std::uint32_t>(ticket);
    const auto tag = static_cast<std::uint32_t>(ticket >> 32);
    if (tag != t.gen) {
      // Only a worker that ran nothing can get here: it came so late that a
      // later run had begun, and it took one of that run's numbers. If the
      // number is a real job, that run cannot end without it, so the worker
      // joins that run.
      Task later{};
      while (!read_task(later) || after(tag, later.gen)) cpu_relax();
      if (later.gen != tag) return;  // it was a number past the end, and the run is over
      t = later;
    }
    if (i >= t.n) break;
    t.job(t.ctx, i);
    ++mine;
  }
  if (mine > 0 && done_.fetch_add(mine, std::memory_order_acq_rel) + mine == t.n) {
    std::lock_guard<std::mutex> l(m_);  // the caller may be between its test and its wait
    done_cv_.notify_all();
  }
}

void Pool::worker_loop() {
  std::uint32_t seen = 0;
  std::uint32_t woken = wakes_.load(std::memory_order_relaxed);
  for (;;) {
    auto fresh = [&] {
      return stop_.load(std::memory_order_relaxed) || gen_.load(std::memory_order_acquire) != seen;
    };
    if (!spin_until(fresh, true, seen == 0 ? first_spin_time : spin_time)) {
      std::unique_lock<std::mutex> l(m_);
      start_cv_.wait(l, [&] { return fresh() || wakes_.load(std::memory_order_relaxed) != woken; });
      woken = wakes_.load(std::memory_order_relaxed);
      if (!fresh()) continue;  // woken ahead of a run: spin for it
    }
    if (stop_.load()) return;
    Task t{};
    if (!read_task(t)) continue;  // still being written: look again
    seen = t.gen;
    work(t);
  }
}

}  // namespace eq
