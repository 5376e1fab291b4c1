// The screen as SVG; see svg.h. Every pixel lies in exactly one rectangle
// (or in the ground, for colour 0), so their order does not change the
// picture: they are grouped by colour, each group filled once.
#include "graphics/svg.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace eq {

namespace {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  std::uint8_t colour = 0;
};

// The runs of one colour other than 0 in row y, left to right.
void row_runs(const Picture& p, int y, std::vector<Rect>& out) {
  out.clear();
  const std::uint8_t* px = p.px + static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width);
  for (int x = 0; x < p.width;) {
    const std::uint8_t c = px[x] & 15;
    int end = x + 1;
    while (end < p.width && (px[end] & 15) == c) ++end;
    if (c != 0) out.push_back(Rect{x, y, end - x, 1, c});
    x = end;
  }
}

}  // namespace

std::string svg_picture(const Picture& p) {
  std::array<std::vector<Rect>, 16> done;  // closed rectangles by colour
  std::vector<Rect> open, runs, next;      // open: those the last row may still grow
  for (int y = 0; y < p.height; ++y) {
    row_runs(p, y, runs);
    next.clear();
    // Both lists are sorted by x and hold no overlapping runs, so one pass
    // pairs each run with the open rectangle of the same start, if any.
    std::size_t i = 0;
    for (const Rect& r : runs) {
      while (i < open.size() && open[i].x < r.x) done[open[i].colour].push_back(open[i]), ++i;
      if (i < open.size() && open[i].x == r.x && open[i].w == r.w && open[i].colour == r.colour) {
        ++open[i].h;
        next.push_back(open[i++]);
      } else {
        next.push_back(r);
      }
    }
    for (; i < open.size(); ++i) done[open[i].colour].push_back(open[i]);
    open.swap(next);
  }
  for (const Rect& r : open) done[r.colour].push_back(r);

  // The rectangles of the screen's pixels, grown as a whole: rasterised at
  // 1:1, each pixel is a square of k x k.
  const int k = p.scale;
  char line[128];
  std::snprintf(line, sizeof line,
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                "viewBox=\"0 0 %d %d\"",
                p.width * k, p.height * k, p.width * k, p.height * k);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += line;
  out += " shape-rendering=\"crispEdges\">\n";
  std::snprintf(line, sizeof line, "<rect width=\"%d\" height=\"%d\" fill=\"#%06X\"/>\n",
                p.width * k, p.height * k, static_cast<unsigned>(palette[0]));
  out += line;
  for (std::size_t c = 1; c < done.size(); ++c) {
    if (done[c].empty()) continue;
    std::snprintf(line, sizeof line, "<g fill=\"#%06X\">\n", static_cast<unsigned>(palette[c]));
    out += line;
    for (const Rect& r : done[c]) {
      std::snprintf(line, sizeof line, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"/>\n",
                    r.x * k, r.y * k, r.w * k, r.h * k);
      out += line;
    }
    out += "</g>\n";
  }
  out += "</svg>\n";
  return out;
}

std::string svg_picture(const Screen& s) {
  return svg_picture(picture_of(s));
}

}  // namespace eq
