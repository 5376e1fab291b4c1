// The user's terminal as the back end: keys and typed answers from the
// terminal (or from standard input when it is not one), code page 437 output
// translated to UTF-8, and the graphics screen shown in the terminal or in a
// window.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace eq {

// Takes over the terminal until the returned object is destroyed; the
// terminal is restored on every way out.
std::unique_ptr<Platform> open_term();

// The same over other file descriptors: keys from in_fd, console text to
// out_fd.
std::unique_ptr<Platform> open_term(int in_fd, int out_fd);

}  // namespace eq
