// The whole picture of a list of figures over one window, drawn by the
// rasteriser (every shortcut it takes, on a pool of the given size) and
// checked against the literal walk with the literal evaluator: every pixel
// of a window small enough to walk point by point, else a sample of pixels,
// each decided from all of its own world points. Shared by the differential
// fuzz target and the table of cases it once found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace eq {

struct Equation;

struct PictureFigure {
  std::string eqn;  // must compile: no syntax error in either side
  float blur;
  std::int16_t color;
};

struct PictureCase {
  std::vector<PictureFigure> figs;
  std::int32_t sx, sy, ex, ey;  // the window's corners, as the camera holds them
  unsigned threads = 1;         // the pool's size
  bool clear = true;            // cleardevice first; else over a picture already there
  bool told = false;            // a listener hears of the progress (a lone walk takes pieces)
};

// figs after the two axes, which every redraw draws first.
inline std::vector<PictureFigure> with_axes(std::vector<PictureFigure> figs) {
  figs.insert(figs.begin(), {{"(y)=(0)", 0, 15}, {"(x)=(0)", 0, 15}});
  return figs;
}

// Figures figs after the axes over the window of w world columns by h world
// rows whose top left point is (sx, sy).
inline PictureCase window_case(std::vector<PictureFigure> figs, std::int32_t sx, std::int32_t sy,
                               std::uint32_t w, std::uint32_t h) {
  return PictureCase{with_axes(std::move(figs)), sx, sy, static_cast<std::int32_t>(sx + (w - 1)),
                     static_cast<std::int32_t>(sy - (h - 1))};
}

// Whether pays(e, sx, sy, width, height) holds over c's window for some
// figure of c after its two axes that compiles: which shortcut a case of a
// test reaches.
using Pays = bool (*)(const Equation&, std::int32_t, std::int32_t, std::uint64_t, std::uint64_t);
bool some_figure_pays(const PictureCase& c, Pays pays);

// What one check looked at.
struct PictureStats {
  bool whole = false;        // every pixel walked; else a sample
  std::uint64_t pixels = 0;  // pixels compared
  std::uint64_t points = 0;  // equation tests made by the reference
  std::uint64_t per_px = 0;  // world points a pixel stands for, at most
};

// Empty when the rasteriser's picture is the literal one; else the first
// pixel that differs, with the case. budget bounds the reference's tests
// (a window of more points is checked at sampled pixels); seed picks them.
std::string check_picture(const PictureCase& c, std::uint64_t budget, std::uint64_t seed,
                          PictureStats* stats = nullptr);

// Each figure as "; \"EQN\" blur B (0xBITS) colour C": the blur's bits too,
// since a NaN or a value just off an integer reads the same printed.
std::string describe_figures(const std::vector<PictureFigure>& figs);
// The case as one line, for a failure message or a table of cases.
std::string describe(const PictureCase& c);

// A case made from bytes (a fuzzer's input, or random ones): 1 to 8 figures
// of the whole grammar (random trees, damaged texts, and the kinds the
// rasteriser has shortcuts for: explicit, periodic, powers, conics,
// quotients by y), blurs from 0 and fractions to huge, negative and NaN, any
// colour, a window from a single point to many points a pixel anywhere in
// the plane and across its ends, now and then one that cannot be drawn, and
// 1 to 8 threads.
// max_points bounds the window's points times its figures (the rasteriser
// tests every point where no shortcut decides a block); a strip (one case in
// 32 of those) may have up to strip_points instead, so that a pixel can stand for up to a
// million points; and one window in 8 of those of many points a pixel both
// ways holds explicit figures, their mirrors (x = f(y)) and quotients by y
// alone, of any number of points up to 4096 world
// columns by 64 world rows a pixel; one strip in 16 is one to four world
// rows (or columns) thin. With separable, one window in 8 of those of many
// points a pixel both ways (not the explicit ones) holds separable figures
// alone (g(x) + h(y) = c) at 16 to 1024 world columns and 2 to 1024 rows a pixel,
// whatever the bound on points; and one in 8 of the rest of those holds
// polynomials of degree 1 or 2 in x and higher in y alone (decided by world
// rows) at 4 to 32 world columns and 1 to 16 rows a pixel, or of degree 1 or
// 2 in y with atoms of x (decided by world columns) at 1 to 16 columns and
// 4 to 32 rows, with blurs of few targets. Bytes past the input read as 0.
PictureCase gen_picture(const std::uint8_t* data, std::size_t size, std::uint64_t max_points,
                        std::uint64_t strip_points = 0, bool separable = false);

}  // namespace eq
