// The graphics screen as coloured block symbols, for terminals that show no
// pixels (tmux, the Linux console): each cell is an upper half block in two of
// the 16 standard SGR colours. The screen's printed text is drawn as terminal
// characters over the picture, so it stays readable.
#pragma once

#include <string>

namespace eq {

struct Screen;

// Draws the whole screen over cols x rows cells (each at least 1) from cell
// (col0, row0) (counted from 0), leaving the attributes reset. Each half cell
// shows one colour of the pixels it covers: a lit (non-zero) colour wins over
// black, so lines of one pixel never vanish, and no two colours are ever
// mixed. Pixels under the printed text are left out of the picture, since the
// text is drawn there; a line of text too long for the picture runs on to the
// right of it, within text_cols columns from col0 (0: cols).
std::string encode_blocks(const Screen& s, int cols, int rows, int col0 = 0, int row0 = 0,
                          int text_cols = 0);

}  // namespace eq
