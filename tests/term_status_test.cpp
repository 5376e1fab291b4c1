// The status line as each back end shows it: the parts joined with a middle
// dot, empty ones left out; fitted to the terminal's row by dropping the
// longest part but the first until the line fits, then cutting the first;
// and written on the last row only when the picture leaves one free.
#include <gtest/gtest.h>

#include <string>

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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(join_status(c.parts), c.want);
  }
}

TEST(Status, FitsTheRoomByDroppingTheLongestPartButTheFirst) {
  struct Case {
    Status parts;
    std::size_t room;
    std::string want;
  };
  const Case cases[] = {
      {view, 84, camera + " \xFA arrows/Home/End/PgUp/PgDn pan \xFA + - zoom \xFA ESC menu"},
      {view, 83, camera + " \xFA + - zoom \xFA ESC menu"},  // 80 columns: the pan keys go
      {view, 52, camera + " \xFA + - zoom \xFA ESC menu"},
      {view, 51, camera + " \xFA ESC menu"},  // of two as long, the first goes
      {view, 41, camera + " \xFA ESC menu"},
      {view, 40, camera},
      {view, 20, "(-320,240)-(319,-239"},  // the first part alone is cut
      {view, 0, ""},
      {Status{camera, {}, "drawing figures 1 to 64, 7%"}, 60,
       camera + " \xFA drawing figures 1 to 64, 7%"},
      {Status{camera, {}, "drawing figures 1 to 64, 7%"}, 59, camera},
      {Status{"", {"ab", "abcd", "abc"}, ""}, 9, "ab \xFA abc"},  // the first that shows stays
      {Status{}, 10, ""},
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
