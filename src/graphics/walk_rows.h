// What the threads of one walk share of the sweep of world rows
// (walk_rows.cpp): for each figure swept so, and each row group of the walk,
// the column groups that hold a passing point. A row's roots are the same
// whichever run of columns asks, so each row group is swept once over the
// window's whole width by the first thread that needs it, and every run
// reads its columns from there.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "graphics/screen.h"

namespace eq {

struct Equation;

// One row group of one figure: not swept yet, being swept by a thread,
// swept (lit holds a bit for every column group with a passing point, and
// no other has one), or given up (lit holds only column groups with a
// passing point; the others are walked as before).
enum class RowState : std::uint8_t { open, sweeping, swept, given_up };
struct RowCells {
  std::atomic<RowState> state{RowState::open};
  std::array<std::uint64_t, (Screen::width + 63) / 64> lit{};
};

// One figure of the walk: whether it is swept by rows over this window at
// all, and then its row groups.
struct RowSweep {
  const Equation* e = nullptr;  // the figure's, unique among one walk's figures
  bool used = false;
  std::unique_ptr<RowCells[]> rows;
};

// Made empty for each walk; a figure's entry is added by the first thread
// that asks for it.
struct RowSweeps {
  std::mutex m;
  std::vector<std::unique_ptr<RowSweep>> figs;
};

// Whether figure e is swept by rows over the world columns [x0, x0 + width)
// and rows (y1 - height, y1]: a polynomial whose rows are of a lower degree
// than its columns, at most 2 (closed forms), every check with a polynomial
// of its own, a blur that passes some but not every difference, rows wide
// enough that solving one for every target costs well below testing its
// points and below solving its columns, and a window over which the bounds of left - right span the
// whole circle (where they do not, the bounds decide its blocks for less).
bool rows_pay(const Equation& e, std::int32_t x0, std::int32_t y1, std::uint64_t width,
              std::uint64_t height);

}  // namespace eq
