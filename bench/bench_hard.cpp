// Windows and stores that no shortcut for the stock figures reaches: the
// widest windows, strips and rows, figures the bounds lose, mirrored and
// periodic ones, and stores of random equations next to the stock store at
// the same windows. Each case is drawn as the view draws it (cleared, the two
// axes, then its figures) on all the CPUs this process may use and on one
// thread. per_literal is a redraw's time over that of the literal default
// redraw measured in the same run (BM_literal's walk): 1 is as slow as it,
// below 1 faster. A random store also gives per_stock, its time over the
// stock store's at the same window and threads when that ran first.
//
// Some cases take minutes where no shortcut decides them. With
// EQ_BENCH_PROGRESS set, each redraw tells how far it has come on standard
// error once a second, so that scripts/bench-capped can end one at a time
// limit and say how long it would have taken.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "graphics/raster.h"
#include "os/threads.h"
#include "random_stores.h"
#include "stock_figures.h"
#include "walks.h"

namespace eq {
namespace {

using stock::Window;

// Where an axis ends: windows of 2^31 - 1 points across start at -2^30.
constexpr std::int32_t half = 1 << 30;

const Figure circle{"((x*x)+(y*y))=(40000)", 200, 12};
const Figure ellipse{"((x^2)+((y^2)*2))=(20000)", 150, 6};

struct Case {
  const char* name;
  Window w;
  std::vector<Figure> figs;  // after the axes
};

// Every stock figure after the axes.
std::vector<Figure> stock_store() {
  return {std::begin(stock::figures) + 2, std::end(stock::figures)};
}

std::vector<Case> hard_cases() {
  const Window square31{-half, half - 1, half - 2, -half + 1};  // 2^31 - 1 each way
  return {
      {"diagonal_2e9_wide", {-1000000000, 750000000, 999999999, -749999999}, {{"(y)=(x)", 0, 10}}},
      {"square_of_difference_6e5",
       {-300000, 225000, 299999, -224999},
       {{"((y-x)*(y-x))=(0)", 0, 10}}},
      {"square_of_difference_2e6",
       {-1000000, 750000, 999999, -749999},
       {{"((y-x)*(y-x))=(0)", 0, 10}}},
      {"strip_2p31_by_11", {-half, 5, half - 2, -5}, {circle, {"(y%16)=(0)", 0, 14}}},
      {"square_2p31_diagonal", square31, {{"(y)=(x)", 0, 10}}},
      {"square_2p31_hyperbola", square31, {{"((x*x)-(y*y))=(3600)", 80, 13}}},
      {"square_2p31_cancelled_y", square31, {{"(y-(x*0))=((x%3)+y)", 0, 11}}},
      {"row_2p31_stock", {-half, 100, half - 2, 100}, stock_store()},
      {"wrapping_polynomial",
       {-570271, 112288, -66361, -217229},
       {{"((y+917025840)*(3427*x))=((((4002668812*x)-(Y^2))*4058)*3)", 0, 9}}},
      {"long_literal_and_ellipse",
       {267786, 121320, 1455132, -688022},
       {{"(Y+x)=(1234567890123-65537)", 287, 11}, ellipse}},
      {"power_31_of_remainder_x1000",
       stock::scaled_window(1000),
       {{"((x%625)^31)=((x*x)+4)", 0, 12}}},
      {"power_31_of_remainder_x2000",
       stock::scaled_window(2000),
       {{"((x%625)^31)=((x*x)+4)", 0, 12}}},
      {"power_6_of_half_x1000", stock::scaled_window(1000), {{"((y/2)^6)=(y)", 0, 12}}},
      {"power_6_of_half_x2000", stock::scaled_window(2000), {{"((y/2)^6)=(y)", 0, 12}}},
      {"power_33_x1000", stock::scaled_window(1000), {{"((x*x)+8)=(x^33)", 0, 12}}},
      {"power_33_x2000", stock::scaled_window(2000), {{"((x*x)+8)=(x^33)", 0, 12}}},
      {"stock_2e9_wide", {-1070000000, 800000000, 1070000000, -800000000}, stock_store()},
      {"stock_4e7_wide", {-20000000, 15000000, 20000000, -15000000}, stock_store()},
      {"mirrored_cubic_x1000", stock::scaled_window(1000), {{"(x)=(((y*y)*y)/(594))", 3, 9}}},
      {"explicit_cubic_x1000", stock::scaled_window(1000), {{"(y)=(((x*x)*x)/(594))", 3, 9}}},
  };
}

// Tells a redraw's progress on standard error, at most once a second.
struct Teller {
  std::chrono::steady_clock::time_point start, last;
};
void tell(void* ctx, std::uint64_t done, std::uint64_t total) {
  auto& t = *static_cast<Teller*>(ctx);
  const auto now = std::chrono::steady_clock::now();
  if (now - t.last < std::chrono::seconds(1)) return;
  t.last = now;
  std::fprintf(stderr, "progress %llu %llu %.3f\n", static_cast<unsigned long long>(done),
               static_cast<unsigned long long>(total),
               std::chrono::duration<double>(now - t.start).count());
}

// Redraws figs (after the axes) over w and sets per_literal; the seconds of
// one redraw.
double measure(benchmark::State& state, const Window& w, const std::vector<Figure>& figs,
               unsigned threads) {
  std::vector<Figure> all{stock::figures[0], stock::figures[1]};
  all.insert(all.end(), figs.begin(), figs.end());
  Teller teller{};
  const Progress progress{tell, &teller};
  const bool telling = std::getenv("EQ_BENCH_PROGRESS") != nullptr;
  if (telling) std::fprintf(stderr, "literal %.6f\n", stock::literal_seconds());
  teller.start = teller.last = std::chrono::steady_clock::now();
  const double secs = stock::redraw_loop(state, w, all, threads, telling ? &progress : nullptr) /
                      static_cast<double>(state.iterations());
  state.counters["per_literal"] = secs / stock::literal_seconds();
  return secs;
}

unsigned all_threads() {
  return usable_cpus();
}

// The stock store's seconds a redraw at each window growth and thread count
// measured so far in this run.
std::map<std::pair<long, unsigned>, double>& stock_seconds() {
  static std::map<std::pair<long, unsigned>, double> m;
  return m;
}

const int registered = [] {
  for (const Case& c : hard_cases())
    for (unsigned t : {all_threads(), 1u})
      benchmark::RegisterBenchmark(
          (std::string("BM_hard/") + c.name + "/" + std::to_string(t)).c_str(),
          [c, t](benchmark::State& state) { measure(state, c.w, c.figs, t); })
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
  for (long k : {10L, 100L, 1000L})
    for (unsigned t : {all_threads(), 1u}) {
      const std::string tail = "/x" + std::to_string(k) + "/" + std::to_string(t);
      const Window w = stock::scaled_window(static_cast<std::int32_t>(k));
      benchmark::RegisterBenchmark(("BM_store/stock" + tail).c_str(),
                                   [w, k, t](benchmark::State& state) {
                                     stock_seconds()[{k, t}] = measure(state, w, stock_store(), t);
                                   })
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
      for (stock::Kind kind : stock::kinds)
        benchmark::RegisterBenchmark(
            (std::string("BM_store/") + stock::kind_name(kind) + tail).c_str(),
            [w, k, t, kind](benchmark::State& state) {
              const stock::RandomStore& st = stock::random_store(kind);
              const std::vector<Figure> figs(st.figs.begin() + 2, st.figs.end());
              const double secs = measure(state, w, figs, t);
              const auto at = stock_seconds().find({k, t});
              if (at != stock_seconds().end()) state.counters["per_stock"] = secs / at->second;
            })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
  return 0;
}();

}  // namespace
}  // namespace eq
