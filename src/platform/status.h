// The status line about the picture, as its parts: the view says what each
// part holds, and each back end joins them with a middle dot between them
// (join_status) or, in a room too small for all, fits them (term/); so no
// back end takes a line apart again. Code page 437 text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eq {

// An empty part is left out.
struct Status {
  std::string camera;             // the camera's corners and step
  std::vector<std::string> keys;  // the keys that work, a group each ("+ - zoom")
  std::string progress;           // how far a long redraw has come
  // What lies under the pointer, a piece each (the point, the figure, how
  // close its sides come), shown after the camera.
  std::vector<std::string> hover = {};  // a default, so a Status of three parts leaves it empty
  // What is wrong with the window when nothing can be drawn in it, shown
  // right after the camera.
  std::string note = {};
};

// What stands between two parts: a middle dot with a blank either side.
inline constexpr std::string_view status_dot = " \xFA ";

// The parts that show, in the order they show: the camera, the note, the
// pieces of what lies under the pointer, each group of keys, the progress.
inline std::vector<std::string_view> status_parts(const Status& s) {
  std::vector<std::string_view> out;
  if (!s.camera.empty()) out.emplace_back(s.camera);
  if (!s.note.empty()) out.emplace_back(s.note);
  for (const std::string& h : s.hover)
    if (!h.empty()) out.emplace_back(h);
  for (const std::string& k : s.keys)
    if (!k.empty()) out.emplace_back(k);
  if (!s.progress.empty()) out.emplace_back(s.progress);
  return out;
}

// The parts joined, a dot between each two.
inline std::string join_parts(const std::vector<std::string_view>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += status_dot;
    out += parts[i];
  }
  return out;
}

// The whole line, as a back end with room enough shows it.
inline std::string join_status(const Status& s) {
  return join_parts(status_parts(s));
}

}  // namespace eq
