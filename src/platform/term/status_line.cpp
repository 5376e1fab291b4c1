// The status line fitted to the terminal's row; see status_line.h. The
// fitting works on the parts as the view gave them, so which part goes first
// is decided here and nowhere else.
#include "platform/term/status_line.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/cp437.h"

namespace eq {

std::string fit_status(const Status& s, std::size_t n) {
  std::vector<std::string_view> parts = status_parts(s);
  // The parts that go last: the note and the first group of keys (the pan
  // keys, the ones most used). The views compare by address, so a part equal
  // in text to a kept one is still dropped in its turn.
  const auto kept = [&s](std::string_view p) {
    return (!s.note.empty() && p.data() == s.note.data()) ||
           (!s.keys.empty() && p.data() == s.keys.front().data());
  };
  auto length = [&parts] {
    std::size_t len = 0;
    for (const std::string_view p : parts) len += p.size();
    return len + (parts.empty() ? 0 : parts.size() - 1) * status_dot.size();
  };
  while (parts.size() > 1 && length() > n) {
    // The longest part but the first among those not kept, else among all.
    auto longest = parts.end();
    for (const bool any : {false, true}) {
      for (auto it = parts.begin() + 1; it != parts.end(); ++it)
        if ((any || !kept(*it)) && (longest == parts.end() || it->size() > longest->size()))
          longest = it;
      if (longest != parts.end()) break;
    }
    parts.erase(longest);
  }
  return join_parts(parts).substr(0, n);
}

std::string status_line(const Status& s, const Area& a) {
  if (a.rows < 2) return {};
  const auto room = static_cast<std::size_t>(std::max(a.cols - 1, 0));
  return "\x1b[" + std::to_string(a.rows) + ";1H\x1b[0m\x1b[2K" +
         cp437_to_utf8(fit_status(s, room));
}

}  // namespace eq
