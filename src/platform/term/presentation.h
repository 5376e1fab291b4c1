// The ways the terminal back end shows the graphics screen inside the
// terminal, behind one small interface: kitty graphics, sixels, or block
// symbols. (A desktop window is no presentation: it is a back end of its own,
// window/, that the terminal hands the picture to.)
#pragma once

#include <memory>
#include <string>

namespace eq {

struct Screen;

// The terminal's size in cells, and in pixels (0 when it does not tell).
struct Area {
  int cols = 0, rows = 0;
  int w = 0, h = 0;
};

// Where a frame lies in the terminal: w x h of its pixels from pixel (x, y),
// or, when cells, w x h cells from cell (x, y); all counted from 0.
struct Spot {
  bool cells = false;
  int x = 0, y = 0, w = 0, h = 0;
};

class Presentation {
 public:
  virtual ~Presentation() = default;
  // The bytes that draw one frame of s from the top left of a terminal of
  // area a, without scrolling it.
  virtual std::string frame(const Screen& s, const Area& a) const = 0;
  // Where frame(s, a) puts the picture, for the mouse's reports.
  virtual Spot spot(const Area& a) const = 0;
  // The bytes that take the picture away when graphics ends, before the
  // terminal leaves its alternate screen; empty for most.
  virtual std::string finish() const { return {}; }
  // Whether a frame opens a DCS or APC string (a picture), which must be
  // ended should the program die while writing it.
  virtual bool opens_string() const = 0;
};

struct PointerMap;

// The map of the mouse's reports over a picture at spot in a terminal of
// area a, whose reports come in pixels (pixels) or in cells. A picture in
// pixels under reports in cells, or the other way round, needs the cell's
// size: without it no report lies on the picture.
PointerMap pointer_map(const Spot& spot, const Area& a, bool pixels);

std::unique_ptr<Presentation> kitty_presentation();
std::unique_ptr<Presentation> sixel_presentation();
std::unique_ptr<Presentation> blocks_presentation();

}  // namespace eq
