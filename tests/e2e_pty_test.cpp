// The built eqplot in a pseudo-terminal, driven as a person would drive it:
// keys typed one at a time, each after the screen has asked for it, and the
// store checked byte for byte afterwards. The terminal answers no graphics
// query and there is no display, so the figure view is drawn in block symbols.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/screen.h"
#include "platform/term/presentation.h"
#include "support/pty.h"
#include "support/ref_raster.h"
#include "support/run_program.h"
#include "support/store_files.h"

namespace {

using eqtest::Pty;
using eqtest::read_bytes;
using eqtest::record_bytes;

// Runs eqplot in dir with standard input from /dev/null; its output and status.
eqtest::Ran run_detached(const std::string& dir) {
  return eqtest::run_shell("cd '" + dir + "' && '" + EQPLOT_BIN + "' </dev/null 2>&1");
}

const char* const choice = eqtest::menu_prompt;

TEST(E2ePty, AddListRemoveQuitAsAPersonWould) {
  eqtest::TempDir dir;
  Pty t({EQPLOT_BIN}, eqtest::eqplot_start(dir.path.string()));
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_for("M E N U"));
  ASSERT_TRUE(t.wait_for(choice));

  // Choice 1, one answer per line; the blur prompt's shades come out as UTF-8.
  t.send("1");
  ASSERT_TRUE(t.wait_for("Enter Eqn : "));
  t.send("(x)=(y)\r");
  ASSERT_TRUE(t.wait_for("\u2591\u2592\u2593Blurness\u2593\u2592\u2591( Max LHS & RHS Difference"));
  t.send("0.5\r");
  ASSERT_TRUE(t.wait_for("( Enter Code ) ? "));
  t.send("4\r");
  ASSERT_TRUE(t.wait_for("Added Fig"));
  t.send(" ");
  ASSERT_TRUE(t.wait_for(choice));

  // Choice 1 again, with the blur typed ahead on the equation's line and a
  // colour out of range first.
  t.send("1");
  ASSERT_TRUE(t.wait_for("Enter Eqn : "));
  t.send("(y)=(1) 0\r");
  ASSERT_TRUE(t.wait_for("( Enter Code ) ? "));
  t.send("16\r");
  ASSERT_TRUE(t.wait_for("( Enter Code ) ? "));
  t.send("15\r");
  ASSERT_TRUE(t.wait_for("Added Fig"));
  t.send("x");
  ASSERT_TRUE(t.wait_for(choice));

  // While it runs, a second eqplot in the same folder is turned away.
  const eqtest::Ran second = run_detached(dir.path.string());
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.out.find("in use"), std::string::npos) << second.out;

  // Choice 2 lists both, one key per record and one at the end.
  t.send("2");
  ASSERT_TRUE(t.wait_for("Eqn : (x)=(y)\tBlur Difference : 0.500000\tColor : Red"));
  t.send(" ");
  ASSERT_TRUE(t.wait_for("Eqn : (y)=(1)\tBlur Difference : 0.000000\tColor : White"));
  t.send(" ");
  ASSERT_TRUE(t.wait_for("Displayed all"));
  t.send(" ");
  ASSERT_TRUE(t.wait_for(choice));

  // Choice 3: Del on the first record, then ESC on the next.
  t.send("3");
  ASSERT_TRUE(t.wait_for("Eqn : (x)=(y)"));
  ASSERT_TRUE(t.wait_for("ESC Key"));
  t.send("\x1b[3~");
  ASSERT_TRUE(t.wait_for("Deleted\t [ OK ]"));
  ASSERT_TRUE(t.wait_for("Eqn : (y)=(1)"));
  ASSERT_TRUE(t.wait_for("ESC Key"));
  t.send("\x1b");
  ASSERT_TRUE(t.wait_for("Listed All EQNs"));
  t.send(" ");
  ASSERT_TRUE(t.wait_for(choice));

  t.send("\x1b");
  EXPECT_EQ(t.finish(), 0);
  EXPECT_EQ(read_bytes(dir.file("eqns.dat")), record_bytes("(y)=(1)", 15, 0.0f));
  for (const auto& e : std::filesystem::directory_iterator(dir.path))  // no work file is left
    EXPECT_TRUE(e.path().filename() == "eqns.dat" || e.path().filename() == "eqns.dat.undo")
        << e.path();
}

// Under a file size limit of 1024 bytes (the shell's ulimit counts blocks of
// 512), an Add that would pass it fails as on a full disk: the menu says so
// and goes on, and the store is as it was, with no half record at its end.
TEST(E2ePty, AnAddPastTheFileSizeLimitFailsAndLeavesTheStoreAsItWas) {
  eqtest::TempDir dir;
  std::string before;
  for (int i = 0; i < 4; ++i) before += record_bytes("(y)=(" + std::to_string(i) + ")", 1, 0.0f);
  eqtest::write_bytes(dir.file("eqns.dat"), before);
  Pty t({"/bin/sh", "-c", "ulimit -f 2 && exec \"$0\"", EQPLOT_BIN},
        eqtest::eqplot_start(dir.path.string()));
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_for(choice));
  t.send("1");
  ASSERT_TRUE(t.wait_for("Enter Eqn : "));
  t.send("(x)=(y)\r");
  ASSERT_TRUE(t.wait_for("Difference in this EQN ) : "));
  t.send("0.5\r");
  ASSERT_TRUE(t.wait_for("( Enter Code ) ? "));
  t.send("4\r");
  ASSERT_TRUE(t.wait_for("The Eqn could not be written to the Data File: not added"));
  t.send(" ");
  ASSERT_TRUE(t.wait_for(choice));
  EXPECT_EQ(read_bytes(dir.file("eqns.dat")), before);
  t.send("\x1b");
  EXPECT_EQ(t.finish(), 0);
  EXPECT_EQ(read_bytes(dir.file("eqns.dat")), before);
}

// The camera's corners, in the order startx, starty, endx, endy.
struct Corners {
  std::int32_t sx, sy, ex, ey;
};

struct Figure {
  const char* eqn;
  const char* blur;  // as typed
  float blur_value;
  const char* color;  // as typed
  std::int16_t color_value;
};

const Figure figures[] = {
    {"((x*x)+(y*y))=(10000)", "150", 150.0f, "4", 4},  // a red ring of radius 100
    {"(y)=(x)", "0", 0.0f, "2", 2},                    // a green diagonal
};

// The block frame an 80 x 30 terminal must show for one redraw over the
// camera: the axes and the figures drawn by the literal rasteriser, in their
// order (a cell where colours meet shows the one painted last).
std::string want_frame(const Corners& c) {
  eq::Screen s;
  eq::ref_main1(s, c.sx, c.sy, c.ex, c.ey, eq::ref_holds("(y)=(0)", 0), 15);
  eq::ref_main1(s, c.sx, c.sy, c.ex, c.ey, eq::ref_holds("(x)=(0)", 0), 15);
  eq::note_painted(s, 15);
  for (const Figure& f : figures) {
    eq::ref_main1(s, c.sx, c.sy, c.ex, c.ey, eq::ref_holds(f.eqn, f.blur_value), f.color_value);
    eq::note_painted(s, f.color_value);
  }
  return eq::blocks_presentation()->frame(s, eq::Area{80, 30, 0, 0});
}

// The whole block frames written from position from on: each starts by
// resetting the attributes and moving the cursor to the picture's top left
// (its 77 columns of the screen's shape over 29 rows start in column 2), and
// ends by resetting them.
std::vector<std::string> block_frames(const std::string& out, std::size_t from) {
  const std::string open = "\x1b[0m\x1b[1;2H";
  const std::string close = "\x1b[0m";
  std::vector<std::string> frames;
  for (std::size_t at = out.find(open, from); at != std::string::npos; at = out.find(open, at)) {
    const std::size_t end = out.find(close, at + open.size());
    if (end == std::string::npos) break;
    frames.push_back(out.substr(at, end + close.size() - at));
    at = end + close.size();
  }
  return frames;
}

TEST(E2ePty, TheViewsKeysMoveTheCameraThatChoice5Shows) {
  eqtest::TempDir dir;
  Pty t({EQPLOT_BIN}, eqtest::eqplot_start(dir.path.string()));
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_for(choice));
  for (const Figure& f : figures) ASSERT_TRUE(eqtest::add_figure(t, f.eqn, f.blur, f.color));

  // A camera of 640 x 480 points off the origin, and a step of 30 typed as
  // -30: three quarters of it is 22.5, so every zoom truncates.
  t.send("5");
  ASSERT_TRUE(t.wait_for("[ Y / N ] ? "));
  t.send("y");
  ASSERT_TRUE(t.wait_for("Corner's (x,y) coordinates ..."));
  t.send("-330 250\r");
  ASSERT_TRUE(t.wait_for("Corner's (x,y) coordinates ..."));
  t.send("309 -229\r");
  ASSERT_TRUE(t.wait_for("how many Points ? "));
  t.send("-30\r");
  ASSERT_TRUE(t.wait_for("Settings Changed"));
  ASSERT_TRUE(t.wait_for("Main MENU ..."));
  t.send(" ");
  ASSERT_TRUE(t.wait_for(choice));

  // The view starts with its prompt drawn over a black screen.
  std::size_t mark = t.out().size();
  t.send("4");
  ASSERT_TRUE(t.wait_until(
      [&] {
        const auto frames = block_frames(t.out(), mark);
        return !frames.empty() &&
               frames.back().find("Press Enter Key to display") != std::string::npos;
      },
      15000))
      << "no block frame with the prompt";
  EXPECT_NE(t.out().find("\x1b[?1049h", mark), std::string::npos) << "not on the alternate screen";
  const std::size_t view_start = mark;

  // Each key with the camera it must leave, worked out by hand from the key
  // map (pans by m = 30) and the zoom rule: x edges by m, y edges by
  // T(e +- 22.5), truncated toward zero.
  struct Step {
    const char* key;
    const char* name;
    bool redraws;
    Corners cam;
  };
  const Step steps[] = {
      {"\r", "Enter", true, {-330, 250, 309, -229}},
      {"\x1b[C", "Right", true, {-300, 250, 339, -229}},
      {"\x1bOA", "Up (application mode)", true, {-300, 280, 339, -199}},
      {"5", "5, not in the map", false, {-300, 280, 339, -199}},
      {"+", "plus", true, {-270, 257, 309, -176}},  // 280 - 22.5 = 257.5; -199 + 22.5 = -176.5
      {"\x1b[B", "Down", true, {-270, 227, 309, -206}},
      {"-", "minus", true, {-300, 249, 339, -228}},  // 227 + 22.5 = 249.5; -206 - 22.5 = -228.5
      {"\x1b[H", "Home", true, {-330, 279, 309, -198}},
      {"K", "capital K, as Left", true, {-360, 279, 279, -198}},
  };
  int redraws = 0;
  for (const Step& s : steps) {
    mark = t.out().size();
    t.send(s.key);
    if (!s.redraws) continue;
    ++redraws;
    const std::string want = want_frame(s.cam);
    ASSERT_TRUE(t.wait_until(
        [&] {
          for (const std::string& f : block_frames(t.out(), mark))
            if (f == want) return true;
          return false;
        },
        30000))
        << "after " << s.name << " the terminal does not show the picture of (" << s.cam.sx << ","
        << s.cam.sy << ")-(" << s.cam.ex << "," << s.cam.ey << "); "
        << block_frames(t.out(), mark).size() << " other frames came";
  }
  // The prompt, then one frame per key that redraws: none for the 5.
  EXPECT_EQ(block_frames(t.out(), view_start).size(), static_cast<std::size_t>(1 + redraws));
  EXPECT_NE(t.out().find("\u2580", view_start), std::string::npos) << "no half blocks drawn";

  // ESC leaves the alternate screen, and the menu comes back in text mode.
  mark = t.out().size();
  t.send("\x1b");
  ASSERT_TRUE(t.wait_for("\x1b[?1049l", 15000));
  ASSERT_TRUE(t.wait_for("M E N U"));
  ASSERT_TRUE(t.wait_for(choice));
  EXPECT_EQ(block_frames(t.out(), mark).size(), 0u);

  // Choice 5 shows the camera the keys left, and the step typed before.
  const Corners& last = steps[std::size(steps) - 1].cam;
  t.send("5");
  ASSERT_TRUE(
      t.wait_for("\u263b(" + std::to_string(last.sx) + "," + std::to_string(last.sy) + ")"));
  ASSERT_TRUE(
      t.wait_for("\t\t\t\u263b(" + std::to_string(last.ex) + "," + std::to_string(last.ey) + ")"));
  ASSERT_TRUE(t.wait_for("by : 30"));
  ASSERT_TRUE(t.wait_for("[ Y / N ] ? "));
  t.send("n");
  ASSERT_TRUE(t.wait_for("Main MENU ..."));
  t.send(" ");
  ASSERT_TRUE(t.wait_for(choice));
  t.send("\x1b");
  EXPECT_EQ(t.finish(), 0) << t.out().substr(t.out().size() -
                                             std::min<std::size_t>(t.out().size(), 2000));
}

// Keys typed during a long redraw wait in the terminal until it ends, and are
// then read in the order typed, each doing what it does: ESC leaves the view
// (a second one ends the program), and an ESC the program was still waiting
// on when the redraw began is the ESC key, not Alt with the key typed after
// it. The redraw, of 400000 x 300000 points on one thread, shows its progress
// on the status line; the keys are typed once it does.
TEST(E2ePty, KeysTypedDuringARedrawAreReadAfterItInTheOrderTyped) {
  struct Queued {
    const char* name;
    std::string start;               // the keys that start the redraw, sent together
    std::vector<std::string> typed;  // then typed one by one during it
    bool ends;                       // the last key ends the program; else the menu waits
  };
  const Queued cases[] = {
      {"ESC, ESC", "\r", {"\x1b", "\x1b"}, true},
      {"ESC, a blank", "\r", {"\x1b", " "}, false},  // the blank is no choice: the menu again
      {"Enter and ESC together, then x", "\r\x1b", {"x"}, false},  // not Alt+X, which zooms out
  };
  for (const Queued& q : cases) {
    SCOPED_TRACE(q.name);
    eqtest::TempDir dir;
    eqtest::write_bytes(dir.file("eqns.dat"), record_bytes("(((x*x)+(y*y))%(97))=(0)", 14, 0.0f) +
                                                  record_bytes("((x*x)-(y*y))=(3600)", 13, 80.0f));
    Pty t({EQPLOT_BIN}, eqtest::eqplot_start(dir.path.string(), {"EQPLOT_THREADS=1"}));
    ASSERT_TRUE(t.wait_for(choice));
    t.send("5");
    ASSERT_TRUE(t.wait_for("[ Y / N ] ? "));
    t.send("y");
    ASSERT_TRUE(t.wait_for("Corner's (x,y) coordinates ..."));
    t.send("-200000 150000\r");
    ASSERT_TRUE(t.wait_for("Corner's (x,y) coordinates ..."));
    t.send("199999 -150000\r");
    ASSERT_TRUE(t.wait_for("how many Points ? "));
    t.send("100\r");
    ASSERT_TRUE(t.wait_for("Main MENU ..."));
    t.send(" ");
    ASSERT_TRUE(t.wait_for(choice));
    t.send("4");
    ASSERT_TRUE(t.wait_for("\x1b[2K(-200000,150000)-(199999,-150000) step 100"));

    const std::size_t mark = t.out().size();
    t.send(q.start);
    ASSERT_TRUE(t.wait_from(mark, "step 100 \u00b7 drawing ", 60000)) << "no redraw in progress";
    for (const std::string& k : q.typed) {
      t.send(k);
      t.pump(50);
    }
    ASSERT_TRUE(t.wait_from(mark, "M E N U", 60000)) << "the view was not left";
    const std::size_t menu = t.out().find("M E N U", mark);
    // The status line the redraw ends with (the keys after the camera: at
    // 80 columns the pan keys), and nothing drawn after it.
    const std::size_t drawn =
        t.out().find("step 100 \u00b7 arrows/Home", t.out().find(" drawing ", mark));
    ASSERT_LT(drawn, menu);
    EXPECT_EQ(t.out().find(" drawing ", drawn), std::string::npos) << "a second redraw";
    if (!q.ends) {
      ASSERT_TRUE(t.wait_from(menu + 1, "M E N U", 10000)) << "the last key brings the menu back";
      ASSERT_TRUE(t.wait_from(t.out().find("M E N U", menu + 1), choice));
      t.send("\x1b");
    }
    EXPECT_EQ(t.finish(30000), 0);
  }
}

// The status line on the terminal's last row, below the block picture, after
// a redraw: the camera, its step and the keys, as many of the keys as the
// width leaves room for (the pan keys last, of the others the longest
// first), never into the last column.
TEST(E2ePty, TheStatusLineFitsTheTerminalsLastRow) {
  struct Width {
    int cols;
    const char* shows;
  };
  const Width widths[] = {
      {120,
       "(-320,240)-(319,-239) step 100 \u00b7 arrows/Home/End/PgUp/PgDn pan \u00b7 + - zoom "
       "\u00b7 ESC menu"},
      {80, "(-320,240)-(319,-239) step 100 \u00b7 arrows/Home/End/PgUp/PgDn pan \u00b7 ESC menu"},
      {60, "(-320,240)-(319,-239) step 100"},
      {40, "(-320,240)-(319,-239) step 100"},
      {20, "(-320,240)-(319,-23"},
  };
  for (const Width& w : widths) {
    SCOPED_TRACE(w.cols);
    eqtest::TempDir dir;
    eqtest::PtyStart how = eqtest::eqplot_start(dir.path.string());
    how.cols = w.cols;
    Pty t({EQPLOT_BIN}, how);
    ASSERT_TRUE(t.wait_for(choice));
    const std::string line = std::string("\x1b[30;1H\x1b[0m\x1b[2K") + w.shows;
    t.send("4");
    ASSERT_TRUE(t.wait_for(line)) << "as the view opens";
    const std::size_t mark = t.out().size();
    t.send("\r");
    ASSERT_TRUE(t.wait_from(mark, line)) << "after the redraw";
    const std::size_t after = t.out().find(line, mark) + line.size();
    EXPECT_TRUE(t.out().compare(after, 1, "\x1b") == 0 || after == t.out().size())
        << "nothing more on the line";
    t.send("\x1b\x1b");
    EXPECT_EQ(t.finish(), 0);
  }
}

// A terminal that says it has 65535 x 65535 cells gets the block picture at
// its largest useful size, 640 x 240 cells centred in it, drawn at once and
// within a small memory, and the status line on its last row.
TEST(E2ePty, AHugeTerminalGetsABlockPictureOfAtMost640x240Cells) {
  eqtest::TempDir dir;
  eqtest::PtyStart how = eqtest::eqplot_start(dir.path.string());
  how.cols = how.rows = 65535;
  how.max_memory = std::size_t{1} << 30;
  Pty t({EQPLOT_BIN, "--screen", "blocks"}, how);
  ASSERT_TRUE(t.wait_for(choice));
  t.send("4");
  // The picture's first row starts at row (65534 - 240) / 2 and column
  // (65535 - 640) / 2, counted from 0.
  const std::string open = "\x1b[0m\x1b[32648;32448H";
  const std::string status = "\x1b[65535;1H\x1b[0m\x1b[2K(-320,240)-(319,-239) step 100";
  ASSERT_TRUE(t.wait_until(
      [&] {
        const std::size_t at = t.out().find(open);
        return at != std::string::npos && t.out().find(status, at) != std::string::npos;
      },
      20000))
      << "no frame in time";
  const std::size_t at = t.out().find(open);
  const std::size_t end = t.out().find(status, at);
  EXPECT_LT(end - at, std::size_t{4} << 20) << "the frame's bytes";
  EXPECT_EQ(t.out().find("\x1b[32889;", at), std::string::npos) << "a row past the 240th";
  EXPECT_NE(t.out().find("\x1b[32887;32448H", at), std::string::npos) << "the 240th row";
  t.send("\x1b\x1b");
  EXPECT_EQ(t.finish(), 0);
}

// A store eqplot cannot open: the console's message, the terminal restored,
// and then one line on standard error that names the file and the system's
// reason; the status stays 0. A mode of 000 does not bind root; a file of the
// kernel's that refuses to be opened for writing, even by root, stands in.
TEST(E2ePty, AStoreThatCannotBeOpenedIsNamedOnStandardErrorAfterTheRestore) {
  eqtest::TempDir dir;
  const std::string path = dir.file("eqns.dat");
  eqtest::write_bytes(path, "");
  chmod(path.c_str(), 0);
  if (access(path.c_str(), W_OK) == 0) {
    const char* ro = "/sys/kernel/uevent_seqnum";
    const int fd = open(ro, O_RDWR | O_CLOEXEC);
    if (fd >= 0) close(fd);
    if (fd >= 0 || access(ro, R_OK) != 0) GTEST_SKIP() << "no store this user cannot write";
    std::filesystem::remove(path);
    std::filesystem::create_symlink(ro, path);
  }
  Pty t({EQPLOT_BIN}, eqtest::eqplot_start(dir.path.string()));
  ASSERT_TRUE(t.wait_end());
  EXPECT_TRUE(WIFEXITED(t.status()) && WEXITSTATUS(t.status()) == 0) << t.status();
  const std::string& out = t.out();
  const std::size_t said = out.find("\r\nData File creation Error");
  const std::size_t restored = out.find("\x1b[?1036r", said);
  ASSERT_NE(said, std::string::npos) << out;
  ASSERT_NE(restored, std::string::npos) << out;
  EXPECT_EQ(out.substr(restored), "\x1b[?1036r\r\neqplot: eqns.dat: Permission denied\r\n");
}

// --screen and EQPLOT_SCREEN pick the presentation, the option over the
// variable; a choice the terminal cannot show says why and ends with status
// 1 before the menu, a name that is none ends with 2 (the option's) or 1 (the
// variable's). The test's terminal answers the query only as a case says.
TEST(E2ePty, TheScreenOptionAndVariablePickThePresentation) {
  constexpr const char* query = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[?1016$p\x1b[c";
  constexpr const char* kitty_yes = "\x1b_Gi=31;OK\x1b\\\x1b[?62;c";
  constexpr const char* sixel_yes = "\x1b[?62;4c";
  constexpr const char* blocks_frame = "\x1b[0m\x1b[1;2H";  // 77 x 29 cells from column 2
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    const char* reply;  // the terminal's answer to the query; null: no query is expected
    const char* shows;  // a mark of the presentation after Enter in the view; null: refused
    const char* says;   // what a refusal says
    int status;
  };
  const Case cases[] = {
      {"--screen blocks", {"--screen", "blocks"}, {}, nullptr, blocks_frame, "", 0},
      {"EQPLOT_SCREEN=blocks", {}, {"EQPLOT_SCREEN=blocks"}, nullptr, blocks_frame, "", 0},
      {"--screen=kitty, answered", {"--screen=kitty"}, {}, kitty_yes, "\x1b_Ga=T,f=100", "", 0},
      {"EQPLOT_SCREEN=sixel, answered",
       {},
       {"EQPLOT_SCREEN=sixel"},
       sixel_yes,
       "\x1bP0;1;0q",
       "",
       0},
      {"the option over the variable",
       {"--screen", "blocks"},
       {"EQPLOT_SCREEN=kitty"},
       nullptr,
       blocks_frame,
       "",
       0},
      // Unset: the best there is, asked when the view opens; here blocks.
      {"an empty variable", {}, {"EQPLOT_SCREEN="}, nullptr, blocks_frame, "", 0},
      {"--screen kitty, unanswered",
       {"--screen", "kitty"},
       {},
       "",
       nullptr,
       "eqplot: --screen kitty: the terminal does not answer that it shows kitty graphics",
       1},
      {"EQPLOT_SCREEN=sixel, no sixels",
       {},
       {"EQPLOT_SCREEN=sixel"},
       "\x1b[?62;1;6c",
       nullptr,
       "eqplot: EQPLOT_SCREEN sixel: the terminal does not answer that it shows sixels",
       1},
      {"--screen window, no display",
       {"--screen", "window"},
       {},
       nullptr,
       nullptr,
       "eqplot: --screen window: no window can open",
       1},
      {"--screen of no such name",
       {"--screen", "vga"},
       {},
       nullptr,
       nullptr,
       "eqplot: --screen takes kitty, sixel, window or blocks, not \"vga\"",
       2},
      {"EQPLOT_SCREEN of no such name",
       {},
       {"EQPLOT_SCREEN=ega"},
       nullptr,
       nullptr,
       "eqplot: EQPLOT_SCREEN is kitty, sixel, window or blocks, not \"ega\"",
       1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    eqtest::TempDir dir;
    std::vector<std::string> args = {EQPLOT_BIN};
    args.insert(args.end(), k.args.begin(), k.args.end());
    Pty t(args, eqtest::eqplot_start(dir.path.string(), k.env));
    ASSERT_TRUE(t.started());
    if (k.reply) {
      ASSERT_TRUE(t.wait_from(0, query));
      t.send(k.reply);
    }
    if (!k.shows) {
      ASSERT_TRUE(t.wait_end());
      EXPECT_TRUE(WIFEXITED(t.status()) && WEXITSTATUS(t.status()) == k.status) << t.status();
      EXPECT_NE(t.out().find(k.says), std::string::npos) << t.out();
      EXPECT_EQ(t.out().find(choice), std::string::npos) << "the menu never shows";
      continue;
    }
    ASSERT_TRUE(t.wait_for(choice));
    t.send("4");
    ASSERT_TRUE(t.wait_for("\x1b[2K(-320,240)-(319,-239) step 100")) << "the view's status line";
    const std::size_t mark = t.out().size();
    t.send("\r");
    EXPECT_TRUE(t.wait_from(mark, k.shows));
    const bool best = k.args.empty() && k.env.front() == "EQPLOT_SCREEN=";
    if (!k.reply && !best) {
      EXPECT_EQ(t.out().find(query), std::string::npos) << "nothing was asked";
    }
    t.send("\x1b\x1b");
    EXPECT_EQ(t.finish(), 0);
  }
}

// Block symbols need a terminal to draw on: with standard output a pipe,
// --screen blocks is refused before the menu.
TEST(E2ePty, BlocksAreRefusedWithoutATerminal) {
  eqtest::TempDir dir;
  const eqtest::Ran r = eqtest::run_program({EQPLOT_BIN, "--screen", "blocks"}, dir.path.string());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "eqplot: --screen blocks: standard output is not a terminal\n");
  EXPECT_EQ(r.out, "");
}

}  // namespace
