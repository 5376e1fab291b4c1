// The terminal's abilities, asked and told; see queries.h. The answers come
// through the key decoder (decode.h), which keeps them apart from the keys.
#include "platform/term/queries.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace eq {

namespace {

using Clock = std::chrono::steady_clock;

// How long the terminal has to answer what it can show. The wait ends at
// the answer to DA1, which every terminal gives and gives last, so it is
// spent whole only on one that answers nothing; a terminal still starting
// on a busy machine, or one at the end of a slow link, may take a second.
constexpr int query_wait_ms = 1500;

int ms_since(Clock::time_point t0) {
  const auto d = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0);
  return static_cast<int>(std::min<long long>(d.count(), 1'000'000));
}

}  // namespace

Abilities ask_terminal(const Asking& ask, bool multiplexed) {
  Abilities can;
  can.asked = true;
  std::vector<std::string>& replies = *ask.replies;
  replies.clear();
  ask.send(multiplexed ? "\x1b[c" : "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[?1016$p\x1b[c");
  const auto start = Clock::now();
  bool answered = false;
  bool open = true;
  while (!answered && open && ms_since(start) < query_wait_ms) {
    open = ask.wait(query_wait_ms - ms_since(start));
    for (const std::string& r : replies) {
      if (r.rfind("\x1b_Gi=31;", 0) == 0 && r.find(";OK") != std::string::npos) can.kitty = true;
      if (has_pixel_mouse(r)) can.pixels = true;
      if (r.rfind("\x1b[?", 0) == 0 && r.back() == 'c') {
        can.sixel = lists_sixel(r);
        answered = true;
      }
    }
  }
  replies.clear();
  return can;
}

bool has_pixel_mouse(std::string_view reply) {
  return reply == "\x1b[?1016;1$y" || reply == "\x1b[?1016;2$y" || reply == "\x1b[?1016;3$y";
}

bool lists_sixel(std::string_view da1) {
  std::string_view params = da1.substr(3, da1.size() - 4);
  while (!params.empty()) {
    const std::size_t semi = params.find(';');
    if (params.substr(0, semi) == "4") return true;
    if (semi == std::string_view::npos) break;
    params.remove_prefix(semi + 1);
  }
  return false;
}

bool multiplexed() {
  const char* tmux = std::getenv("TMUX");
  if (tmux != nullptr && *tmux != '\0') return true;
  const char* term = std::getenv("TERM");
  const std::string_view t = term == nullptr ? "" : term;
  return t.starts_with("tmux") || t.starts_with("screen");
}

int pixel_origin() {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::string_view(term) == "xterm-kitty" ? 0 : 1;
}

}  // namespace eq
