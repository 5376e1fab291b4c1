// The status line on the terminal's last row: its parts fitted to the
// columns there are, and the bytes that write it there.
#pragma once

#include <cstddef>
#include <string>

#include "platform/status.h"
#include "platform/term/presentation.h"

namespace eq {

// The line cut to fit n columns: while it is too long, the longest part but
// the first is dropped, so that as many parts show as can, the note and the
// first group of keys only once nothing else is left to drop; then the first
// is cut.
std::string fit_status(const Status& s, std::size_t n);

// The bytes that write the line on the last row of a terminal of area a,
// when the picture leaves it free (two rows or more), cut to all but the
// last column so that the terminal never wraps or scrolls.
std::string status_line(const Status& s, const Area& a);

}  // namespace eq
