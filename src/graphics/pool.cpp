// The worker pool; see pool.h. A run publishes its job under the mutex and
// moves the generation on; workers claim numbers from the tagged ticket until
// the run is used up, and the last job done wakes the caller.
#include "graphics/pool.h"

#include <chrono>

namespace eq {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto spin_time = std::chrono::microseconds(50);  // longer than one figure's gap

void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Spins until pred() holds or the spin time is up; true if it holds.
template <typename P>
bool spin_until(P pred) {
  auto end = Clock::now() + spin_time;
  for (;;) {
    for (int i = 0; i < 64; ++i) {
      if (pred()) return true;
      cpu_relax();
    }
    if (Clock::now() > end) return pred();
    std::this_thread::yield();  // let a thread with work in, such as the caller, have the core
  }
}

}  // namespace

Pool::Pool(unsigned threads) {
  if (threads == 0) threads = std::thread::hardware_concurrency();
  if (threads == 0) threads = 1;
  workers_.reserve(threads - 1);
  for (unsigned i = 1; i < threads; ++i) workers_.emplace_back([this] { worker_loop(); });
}

Pool::~Pool() {
  {
    std::lock_guard<std::mutex> l(m_);
    stop_ = true;
  }
  start_cv_.notify_all();
  for (auto& t : workers_) t.join();
}

void Pool::run(std::uint32_t n, Job job, void* ctx) {
  if (n == 0) return;
  std::uint32_t gen;
  {
    std::lock_guard<std::mutex> l(m_);
    job_ = job;
    ctx_ = ctx;
    n_ = n;
    done_.store(0, std::memory_order_relaxed);
    gen = gen_.load(std::memory_order_relaxed) + 1;
    ticket_.store(std::uint64_t{gen} << 32, std::memory_order_relaxed);
    gen_.store(gen, std::memory_order_release);
  }
  start_cv_.notify_all();
  work(gen, job, ctx, n);
  auto all_done = [&] { return done_.load(std::memory_order_acquire) == n; };
  if (spin_until(all_done)) return;
  std::unique_lock<std::mutex> l(m_);
  done_cv_.wait(l, all_done);
}

// Claims and runs job numbers of run `gen` until none is left.
void Pool::work(std::uint32_t gen, Job job, void* ctx, std::uint32_t n) {
  std::uint64_t t = ticket_.load(std::memory_order_acquire);
  for (;;) {
    if (static_cast<std::uint32_t>(t >> 32) != gen) return;  // a later run has begun
    auto i = static_cast<std::uint32_t>(t);
    if (i >= n) return;
    if (!ticket_.compare_exchange_weak(t, t + 1, std::memory_order_acq_rel)) continue;
    job(ctx, i);
    if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == n) {
      std::lock_guard<std::mutex> l(m_);  // the caller may be between its test and its wait
      done_cv_.notify_all();
    }
    t = ticket_.load(std::memory_order_acquire);
  }
}

void Pool::worker_loop() {
  std::uint32_t seen = 0;
  for (;;) {
    auto fresh = [&] { return gen_.load(std::memory_order_acquire) != seen; };
    if (!spin_until(fresh)) {
      std::unique_lock<std::mutex> l(m_);
      start_cv_.wait(l, [&] { return stop_ || gen_.load(std::memory_order_relaxed) != seen; });
      if (stop_) return;
    }
    Job job;
    void* ctx;
    std::uint32_t n;
    {
      std::lock_guard<std::mutex> l(m_);
      if (stop_) return;
      seen = gen_.load(std::memory_order_relaxed);
      job = job_;
      ctx = ctx_;
      n = n_;
    }
    work(seen, job, ctx, n);
  }
}

}  // namespace eq
