// The size of the rasteriser's pool: the CPUs the process may run on, or
// EQPLOT_THREADS; eqplot's threads counted in /proc while its menu waits,
// started with a narrowed affinity mask or the variable set, and the refusal
// of a value that is not a thread count, by eqplot and by eqtool render.
#include <gtest/gtest.h>
#include <sched.h>

#include <filesystem>
#include <string>
#include <vector>

#include "os/threads.h"
#include "support/pty.h"
#include "support/run_program.h"
#include "support/store_files.h"

namespace {

TEST(PoolThreads, ParseTakesOnlyACountFromOneToTheMost) {
  const struct {
    const char* text;
    unsigned want;
  } cases[] = {
      {"1", 1},  {"8", 8},    {"1024", 1024}, {"0008", 8},
      {"0", 0},  {"1025", 0}, {"-1", 0},      {"+3", 0},
      {" 3", 0}, {"3 ", 0},   {"four", 0},    {"4x", 0},
      {"", 0},   {"0x10", 0}, {"3.0", 0},     {"99999999999999999999999", 0},
  };
  for (const auto& k : cases) EXPECT_EQ(eq::parse_threads(k.text), k.want) << '"' << k.text << '"';
}

// The CPUs of this thread's mask, in order.
std::vector<int> mask_cpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> out;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return out;
  for (int i = 0; i < CPU_SETSIZE; ++i)
    if (CPU_ISSET(i, &set)) out.push_back(i);
  return out;
}

// Narrows the calling thread's mask to the first n CPUs it has while it
// lives; a child started meanwhile inherits the narrow mask.
class NarrowMask {
 public:
  explicit NarrowMask(std::size_t n) {
    sched_getaffinity(0, sizeof old_, &old_);
    const std::vector<int> cpus = mask_cpus();
    cpu_set_t set;
    CPU_ZERO(&set);
    for (std::size_t i = 0; i < n && i < cpus.size(); ++i) CPU_SET(cpus[i], &set);
    ok_ = sched_setaffinity(0, sizeof set, &set) == 0;
  }
  ~NarrowMask() { sched_setaffinity(0, sizeof old_, &old_); }
  bool ok() const { return ok_; }

 private:
  cpu_set_t old_;
  bool ok_ = false;
};

TEST(PoolThreads, UsableCpusFollowTheAffinityMask) {
  const std::size_t all = mask_cpus().size();
  ASSERT_GE(all, 1u);
  EXPECT_EQ(eq::usable_cpus(), all);
  if (all < 3) GTEST_SKIP() << "needs three CPUs";
  NarrowMask m(2);
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(eq::usable_cpus(), 2u);
}

// eqplot started in a terminal, its threads counted once its menu waits for
// a key (the pool's workers start before the menu is shown).
int eqplot_threads(const std::vector<std::string>& env) {
  eqtest::TempDir dir;
  eqtest::Pty t({EQPLOT_BIN}, eqtest::eqplot_start(dir.path.string(), env));
  if (!t.started() || !t.wait_for(eqtest::menu_prompt)) return -1;
  const std::filesystem::path task = "/proc/" + std::to_string(t.pid()) + "/task";
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(task)) ++n;
  return n;
}

TEST(PoolThreads, EqplotRunsOneThreadPerUsableCpuOrAsManyAsAsked) {
  const int one = eqplot_threads({"EQPLOT_THREADS=1"});  // the program's own threads
  ASSERT_GE(one, 1);
  EXPECT_EQ(eqplot_threads({"EQPLOT_THREADS=5"}), one + 4);
  EXPECT_EQ(eqplot_threads({"EQPLOT_THREADS="}), one + static_cast<int>(mask_cpus().size()) - 1)
      << "an empty value is no value";
  if (mask_cpus().size() < 4) GTEST_SKIP() << "needs four CPUs";
  NarrowMask m(3);
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(eqplot_threads({}), one + 2) << "three CPUs: two workers beside the main thread";
  EXPECT_EQ(eqplot_threads({"EQPLOT_THREADS=6"}), one + 5) << "the variable wins over the mask";
}

TEST(PoolThreads, AValueThatIsNoCountIsRefusedAtStart) {
  for (const char* v : {"0", "many", "2000", "-4"}) {
    SCOPED_TRACE(v);
    eqtest::TempDir dir;
    eqtest::Pty t({EQPLOT_BIN},
                  eqtest::eqplot_start(dir.path.string(), {std::string("EQPLOT_THREADS=") + v}));
    ASSERT_TRUE(t.started());
    EXPECT_EQ(t.finish(), 2);
    EXPECT_NE(t.out().find("eqplot: EQPLOT_THREADS must be a whole number from 1 to 1024"),
              std::string::npos)
        << t.out();
    EXPECT_EQ(t.out().find("M E N U"), std::string::npos) << "the menu never starts";
    EXPECT_FALSE(std::filesystem::exists(dir.path / "eqns.dat")) << "nor is the store opened";

    const std::string png = dir.file("out.png");
    const eqtest::Ran r = eqtest::run_program(
        {"/usr/bin/env", std::string("EQPLOT_THREADS=") + v, EQTOOL_BIN, "render", "-o", png},
        dir.path.string());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "eqtool: EQPLOT_THREADS must be a whole number from 1 to 1024\n");
    EXPECT_FALSE(std::filesystem::exists(png));
  }
}

TEST(PoolThreads, EqtoolRenderDrawsTheSamePictureOnAnyCount) {
  eqtest::TempDir dir;
  ASSERT_EQ(eqtest::run_program({EQTOOL_BIN, "add", "((x*x)+(y*y))=(40000)", "200", "12"},
                                dir.path.string())
                .status,
            0);
  std::string first;
  for (const char* v : {"1", "3", "64"}) {
    SCOPED_TRACE(v);
    const std::string png = dir.file(std::string("out") + v + ".png");
    const eqtest::Ran r = eqtest::run_program(
        {"/usr/bin/env", std::string("EQPLOT_THREADS=") + v, EQTOOL_BIN, "render", "-o", png},
        dir.path.string());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string bytes = eqtest::read_bytes(png);
    ASSERT_FALSE(bytes.empty());
    if (first.empty()) first = bytes;
    EXPECT_EQ(bytes, first);
  }
}

}  // namespace
