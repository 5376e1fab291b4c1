// The rasteriser's worker pool: every job number of every run is done exactly
// once and before run() returns, with runs back to back (workers spinning),
// after pauses (workers asleep), after wake-ups ahead of a run or with no run
// after them, and with more jobs or fewer than threads; and workers told to
// finish leave before the pool ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "graphics/pool.h"

namespace eq {
namespace {

void expect_each_job_once(Pool& pool, int runs, std::chrono::microseconds pause) {
  std::vector<std::atomic<int>> hits(257);
  for (int r = 0; r < runs; ++r) {
    const auto n = static_cast<std::uint32_t>(r * 37 % 257);
    for (auto& h : hits) h.store(0, std::memory_order_relaxed);
    if (r % 3 == 1) pool.wake();  // ahead of the run, as a redraw does
    if (r % 6 == 4) pool.wake();  // twice
    run_jobs(&pool, n, [&](std::uint32_t i) {
      if (i % 7 == 0) std::this_thread::yield();  // uneven jobs
      hits[i].fetch_add(1, std::memory_order_relaxed);
    });
    for (std::uint32_t i = 0; i < hits.size(); ++i)
      ASSERT_EQ(hits[i].load(std::memory_order_relaxed), i < n ? 1 : 0)
          << "run " << r << " of " << n << " jobs, job " << i;
    if (pause.count() > 0) std::this_thread::sleep_for(pause);
  }
}

TEST(RasterPool, EveryJobRunsOnceBeforeTheRunReturns) {
  for (unsigned threads : {1u, 2u, 5u, 16u}) {
    Pool pool(threads);
    EXPECT_EQ(pool.size(), threads);
    expect_each_job_once(pool, 2000, std::chrono::microseconds(0));
    expect_each_job_once(pool, 20, std::chrono::microseconds(2000));  // past the spin: asleep
  }
}

TEST(RasterPool, WakingWithoutARunLeavesThePoolUsable) {
  for (int i = 0; i < 50; ++i) {
    Pool pool(4);
    pool.wake();  // no run follows: the pool is destroyed while its workers spin
  }
  Pool pool(4);
  pool.wake();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));  // past a new worker's spin: asleep
  expect_each_job_once(pool, 5, std::chrono::microseconds(0));
}

TEST(RasterPool, JobsRunOnSeveralThreads) {
  Pool pool(4);
  std::atomic<int> inside{0}, most{0};
  run_jobs(&pool, 64, [&](std::uint32_t) {
    int now = inside.fetch_add(1) + 1;
    int m = most.load();
    while (now > m && !most.compare_exchange_weak(m, now)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    inside.fetch_sub(1);
  });
  EXPECT_GT(most.load(), 1);
}

// The threads of this process, as the kernel counts them.
std::size_t threads_now() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// finish() ends the workers without the pool's end: each leaves whether it
// is spinning for its first run, spinning after one, or asleep, and the pool
// is destroyed after them as before.
TEST(RasterPool, FinishedWorkersLeaveBeforeThePoolEnds) {
  struct Case {
    const char* when;
    int runs;
    std::chrono::milliseconds pause;  // between the last run and finish()
  };
  const Case cases[] = {
      {"before any run", 0, std::chrono::milliseconds(0)},
      {"right after a run", 3, std::chrono::milliseconds(0)},
      {"asleep", 3, std::chrono::milliseconds(5)},
  };
  const std::size_t before = threads_now();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    Pool pool(5);
    expect_each_job_once(pool, c.runs, std::chrono::microseconds(0));
    std::this_thread::sleep_for(c.pause);
    pool.finish();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (threads_now() > before && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(threads_now(), before);
  }
}

}  // namespace
}  // namespace eq
