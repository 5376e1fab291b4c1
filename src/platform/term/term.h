// The user's terminal as the back end: keys and typed answers from the
// terminal (or from standard input when it is not one), code page 437 output
// translated to UTF-8, and the graphics screen shown in the terminal or in a
// window.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace eq {

// How the graphics screen is shown: the best way there is (terminal pixels,
// a window, block symbols), or one way asked for.
enum class ScreenChoice { best, kitty, sixel, window, blocks };

// The choice a name gives: "kitty", "sixel", "window" or "blocks"; false for
// any other name.
bool parse_screen(std::string_view name, ScreenChoice& out);

// Takes over the terminal until the returned object is destroyed; the
// terminal is restored on every way out.
std::unique_ptr<Platform> open_term();

// The same over other file descriptors: keys from in_fd, console text to
// out_fd.
std::unique_ptr<Platform> open_term(int in_fd, int out_fd);

// The same with the graphics screen shown as choice asks. A choice that
// cannot be used here (the terminal does not say it shows kitty graphics or
// sixels, no window can open, standard output is no terminal) gives null,
// with the terminal restored and the reason in why.
std::unique_ptr<Platform> open_term(ScreenChoice choice, std::string& why);

}  // namespace eq
