// The built eqplot in a pseudo-terminal with the mouse: the terminal is
// asked for mouse reports only while the figure view shows, and told to stop
// on every way out of it (ESC back to the menu, Ctrl+Z until the resume, a
// deadly signal); reports typed into the terminal drag and zoom the picture,
// and choice 5 shows the camera they left. The terminal answers no query and
// tells no pixel size, so the view is a block picture of 77 x 29 cells from
// column 2, and the reports come in cells.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/pty.h"
#include "support/store_files.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using eqtest::Pty;

const char* const choice = eqtest::menu_prompt;
constexpr const char* mouse_on = "\x1b[?1002h\x1b[?1003h\x1b[?1006h";
constexpr const char* mouse_off = "\x1b[?1016l\x1b[?1006l\x1b[?1003l\x1b[?1002l";
constexpr const char* alt_off = "\x1b[0m\x1b[?25h\x1b[?1049l";

std::string read_text(const std::string& path) {
  std::ifstream f(path);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// The state letter of a process (T: stopped).
char proc_state(pid_t pid) {
  const std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

// eqplot under the stand-in shell: the job is its child.
pid_t job_of(const Pty& p) {
  const std::string kids = read_text("/proc/" + std::to_string(p.pid()) + "/task/" +
                                     std::to_string(p.pid()) + "/children");
  return static_cast<pid_t>(std::atoi(kids.c_str()));
}

std::size_t count(const std::string& s, std::string_view what, std::size_t from = 0) {
  std::size_t n = 0;
  for (std::size_t at = s.find(what, from); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

TEST(E2ePtyMouse, TheMouseIsOnOnlyWhileTheViewShows) {
  enum class Out { esc, ctrl_z, sigterm };
  struct Way {
    const char* name;
    Out out;
  };
  const Way ways[] = {{"ESC", Out::esc}, {"Ctrl+Z", Out::ctrl_z}, {"SIGTERM", Out::sigterm}};
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    eqtest::TempDir dir;
    eqtest::PtyStart how = eqtest::eqplot_start(dir.path.string());
    how.job_control = w.out == Out::ctrl_z;
    Pty t({EQPLOT_BIN}, how);
    ASSERT_TRUE(t.wait_for(choice));
    EXPECT_EQ(t.out().find("\x1b[?100"), std::string::npos) << "no mouse at the menu";
    const std::size_t menu = t.out().size();
    t.send("4");
    ASSERT_TRUE(t.wait_from(menu, "Press Enter Key to display"));
    ASSERT_TRUE(t.wait_from(menu, mouse_on));
    EXPECT_LT(t.out().find("\x1b[?1049h", menu), t.out().find(mouse_on, menu))
        << "on once the picture shows";
    t.settle();
    const std::size_t view = t.out().size();
    switch (w.out) {
      case Out::esc: {
        t.send("\x1b");
        ASSERT_TRUE(t.wait_from(view, "M E N U"));
        ASSERT_TRUE(t.wait_for(choice));
        const std::size_t off = t.out().find(mouse_off, view);
        ASSERT_NE(off, std::string::npos);
        EXPECT_LT(off, t.out().find(alt_off, view)) << "off before the text screen is back";
        EXPECT_EQ(t.out().find(mouse_on, view), std::string::npos);
        t.send("\x1b");
        EXPECT_EQ(t.finish(), 0);
        EXPECT_EQ(count(t.out(), mouse_off, view), 1u) << "turned off once";
        break;
      }
      case Out::ctrl_z: {
        const pid_t job = job_of(t);
        ASSERT_GT(job, 0);
        t.send("\x1a");
        const auto end = Clock::now() + 5s;
        while (proc_state(job) != 'T' && Clock::now() < end) t.pump(10);
        ASSERT_EQ(proc_state(job), 'T');
        t.pump(50);
        EXPECT_NE(t.out().find(std::string(mouse_off) + alt_off, view), std::string::npos)
            << "off while stopped";
        const std::size_t stopped = t.out().size();
        kill(job, SIGCONT);
        ASSERT_TRUE(t.wait_from(stopped, mouse_on)) << "on again as the view still shows";
        t.settle();
        const std::size_t resumed = t.out().size();
        t.send("\x1b");
        ASSERT_TRUE(t.wait_from(resumed, mouse_off));
        ASSERT_TRUE(t.wait_for(choice));
        kill(job, SIGTERM);
        ASSERT_TRUE(t.wait_end());
        break;
      }
      case Out::sigterm:
        kill(t.pid(), SIGTERM);
        ASSERT_TRUE(t.wait_end());
        EXPECT_NE(t.out().find(std::string(mouse_off) + alt_off, view), std::string::npos);
        break;
    }
  }
}

// A drag by report: the press in cell (40, 15) is screen pixel (320, 240),
// the move to cell (50, 15) pixel (403, 240); at one point a pixel the
// camera goes 83 points left, sent in two reads.
TEST(E2ePtyMouse, ReportsDragTheCameraThatChoice5Shows) {
  eqtest::TempDir dir;
  Pty t({EQPLOT_BIN}, eqtest::eqplot_start(dir.path.string()));
  ASSERT_TRUE(t.wait_for(choice));
  t.send("4");
  ASSERT_TRUE(t.wait_for(mouse_on));
  t.send("\r");
  ASSERT_TRUE(t.wait_for("\x1b[2K(-320,240)-(319,-239) step 100"));
  t.settle();
  t.send("\x1b[<0;40;15M\x1b[<32;45;15M");
  t.pump(100);
  t.send("\x1b[<32;50;15M\x1b[<0;50;15m");
  ASSERT_TRUE(t.wait_for("\x1b[2K(-403,240)-(236,-239) step 100", 15000)) << "dragged";
  t.settle();
  t.send("\x1b");
  ASSERT_TRUE(t.wait_for(choice));
  t.send("5");
  ASSERT_TRUE(t.wait_for("\u263b(-403,240)"));
  ASSERT_TRUE(t.wait_for("\u263b(236,-239)"));
  ASSERT_TRUE(t.wait_for("[ Y / N ] ? "));
  t.send("n");
  ASSERT_TRUE(t.wait_for("Main MENU ..."));
  t.send(" ");
  ASSERT_TRUE(t.wait_for(choice));
  t.send("\x1b");
  EXPECT_EQ(t.finish(), 0);
}

}  // namespace
