// A pool of worker threads made once at start-up and reused by every redraw:
// run() hands out the numbers 0 to n - 1 to the workers and the calling thread
// and returns when every job is done. Between runs the workers spin for a
// moment, then sleep; wake() brings them out ahead of a run.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace eq {

// Tells the core that the thread is spinning on a value another one writes.
inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

class Pool {
 public:
  // threads: how many threads run jobs, the caller included; 0 means one per
  // hardware thread.
  explicit Pool(unsigned threads = 0);
  ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // The number of threads that run jobs, the caller included.
  unsigned size() const { return static_cast<unsigned>(workers_.size()) + 1; }

  // Calls job(ctx, i) once for every i in [0, n), spread over the threads; the
  // job must not throw.
  using Job = void (*)(void* ctx, std::uint32_t i);
  void run(std::uint32_t n, Job job, void* ctx);

  // Wakes sleeping workers ahead of a run the caller is about to start, so
  // that their wake-up overlaps the caller's preparations; they spin for a
  // while, then sleep again if no run comes.
  void wake();

  // Tells the workers to end now, for a caller that has no more runs to give:
  // they leave while it goes on with other work, where the end of the pool
  // (or of the process) would wait for each to wake and leave. No run may
  // follow.
  void finish();

 private:
  // One run as a worker sees it.
  struct Task {
    std::uint32_t gen;
    Job job;
    void* ctx;
    std::uint32_t n;
  };
  bool read_task(Task& t) const;
  void worker_loop();
  void work(Task t);

  std::vector<std::thread> workers_;
  std::mutex m_;  // only for sleeping and waking
  std::condition_variable start_cv_;
  std::condition_variable done_cv_;
  std::atomic<bool> stop_{false};
  // The run being done, published like a sequence lock: gen_ is odd while the
  // caller writes the three fields and even once they are complete.
  std::atomic<Job> job_{nullptr};
  std::atomic<void*> ctx_{nullptr};
  std::atomic<std::uint32_t> n_{0};
  // Each on a cache line of its own: idle workers keep reading gen_ while
  // busy ones update the other two.
  alignas(64) std::atomic<std::uint32_t> gen_{0};
  std::atomic<std::uint32_t> wakes_{0};  // moved on by wake()
  // The next job number, tagged with its run's generation in the top half so
  // that a worker that wakes late knows which run the number it took is of.
  alignas(64) std::atomic<std::uint64_t> ticket_{0};
  alignas(64) std::atomic<std::uint32_t> done_{0};
};

// run() over any callable taking the job number.
template <typename F>
void run_jobs(Pool* p, std::uint32_t n, F&& f) {
  if (p == nullptr || p->size() == 1 || n <= 1) {
    for (std::uint32_t i = 0; i < n; ++i) f(i);
    return;
  }
  using Call = std::remove_reference_t<F>;
  p->run(
      n, [](void* ctx, std::uint32_t i) { (*static_cast<Call*>(ctx))(i); },
      const_cast<void*>(static_cast<const void*>(&f)));
}

}  // namespace eq
