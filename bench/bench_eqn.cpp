// Points per second of the equation test over the default window (640 x 480
// world points), on one core: the literal reference, the compiled scalar
// path and the column test, for eight typical figures, measured in one run
// and printed as a table with ratios to the reference.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "eqn/equation.h"
#include "support/ref_eval.h"

namespace {

struct Figure {
  const char* text;
  float blur;
};
constexpr Figure figures[] = {
    {"((x*x)+(y*y))=(40000)", 200.0f},
    {"(y)=((x*2)+(10))", 0.0f},
    {"(x*y)=(5000)", 60.0f},
    {"(((x*x)+(y*y))%(97))=(0)", 0.0f},
    {"((x*x)-(y*y))=(3600)", 80.0f},
    {"(y)=(((x*x)*x)/(900))", 3.0f},
    {"(((x%(16))^2)+((y%(16))^2))=(0)", 0.0f},
    {"((x^2)+((y^2)*2))=(20000)", 150.0f},
};
constexpr int nfig = sizeof figures / sizeof figures[0];
constexpr std::int32_t startx = -320, starty = 240, cols = 640, rows = 480;
constexpr const char* paths[] = {"reference", "scalar", "vector"};

void bench_reference(benchmark::State& st, int f) {
  long hits = 0;
  for (auto _ : st) {
    for (std::int32_t c = 0; c < cols; ++c)
      for (std::int32_t r = 0; r < rows; ++r) {
        eq::Fault fault;
        hits +=
            eq::ref_evaluateeqn(figures[f].text, startx + c, starty - r, figures[f].blur, &fault);
      }
    benchmark::DoNotOptimize(hits);
  }
  st.SetItemsProcessed(st.iterations() * cols * rows);
}

void bench_scalar(benchmark::State& st, int f) {
  eq::Equation e;
  eq::compile_equation(figures[f].text, figures[f].blur, e);
  long hits = 0;
  for (auto _ : st) {
    for (std::int32_t c = 0; c < cols; ++c)
      for (std::int32_t r = 0; r < rows; ++r) hits += eq::test_point(e, startx + c, starty - r);
    benchmark::DoNotOptimize(hits);
  }
  st.SetItemsProcessed(st.iterations() * cols * rows);
}

void bench_vector(benchmark::State& st, int f) {
  eq::Equation e;
  eq::compile_equation(figures[f].text, figures[f].blur, e);
  constexpr std::size_t words = (rows + 63) / 64;  // a column's bits, as the walk reads them
  std::vector<std::uint64_t> out(static_cast<std::size_t>(cols) * words);
  for (auto _ : st) {
    for (std::int32_t c = 0; c < cols; ++c)
      eq::test_column_bits(e, startx + c, starty, rows, &out[static_cast<std::size_t>(c) * words]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * cols * rows);
}

// Keeps the console output and remembers each benchmark's best points per
// second over its repetitions: on a shared machine the best is the one least
// disturbed by other work.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> rate;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      auto it = r.counters.find("items_per_second");
      if (it == r.counters.end()) continue;
      double& best = rate[r.run_name.function_name];
      best = std::max(best, static_cast<double>(it->second));
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

std::string name_of(int f, int path) {
  return std::string("eqn/") + paths[path] + "/" + std::to_string(f);
}

// The name of the kernel the column test runs, and the width of its vectors
// (the portable kernel's are what the baseline instruction set has: SSE2).
struct KernelName {
  const char* name;
  int bits;
};
KernelName name_of(eq::Kernel k) {
  switch (k) {
    case eq::Kernel::avx512:
      return {"AVX-512", 512};
    case eq::Kernel::avx2:
      return {"AVX2", 256};
    case eq::Kernel::portable:
      break;
  }
  return {"portable", 128};
}

void print_table(const TableReporter& rep) {
  const KernelName kern = name_of(eq::best_kernel());
  std::printf("\nEquation test, default window 640 x 480, one core, %s kernel (%d-bit lanes)\n",
              kern.name, kern.bits);
  std::printf("%-34s %8s %12s %12s %12s %9s %9s\n", "equation", "blur", "ref Mpt/s", "scalar Mpt/s",
              "vector Mpt/s", "scalar x", "vector x");
  double logsum_s = 0, logsum_v = 0;
  int have = 0;
  for (int f = 0; f < nfig; ++f) {
    auto get = [&](int p) {
      auto it = rep.rate.find(name_of(f, p));
      return it == rep.rate.end() ? 0.0 : it->second;
    };
    const double r = get(0), s = get(1), v = get(2);
    if (r <= 0 || s <= 0 || v <= 0) continue;
    std::printf("%-34s %8.1f %12.1f %12.1f %12.1f %9.1f %9.1f\n", figures[f].text,
                static_cast<double>(figures[f].blur), r / 1e6, s / 1e6, v / 1e6, s / r, v / r);
    logsum_s += std::log(s / r);
    logsum_v += std::log(v / r);
    ++have;
  }
  if (have > 0)
    std::printf("%-34s %8s %12s %12s %12s %9.1f %9.1f\n", "geometric mean", "", "", "", "",
                std::exp(logsum_s / have), std::exp(logsum_v / have));
}

}  // namespace

// Its own main, to print the table once every benchmark of the program ran.
int main(int argc, char** argv) {
  for (int f = 0; f < nfig; ++f) {
    benchmark::RegisterBenchmark(name_of(f, 0).c_str(), bench_reference, f)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3);
    benchmark::RegisterBenchmark(name_of(f, 1).c_str(), bench_scalar, f)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3);
    benchmark::RegisterBenchmark(name_of(f, 2).c_str(), bench_vector, f)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(3);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TableReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  benchmark::Shutdown();
  print_table(rep);
  return 0;
}
