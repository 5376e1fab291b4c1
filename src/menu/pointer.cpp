// The pointer's camera arithmetic and the hover readout; see pointer.h. A
// pixel stands for the middle point of its span (the left or upper one of
// two), so a drag or a zoom keeps that point under the pointer exactly.
#include "menu/pointer.h"

#include <algorithm>
#include <cstdio>

#include "eqn/wrap.h"
#include "graphics/raster.h"
#include "os/escape.h"

namespace eq {

namespace {

constexpr std::int64_t min_w = 40, min_h = 30;  // 16 pixels a point
constexpr std::int64_t max_span = INT32_MAX;    // one more and the width reads as negative

// The offset of the point pixel p stands for in a direction of n points at
// that ratio: its span's middle, or the last point for a pixel past the
// last block.
std::uint32_t pixel_point(std::uint32_t n, float ratio, std::int32_t p) {
  const Span s = pixel_span(n, ratio, p);
  if (s.w0 >= s.w1) return n - 1;
  return s.w0 + (s.w1 - s.w0 - 1) / 2;
}

// a + d for a 32-bit edge and a difference of offsets, wrapping.
std::int32_t moved(std::int32_t a, std::int64_t d) {
  return to_s(to_u(a) + static_cast<std::uint32_t>(d));  // the low 32 bits of d
}

std::int64_t scaled(std::int64_t v, std::int64_t num, std::int64_t den) {
  return (v * num + den / 2) / den;  // rounded to nearest; all are positive
}

}  // namespace

Camera dragged(const Camera& cam, int fx, int fy, int tx, int ty) {
  Sized s{};
  if (size_window(cam.startx, cam.starty, cam.endx, cam.endy, s) != Unfit::none) return cam;
  const std::int64_t dx =
      std::int64_t{pixel_point(s.width, s.ratiox, fx)} - pixel_point(s.width, s.ratiox, tx);
  const std::int64_t dy =
      std::int64_t{pixel_point(s.height, s.ratioy, ty)} - pixel_point(s.height, s.ratioy, fy);
  Camera c = cam;
  c.startx = moved(cam.startx, dx);
  c.endx = moved(cam.endx, dx);
  c.starty = moved(cam.starty, dy);
  c.endy = moved(cam.endy, dy);
  return c;
}

Camera zoomed(const Camera& cam, int x, int y, std::int64_t num, std::int64_t den) {
  Sized s{};
  if (num <= 0 || den <= 0 || num == den) return cam;
  if (size_window(cam.startx, cam.starty, cam.endx, cam.endy, s) != Unfit::none) return cam;
  const std::int64_t w = s.width, h = s.height;
  std::int64_t nw = scaled(w, num, den), nh = scaled(h, num, den);
  if (num < den) {
    if (nw < min_w || nh < min_h) {  // stop at the smallest window, the aspect kept
      if (min_w * h >= min_h * w) {
        nw = min_w;
        nh = scaled(h, min_w, w);
      } else {
        nh = min_h;
        nw = scaled(w, min_h, h);
      }
    }
    if (nw >= w || nh >= h) return cam;  // already as small as it goes
  } else {
    nw = std::max(nw, w + 1);  // a tiny window still grows
    nh = std::max(nh, h + 1);
    if (nw > max_span || nh > max_span) {
      if (w >= h) {
        nw = max_span;
        nh = std::min(max_span, scaled(h, max_span, w));
      } else {
        nh = max_span;
        nw = std::min(max_span, scaled(w, max_span, h));
      }
    }
    if (nw <= w && nh <= h) return cam;  // already as large as it goes
  }
  Sized n{};
  size_window(0, 0, static_cast<std::int32_t>(nw - 1), static_cast<std::int32_t>(1 - nh), n);
  // The world point under the pointer, then the new edges that put it there.
  const std::int32_t wx = moved(cam.startx, pixel_point(s.width, s.ratiox, x));
  const std::int32_t wy = moved(cam.starty, -std::int64_t{pixel_point(s.height, s.ratioy, y)});
  Camera c = cam;
  c.startx = moved(wx, -std::int64_t{pixel_point(n.width, n.ratiox, x)});
  c.endx = moved(c.startx, nw - 1);
  c.starty = moved(wy, pixel_point(n.height, n.ratioy, y));
  c.endy = moved(c.starty, 1 - nh);
  return c;
}

Camera wheeled(const Camera& cam, int x, int y, std::int32_t notches) {
  constexpr std::int64_t most = 64;  // far past either stop
  const std::int64_t count = std::min(most, notches < 0 ? -std::int64_t{notches} : notches);
  Camera c = cam;
  for (std::int64_t i = 0; i < count; ++i) {
    const Camera next = notches > 0 ? zoomed(c, x, y, 4, 5) : zoomed(c, x, y, 5, 4);
    if (next.startx == c.startx && next.endx == c.endx && next.starty == c.starty &&
        next.endy == c.endy)
      break;
    c = next;
  }
  return c;
}

Camera pinched(const Camera& cam, int x, int y, std::int32_t scale) {
  return zoomed(cam, x, y, 65536, scale);
}

std::vector<std::string> readout(const Probe& r, std::string_view text, float blur) {
  if (!r.points) return {"no world point here"};
  char buf[128];
  const auto range = [&buf](char axis, std::int32_t a, std::int32_t b) {
    if (a == b)
      std::snprintf(buf, sizeof buf, "%c=%ld", axis, long{a});
    else
      std::snprintf(buf, sizeof buf, "%c %ld..%ld", axis, long{a}, long{b});
    return std::string(buf);
  };
  std::vector<std::string> out{range('x', r.x0, r.x1) + " " + range('y', r.y0, r.y1)};
  if (r.cut_short) {
    out.emplace_back("too many points to search");
    return out;
  }
  out.push_back(escape_text(text));
  const double b = blur;
  if (r.lit >= 0) {
    std::snprintf(buf, sizeof buf, "|L-R| %ld <= %g", long{r.diff}, b);
    out.emplace_back(buf);
    if (r.x0 != r.x1 || r.y0 != r.y1) {
      std::snprintf(buf, sizeof buf, " at x=%ld y=%ld", long{r.px}, long{r.py});
      out.back() += buf;
    }
  } else {
    std::snprintf(buf, sizeof buf, "unlit, least |L-R| %ld, blur %g", long{r.diff}, b);
    out.emplace_back(buf);
  }
  return out;
}

}  // namespace eq
