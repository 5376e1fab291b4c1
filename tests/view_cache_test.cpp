// The compiled-figure cache as the figure view uses it: a redraw reads the
// store in batches, each drawn by its own call, and the cache must keep what
// the whole redraw used so that the next one compiles nothing again, while
// figures the store no longer holds are given up.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/graphics.h"
#include "graphics/raster.h"
#include "menu/store.h"
#include "menu/view.h"
#include "support/menu_script.h"
#include "support/store_files.h"

namespace {

// n distinct figures, numbered from `first` on: no two numbers give the same
// text. The blur and colour vary so that records differ in more than text.
std::string store_bytes(int first, int n) {
  std::string bytes;
  for (int i = first; i < first + n; ++i) {
    const std::string k = std::to_string(i);
    const std::string text = i % 2 ? "(x)=(" + k + ")" : "((x+y)%(" + k + "))=(1)";
    bytes += eqtest::record_bytes(text, static_cast<std::int16_t>(1 + i % 15),
                                  static_cast<float>(i % 3));
  }
  return bytes;
}

constexpr int axes = 2;  // the view draws "(y)=(0)" and "(x)=(0)" first at every redraw

// Three redraws of a store many batches long, through the menu and the
// view's keys: each figure is compiled by the first and never again.
TEST(ViewCache, AStoreOfManyBatchesIsCompiledOnceOverRedraws) {
  eqtest::MenuRun m;
  eq::RasterCache cache;
  m.c.raster = &cache;
  eqtest::write_bytes(m.path, store_bytes(0, 1000));
  m.plat.keys("4\r");
  m.plat.ext(77);  // Right
  m.plat.ext(75);  // Left
  m.plat.keys("\x1b\x1b");
  EXPECT_EQ(m.run(), 0);
  EXPECT_EQ(cache.compiles, 1000u + axes);
  EXPECT_EQ(cache.figs.size(), 1000u + axes);
}

// Redraws of a store that changes between them: what the last two redraws
// drew is kept, a few figures edited away are kept a while longer, and a
// whole store drawn two redraws ago is given up, so the cache holds about
// one redraw's figures and a few hundred more.
TEST(ViewCache, FiguresNotDrawnForTwoRedrawsAreGivenUp) {
  eqtest::TempDir dir;
  struct Stored {
    const char* name;
    int first, n;
  };
  const Stored stores[] = {
      {"a", 0, 1000},     // 1000 figures
      {"b", 5000, 1000},  // 1000 others
      {"a2", 100, 900},   // a without its first 100: fewer than the cache keeps besides
      {"a3", 400, 600},   // a without its first 400: more than the cache keeps besides
  };
  struct Step {
    const char* store;
    unsigned compiled;  // figures compiled by this redraw
  };
  const Step steps[] = {
      {"a", 1000 + axes}, {"b", 1000},              // a is kept: it was the last redraw
      {"b", 0},           {"a", 1000},              // a went when b was drawn twice
      {"a2", 0},          {"a2", 0},   {"a", 0},    // the 100 edited away were kept
      {"a3", 0},          {"a3", 0},   {"a", 400},  // the 400 edited away were not
      {"a", 0},
  };
  eq::ScriptPlatform p;
  eq::Ctx c(p);
  eq::RasterCache cache;
  c.raster = &cache;
  eq::initgraph(c);
  const eq::Camera cam{-32, 24, 31, -23, 8};  // a small window: the figures, not the walk
  eq::eqns ss{};
  std::size_t last = 0, before_last = 0;  // figures of the last two redraws
  for (const Step& s : steps) {
    SCOPED_TRACE(s.store);
    int n = 0;
    for (const Stored& st : stores)
      if (std::string(st.name) == s.store) {
        eqtest::write_bytes(dir.file("eqns.dat"), store_bytes(st.first, st.n));
        n = st.n;
      }
    eq::Store st;
    ASSERT_EQ(eq::open_store(st, dir.file("eqns.dat"), eq::Access::read), eq::OpenResult::ok);
    const std::uint64_t was = cache.compiles;
    eq::redraw(c, cam, st, ss);
    eq::close_store(st);
    EXPECT_EQ(cache.compiles - was, s.compiled);
    before_last = last;
    last = static_cast<std::size_t>(n) + axes;
    EXPECT_LE(cache.figs.size(), last + before_last + 256);
  }
}

}  // namespace
