// How many threads eqtool render draws a window with, by the work the window
// needs: a process that draws one picture pays for every thread it starts
// (measured here: about 0.07 ms each to start, and the first walk's shares
// of new threads begin late), so threads are started only for a walk long
// enough to win that back.
#pragma once

#include <algorithm>
#include <cstdint>

namespace eq {

// The work of a window: the tests the literal walk makes, one for each point
// of the window and each figure drawn over it (the stored ones and the two
// axes), or for each pixel when pixels outnumber points. points is the
// window's width times its height as the walk takes them (0 for 2^64).
// Divided, not multiplied: points times figures could wrap.
constexpr bool walk_alone(std::uint64_t points, std::uint64_t pixels, std::uint64_t figures,
                          std::uint64_t most) {
  const std::uint64_t cells = points == 0 ? ~std::uint64_t{0} : std::max(points, pixels);
  return cells <= most / std::max<std::uint64_t>(figures, 1);
}

// Up to this many tests, one thread: the default window with sixteen figures.
// Measured on whole processes: the stock store (ten figures) at the default
// window draws sooner alone (8.6 ms against 9.3 ms on four threads), at
// twice its size about as soon, and at ten times its size sooner on four
// threads (13.0 ms against 14.6 ms).
inline constexpr std::uint64_t one_thread_tests = std::uint64_t{16} * 640 * 480;

// The threads of the walk: 1 when the work is small, else usable (the pool's
// threads: those the process may run on, or EQPLOT_THREADS).
constexpr unsigned render_threads(std::uint64_t points, std::uint64_t pixels, std::uint64_t figures,
                                  unsigned usable) {
  return walk_alone(points, pixels, figures, one_thread_tests) ? 1 : usable;
}

}  // namespace eq
