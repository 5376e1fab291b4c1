// The status line as each back end shows it: the parts joined with a middle
// dot, empty ones left out; fitted to the terminal's row by dropping the
// longest part but the first until the line fits (the note and the pan keys
// last), then cutting the first;
// and written on the last row only when the picture leaves one free.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/status.h"
#include "platform/term/status_line.h"

namespace eq {
namespace {

const std::string camera = "(-320,240)-(319,-239) step 100";  // 30 columns
const Status view{camera, {"arrows/Home/End/PgUp/PgDn pan", "+ - zoom", "ESC menu"}, {}};

TEST(Status, JoinsThePartsThatHoldSomething) {
  struct Case {
    const char* name;
    Status parts;
    std::string want;
  };
  const Case cases[] = {
      {"the view", view,
       camera + " \xFA arrows/Home/End/PgUp/PgDn pan \xFA + - zoom \xFA ESC menu"},
      {"progress", Status{camera, {}, "drawing 40%"}, camera + " \xFA drawing 40%"},
      {"keys and progress", Status{"c", {"k1", "", "k2"}, "p"}, "c \xFA k1 \xFA k2 \xFA p"},
      {"no camera", Status{"", {"k"}, ""}, "k"},
      {"nothing", Status{}, ""},
      {"a note after the camera", Status{"c", {"k"}, "p", {"h"}, "n"},
       "c \xFA n \xFA h \xFA k \xFA p"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(join_status(c.parts), c.want);
  }
}

// The pieces joined by middle dots, as the wanted lines are written.
std::string dots(std::initializer_list<std::string_view> pieces) {
  std::string out;
  for (const std::string_view p : pieces) {
    if (!out.empty()) out += " \xFA ";
    out += p;
  }
  return out;
}

TEST(Status, FitsTheRoomByDroppingTheLongestPartButTheFirst) {
  struct Case {
    Status parts;
    std::size_t room;
    std::string want;
  };
  const std::string pan = "arrows/Home/End/PgUp/PgDn pan";
  const std::string inverted = "(319,240)-(-320,-239) step 100";
  const std::string note = "window inverted: - widens it";
  Status wrong = view;
  wrong.camera = inverted;
  wrong.note = note;
  const Case cases[] = {
      {view, 84, dots({camera, pan, "+ - zoom", "ESC menu"})},
      // 80 columns: the pan keys stay, and of the other two as long the first goes.
      {view, 83, dots({camera, pan, "ESC menu"})},
      {view, 73, dots({camera, pan, "ESC menu"})},
      {view, 72, dots({camera, pan})},
      {view, 62, dots({camera, pan})},
      {view, 61, camera},  // the pan keys go last
      {view, 40, camera},
      {view, 20, "(-320,240)-(319,-239"},  // the first part alone is cut
      {view, 0, ""},
      {Status{camera, {}, "drawing figures 1 to 64, 7%"}, 60,
       dots({camera, "drawing figures 1 to 64, 7%"})},
      {Status{camera, {}, "drawing figures 1 to 64, 7%"}, 59, camera},
      {Status{"", {"ab", "abcd", "abc"}, ""}, 9,
       dots({"ab", "abc"})},  // the first that shows stays
      {Status{"", {"abc", "abcd", "ab"}, ""}, 9, dots({"abc", "ab"})},  // the first group stays
      {Status{"a", {"abc", "abc"}, ""}, 9,
       dots({"a", "abc"})},  // the same text in a later group goes
      {Status{}, 10, ""},
      // A window that draws nothing: the note follows the camera, and stays
      // with the pan keys after the other groups have gone.
      {wrong, 200, dots({inverted, note, pan, "+ - zoom", "ESC menu"})},
      {wrong, 93, dots({inverted, note, pan})},
      {wrong, 92, dots({inverted, note})},
      {wrong, 79, dots({inverted, note})},  // 80 columns
      {wrong, 60, inverted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(join_status(c.parts) + " in " + std::to_string(c.room));
    EXPECT_EQ(fit_status(c.parts, c.room), c.want);
  }
}

TEST(Status, WrittenOnTheLastRowInAllButTheLastColumn) {
  const Status parts{"ab", {"cdef"}, {}};
  EXPECT_EQ(status_line(parts, Area{10, 24, 0, 0}), "\x1b[24;1H\x1b[0m\x1b[2Kab \xC2\xB7 cdef");
  EXPECT_EQ(status_line(parts, Area{9, 3, 0, 0}), "\x1b[3;1H\x1b[0m\x1b[2Kab");
  EXPECT_EQ(status_line(parts, Area{1, 5, 0, 0}), "\x1b[5;1H\x1b[0m\x1b[2K");
  EXPECT_EQ(status_line(parts, Area{80, 1, 0, 0}), "") << "no row is left beside the picture";
}

}  // namespace
}  // namespace eq
