// What the terminal is asked, and what the environment tells, about what it
// can show: kitty graphics and sixels, asked once a run by a query the
// terminal answers on standard input, and whether a terminal multiplexer
// sits between (tmux, screen), which changes what may be asked.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eq {

// What the terminal said it can show, asked once per run.
struct Abilities {
  bool asked = false;
  bool kitty = false;
  bool sixel = false;
  bool pixels = false;  // mouse reports in pixels (mode 1016)
};

// What asking needs of the back end: send writes the query (an APC string,
// then a CSI), wait reads input for at most ms milliseconds, the keys typed
// meanwhile to the key queue as usual and the terminal's replies to
// *replies, and returns false once input has ended for good.
struct Asking {
  std::function<void(std::string_view)> send;
  std::function<bool(int ms)> wait;
  std::vector<std::string>* replies = nullptr;
};

// Asks whether the terminal shows kitty graphics and sixels and reports the
// mouse in pixels: the kitty query, DECRQM of mode 1016, then DA1, which
// every terminal answers and answers last; inside a multiplexer, which takes
// the kitty query's APC string for a title to show, passes no kitty graphics
// on and forwards the mouse in cells only, DA1 alone. Gives up after 1.5 s.
// Leaves *replies empty.
Abilities ask_terminal(const Asking& ask, bool multiplexed);

// Whether a DECRQM answer (ESC [ ? 1016 ; n $ y) says the terminal has mode
// 1016 and lets it be set: n is 1 (set), 2 (reset) or 3 (set for good).
bool has_pixel_mouse(std::string_view reply);

// Whether a DA1 answer (ESC [ ? 62 ; 4 ; ... c) lists 4, sixel graphics.
bool lists_sixel(std::string_view da1);

// Whether the program runs inside a terminal multiplexer (tmux, screen), as
// TMUX and TERM tell.
bool multiplexed();

// What the terminal calls its first pixel in a mouse report in pixels:
// kitty (known by its own TERM, xterm-kitty) counts them from 0, xterm from
// 1, as every terminal counts cells.
int pixel_origin();

}  // namespace eq
