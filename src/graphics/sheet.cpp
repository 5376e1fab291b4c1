// Figures on a sheet of any size; see sheet.h. The window is mapped onto the
// sheet's whole width and height once, and the sheet is then walked in tiles
// of at most one screen (Screen::width x Screen::height pixels), the most the
// walk of stripes.h holds, each tile with the groups of the whole mapping
// that reach into it, cut to its pixels.
//
// Why the tiles give the picture of one walk over the whole sheet: the walk
// leaves every pixel the colour of the last figure with a passing point in
// its cell (the column group by the row group it lies in; stripes.cpp), and
// a pixel's cell is the same in its tile as in the whole mapping, since the
// tile's groups are the whole mapping's own with the same world offsets, and
// cutting a group's positions to the tile leaves its world offsets, which
// are all a cell's test and a group's index read (walk_parts.h: group_of
// counts world rows above a ratio of 1, where a cut may fall, and positions
// at or below 1, where every group is one pixel and none is cut). The groups
// of a tile follow each other without gaps as the whole mapping's do, and at
// most one group reaches any position, so a tile holds at most as many as a
// screen. Position 0 of the sheet, never plotted, is in no group.
#include "graphics/sheet.h"

#include <algorithm>
#include <cassert>
#include <string_view>

#include "graphics/mapping.h"
#include "graphics/pool.h"
#include "graphics/stripes.h"

namespace eq {

namespace {

// The groups of all that reach into positions [p0, p1), their positions cut
// to it.
void cut_groups(const std::vector<Group>& all, std::int32_t p0, std::int32_t p1, Groups& out) {
  out.n = 0;
  const auto f =
      std::partition_point(all.begin(), all.end(), [p0](const Group& g) { return g.p1 <= p0; });
  for (auto g = f; g != all.end() && g->p0 < p1; ++g) {
    assert(out.n < out.v.size() && "at most one group reaches any position");
    out.push_back({g->w0, g->w1, std::max(g->p0, p0), std::min(g->p1, p1)});
  }
}

// The length of the text in a field of `cap` bytes that need not hold a NUL.
std::size_t field_len(const char* s, std::size_t cap) {
  std::size_t n = 0;
  while (n < cap && s[n] != '\0') ++n;
  return n;
}

}  // namespace

Sheet make_sheet(int width, int height) {
  assert(width >= 1 && width <= max_sheet && height >= 1 && height <= max_sheet &&
         "a sheet's size");
  Sheet s;
  s.width = width;
  s.height = height;
  s.px.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  return s;
}

Drawn draw_sheet(Sheet& s, Pool* pool, std::int32_t startx, std::int32_t starty, std::int32_t endx,
                 std::int32_t endy, std::span<const Figure> figs) {
  std::fill(s.px.begin(), s.px.end(), std::uint8_t{0});
  Sized z;
  if (const Unfit u = size_window(s.width, s.height, startx, starty, endx, endy, z);
      u != Unfit::none)
    return Drawn{0, Fault::none, u, figs.size()};
  std::vector<Equation> eqs(figs.size());
  std::vector<Drawable> ready;
  ready.reserve(figs.size());
  Fault fault = Fault::none;
  for (std::size_t i = 0; i < figs.size(); ++i) {
    const Figure& f = figs[i];
    fault = compile_equation(std::string_view(f.eqn, field_len(f.eqn, 201)), f.blur, eqs[i]);
    if (fault != Fault::none) break;
    ready.push_back({&eqs[i], static_cast<std::uint8_t>(f.color & 15)});
  }
  const std::vector<Group> cols = map_axis(z.width, z.ratiox, s.width);
  const std::vector<Group> rows = map_axis(z.height, z.ratioy, s.height);
  Groups tc, tr;
  for (std::int32_t y = 0; y < s.height && !ready.empty(); y += Screen::height) {
    const std::int32_t y1 = std::min(y + Screen::height, s.height);
    cut_groups(rows, y, y1, tr);
    if (tr.n == 0) continue;
    for (std::int32_t x = 0; x < s.width; x += Screen::width) {
      const std::int32_t x1 = std::min(x + Screen::width, s.width);
      cut_groups(cols, x, x1, tc);
      const Tile t{s.px.data(), static_cast<std::size_t>(s.width), x, x1, y, y1};
      walk_tile(pool, ready.data(), ready.size(), startx, starty, z.ratioy, tc, tr, t);
    }
  }
  return Drawn{ready.size(), fault, Unfit::none, 0};
}

}  // namespace eq
