// What a person types, and stored text shown back: equations that could
// never be drawn are refused by the menu and by eqtool add with the same
// words; the camera dialog's commas and refusals; stored bytes escaped by
// eqtool and shown as glyphs by eqplot; finite blurs only; and a last typed
// line without its line feed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "graphics/screen.h"
#include "platform/term/term.h"
#include "support/menu_script.h"

namespace {

using eqtest::blur_prompt;
using eqtest::colour_dialog;
using eqtest::pass;
using eqtest::read_bytes;
using eqtest::record_bytes;
using eqtest::write_bytes;

const std::string esc = "\x1b";
const std::string added = "Added Fig\nPress any Key to Continue...";
const std::string ask_eqn = "\nEnter Eqn : ";
const std::string hint = "; type it without blanks, e.g. ((x*x)+(y*y))=(2500)";

struct Ran {
  int status = -1;
  std::string out, err;
};

// Runs a program with exactly these arguments in folder dir, input on its
// standard input; nothing passes through a shell.
Ran run_program(const std::vector<std::string>& argv, const std::string& dir,
                const std::string& input = "") {
  int in[2], out[2], err[2];
  Ran r;
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return r;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // The inputs are small: they fit the pipe, so writing them first cannot block.
  if (!input.empty()) {
    EXPECT_EQ(write(in[1], input.data(), input.size()), ssize_t(input.size()));
  }
  close(in[1]);
  pollfd p[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&r.out, &r.err};
  for (int open = 2; open > 0;) {
    if (poll(p, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (p[i].fd < 0 || !(p[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      const ssize_t n = read(p[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<std::size_t>(n));
      } else {
        close(p[i].fd);
        p[i].fd = -1;
        --open;
      }
    }
  }
  int st = 0;
  waitpid(pid, &st, 0);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

struct Tool : ::testing::Test {
  eqtest::TempDir dir;
  std::string path = dir.file("eqns.dat");
  Ran tool(std::vector<std::string> args, const std::string& file = "") {
    args.insert(args.begin(), EQTOOL_BIN);
    args.push_back("--file");
    args.push_back(file.empty() ? path : file);
    return run_program(args, dir.path.string());
  }
};

// The equations that can never be drawn, and the line that refuses each.
struct Refused {
  const char* text;
  std::string says;
};
const Refused refused[] = {
    {"y=x*x", "This Eqn cannot be drawn: its left side has no brackets" + hint},
    {"x+y=10", "This Eqn cannot be drawn: its left side has no brackets" + hint},
    {"(x*x)+(y*y)",
     "This Eqn cannot be drawn: it has no \"=\"" + hint + "\n" +
         "Hint: only a side's first bracket pair and the pairs inside it count: (y*y) is not "
         "evaluated."},
    {"(sin(x)*-2)=y",
     "This Eqn cannot be drawn: its right side has no brackets" + hint + "\n" +
         "Hint: one operator per bracket pair: of those read in (sin(x)*-2) the last, \"-\", is "
         "used. Hint: letters other than x and y take no part: \"sin\"."},
    {"(x*x+y*y)",
     "This Eqn cannot be drawn: it has no \"=\"" + hint + "\n" +
         "Hint: one operator per bracket pair: (x*x+y*y) ends after x*x, so \"+y*y\" is not "
         "read; give each operator a pair of its own."},
    {"x", "This Eqn cannot be drawn: it has no \"=\" and its left side has no brackets" + hint},
    {"(x)=y", "This Eqn cannot be drawn: its right side has no brackets" + hint},
    {"(x)=", "This Eqn cannot be drawn: its right side has no brackets" + hint},
    {"=(x)", "This Eqn cannot be drawn: its left side has no brackets" + hint},
    {"(y)=(1)(2)(3)(4)(5)(6)(7)(8)(9)(10)(11)",
     "This Eqn cannot be drawn: its right side has more than 10 bracket pairs" + hint},
    {"(((((((((((x)))))))))))=(y)",
     "This Eqn cannot be drawn: its left side has more than 10 bracket pairs" + hint},
    {"((((((((((x))))))))))=y",  // ten pairs are fine: the right side is the fault
     "This Eqn cannot be drawn: its right side has no brackets" + hint},
};

class MenuInput : public ::testing::Test, protected eqtest::MenuRun {};

TEST_F(MenuInput, AnEquationThatCannotBeDrawnIsRefusedWithItsLineAndAskedAgain) {
  for (const Refused& k : refused) {
    SCOPED_TRACE(k.text);
    eqtest::MenuRun r;
    r.plat.keys("1");
    r.plat.type(std::string(k.text) + " 7 3");  // the answers after it go with it
    r.plat.type("(x)=(y) 0.5 4");
    r.plat.keys("k");
    r.plat.keys(esc);
    EXPECT_EQ(r.run(), 0);
    EXPECT_EQ(r.plat.out, pass("1") + ask_eqn + k.text + " 7 3\n" + "\n" + k.says + ask_eqn +
                              "(x)=(y) 0.5 4\n" + blur_prompt + colour_dialog + added + pass(esc));
    EXPECT_EQ(read_bytes(r.path), record_bytes("(x)=(y)", 4, 0.5f));
  }
}

TEST_F(MenuInput, AnEquationTypedWithBlanksIsRefusedWholeAndTheHintSaysWhy) {
  plat.keys("1");
  plat.type("((x * x) + (y * y)) = (2500)");
  plat.type("((x*x)+(y*y))=(2500) 200 4");  // whole answers typed ahead still work
  plat.keys("k");
  plat.keys(esc);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(plat.out, pass("1") + ask_eqn + "((x * x) + (y * y)) = (2500)\n" +
                          "\nThis Eqn cannot be drawn: it has no \"=\"" + hint + ask_eqn +
                          "((x*x)+(y*y))=(2500) 200 4\n" + blur_prompt + colour_dialog + added +
                          pass(esc));
  EXPECT_EQ(read_bytes(path), record_bytes("((x*x)+(y*y))=(2500)", 4, 200.0f));
}

TEST_F(Tool, AddRefusesWhatTheMenuRefusesWithTheSameWords) {
  for (const Refused& k : refused) {
    SCOPED_TRACE(k.text);
    const Ran r = tool({"add", k.text, "1", "1"});
    EXPECT_EQ(r.status, 1);
    std::string says = "eqtool: " + k.says + "\n";  // a hint line is said by eqtool too
    if (const auto nl = says.find('\n'); nl + 1 < says.size()) says.insert(nl + 1, "eqtool: ");
    EXPECT_EQ(r.err, says);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(read_bytes(path), "");
  const Ran r = tool({"add", "((x * x) + (y * y)) = (2500)", "1", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "eqtool: the equation must be one word without blanks\n");
  EXPECT_EQ(tool({"add", "((((((((((x))))))))))=(y)", "1", "1"}).status, 0);
  EXPECT_EQ(read_bytes(path), record_bytes("((((((((((x))))))))))=(y)", 1, 1.0f));
}

// The camera dialog: everything after the accepted "y".
const std::string ask_tl = "\nEnter Screen's  Top   Left  Corner's (x,y) coordinates ...";
const std::string ask_br = "\nEnter Screen's Bottom Right Corner's (x,y) coordinates ...";
const std::string ask_step = "\nMove \"\x12\x1d\" by how many Points ? ";
const std::string changed = "\nSettings Changed";
const std::string dialog_end = "\nPress any Key to return back to Main MENU ...";

std::string not_number(const std::string& word) {
  return "\nNot a number from -2147483648 to 2147483647: " + word;
}

std::string camera_values(const std::string& tl, const std::string& br, const std::string& step) {
  return "\nCurrent Values are...\nFrom\t\t\tTo\n\x02" + tl + "\n\n\n\t\t\t\x02" + br +
         "\nMove \"\x12\x1d\" by : " + step +
         "\n\nDo You want to change these settings [ Y / N ] ? ";
}

TEST_F(MenuInput, TheCameraDialogTakesCommasAndAsksAgainFromARefusedEntry) {
  struct Case {
    std::vector<std::string> lines;
    std::string shown;  // after the "y", up to "\nSettings Changed"
    const char *tl, *br, *step;
  };
  const Case cases[] = {
      {{"-100,100", "100,-100", "50"},
       ask_tl + "-100,100\n" + ask_br + "100,-100\n" + ask_step + "50\n",
       "(-100,100)",
       "(100,-100)",
       "50"},
      {{"-100 , 100 ,7 ,8, -9"},
       ask_tl + "-100 , 100 ,7 ,8, -9\n" + ask_br + ask_step,
       "(-100,100)",
       "(7,8)",
       "9"},
      {{"-100,", "100 1 2 3"},
       ask_tl + "-100,\n100 1 2 3\n" + ask_br + ask_step,
       "(-100,100)",
       "(1,2)",
       "3"},
      {{"abc 1 2 3 4 5", "1 2 3 4 5"},
       ask_tl + "abc 1 2 3 4 5\n" + not_number("abc") + ask_tl + "1 2 3 4 5\n" + ask_br + ask_step,
       "(1,2)",
       "(3,4)",
       "5"},
      {{"9 x 1 2 3", "8 1 2 3"},
       ask_tl + "9 x 1 2 3\n" + not_number("x") + ask_tl + "8 1 2 3\n" + ask_br + ask_step,
       "(9,8)",
       "(1,2)",
       "3"},
      {{"1 2 2147483648 4 5", "-2147483648 4 5"},
       ask_tl + "1 2 2147483648 4 5\n" + ask_br + not_number("2147483648") + ask_br +
           "-2147483648 4 5\n" + ask_step,
       "(1,2)",
       "(-2147483648,4)",
       "5"},
      {{"1 2 3 4 99999999999999999999", "five", "-6"},
       ask_tl + "1 2 3 4 99999999999999999999\n" + ask_br + ask_step +
           not_number("99999999999999999999") + ask_step + "five\n" + not_number("five") +
           ask_step + "-6\n",
       "(1,2)",
       "(3,4)",
       "6"},
      {{"1,,2 3", "2,3,4,5"},
       ask_tl + "1,,2 3\n" + not_number(",2") + ask_tl + "2,3,4,5\n" + ask_br + ask_step,
       "(1,2)",
       "(3,4)",
       "5"},
      {{"10 10 -10 -10 0"},  // an inverted window is allowed, and a step of 0
       ask_tl + "10 10 -10 -10 0\n" + ask_br + ask_step,
       "(10,10)",
       "(-10,-10)",
       "0"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.lines[0]);
    eqtest::MenuRun r;
    r.plat.keys("5y");
    for (const std::string& l : k.lines) r.plat.type(l);
    r.plat.keys("k5nk");  // and the camera shown once more
    r.plat.keys(esc);
    EXPECT_EQ(r.run(), 0);
    EXPECT_EQ(r.plat.out, pass("5") + camera_values("(-320,240)", "(319,-239)", "100") + "y" +
                              k.shown + changed + dialog_end + pass("5") +
                              camera_values(k.tl, k.br, k.step) + "n" + dialog_end + pass(esc));
  }
}

TEST_F(MenuInput, TheCameraDialogSaysNothingChangedWhenTheInputEndsEarly) {
  plat.keys("5y1 2");  // the last line has no Enter: it still answers two entries
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(plat.out, pass("5") + camera_values("(-320,240)", "(319,-239)", "100") + "y" + ask_tl +
                          "1 2\n" + ask_br);
}

// Stored bytes that would act on a terminal: CR, BS, BEL, LF, tab, ESC, DEL
// and a code page 437 letter, and the glyphs the PC shows for them.
const std::string hostile = "(x)\r=(y)\bFAKE\a\n\t\x1b[2J\x7f\xe9";
const std::string hostile_glyphs = "(x)♪=(y)◘FAKE•◙○←[2J⌂Θ";

TEST_F(MenuInput, DisplayAllAndRemoveOneShowStoredControlBytesAsGlyphs) {
  write_bytes(path, record_bytes(hostile, 4, 0.5f));
  plat.keys("2kk3kk");
  plat.keys(esc);
  EXPECT_EQ(run(), 0);
  const std::string rest = "\tBlur Difference : 0.500000\tColor : Red";
  EXPECT_EQ(plat.out, pass("2") + "\nHere are all the Eqns that are in Queue to be displayed ..." +
                          "\nEqn : " + hostile_glyphs + rest + "\nPress any Key to see next ..." +
                          "\nDisplayed all\nPress any Key to Continue..." + pass("3") +
                          "\nViewing all EQNs one by one & DELETE as wished ..." +
                          "\n\nEqn : " + hostile_glyphs + rest + eqtest::remove_legend + "k" +
                          "\nListed All EQNs" + pass(esc));
}

TEST(Glyphs, EveryBackEndShowsControlBytesAsGlyphs) {
  // The graphics screen keeps each byte in its own cell, the cursor moving on.
  eq::ScriptPlatform p;
  eq::Ctx c(p);
  c.screen.on = true;
  eq::print_glyphs(c, "\r\n\b\t\a");
  EXPECT_EQ(c.screen.cx, 5);
  EXPECT_EQ(c.screen.cy, 0);
  EXPECT_EQ(std::string(c.screen.text.begin(), c.screen.text.begin() + 5), "\r\n\b\t\a");
  EXPECT_EQ(p.out, "");

  // The terminal gets the UTF-8 of the glyphs, never the control.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const int null_in = open("/dev/null", O_RDONLY);
  {
    auto term = eq::open_term(null_in, fds[1]);
    term->write_glyphs(hostile);
  }
  close(fds[1]);
  std::string got;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
    got.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  close(null_in);
  EXPECT_EQ(got, hostile_glyphs);
}

TEST_F(Tool, ListEscapesStoredBytesAndAddReadsThemBack) {
  write_bytes(path, record_bytes(hostile + "\\ ", 3, 2.5f));
  const Ran l = tool({"list"});
  EXPECT_EQ(l.status, 0);
  EXPECT_EQ(l.out, "1\t(x)\\x0d=(y)\\x08FAKE\\x07\\n\\t\\x1b[2J\\x7f\\xe9\\\\\\x20\t2.500000\t3\n");

  // Every byte from 0x01 to 0xFF, in two records that can be drawn.
  std::string low = "(x)=(y)", high = "(x)=(y)";
  for (int b = 1; b < 0x80; ++b) low += static_cast<char>(b);
  for (int b = 0x80; b < 0x100; ++b) high += static_cast<char>(b);
  const std::string original = record_bytes(low, 3, 2.5f) + record_bytes(high, 12, -1.0f);
  write_bytes(path, original);
  const Ran all = tool({"list"});
  ASSERT_EQ(all.status, 0);
  for (char ch : all.out) {
    const auto b = static_cast<unsigned char>(ch);
    EXPECT_TRUE((b >= 0x20 && b < 0x7F) || ch == '\t' || ch == '\n') << int(b);
  }
  const std::string copy = dir.file("copy.dat");
  std::size_t lines = 0;
  for (std::size_t at = 0; at < all.out.size(); ++lines) {
    const std::size_t end = all.out.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    std::vector<std::string> f;
    for (std::size_t b = at; b <= end;) {
      const std::size_t e = std::min(all.out.find('\t', b), end);
      f.push_back(all.out.substr(b, e - b));
      b = e + 1;
    }
    ASSERT_EQ(f.size(), 4u) << all.out.substr(at, end - at);
    const Ran a = tool({"add", f[1], f[2], f[3]}, copy);
    EXPECT_EQ(a.status, 0) << a.err;
    at = end + 1;
  }
  EXPECT_EQ(lines, 2u);
  EXPECT_EQ(read_bytes(copy), original);
}

TEST_F(Tool, AddRefusesRawControlBytesAndBadEscapes) {
  struct Case {
    std::string text;
    std::string says;
  };
  const Case cases[] = {
      {"(x)=(y)\x1b[2J",
       "the equation holds the control byte 0x1b at character 8: write it as \\x1b"},
      {"(x)=(y)\t", "the equation holds the control byte 0x09 at character 8: write it as \\t"},
      {"(x)\n=(y)", "the equation holds the control byte 0x0a at character 4: write it as \\n"},
      {"(x)=(y)\x7f", "the equation holds the control byte 0x7f at character 8: write it as \\x7f"},
      {"(x)=(y)\\q",
       "the backslash at character 8 of the equation starts none of the escapes "
       "\\\\, \\t, \\n, \\xHH"},
      {"(x)=(y)\\x4",
       "the backslash at character 8 of the equation starts none of the escapes "
       "\\\\, \\t, \\n, \\xHH"},
      {"(x)=(y)\\xg0",
       "the backslash at character 8 of the equation starts none of the escapes "
       "\\\\, \\t, \\n, \\xHH"},
      {"(x)=(y)\\\\\\",
       "the backslash at character 10 of the equation starts none of the "
       "escapes \\\\, \\t, \\n, \\xHH"},
      {"(x)=(y)\\x00", "the equation cannot hold the byte \\x00: it would end the text"},
      {"(x)=(" + std::string(192, '1') + ")\\x20\\x20\\x20",  // 201 bytes once read
       "the equation has 201 characters: at most 200 fit"},
      {"(x)\\x20=y",
       std::string("This Eqn cannot be drawn: its right side has no brackets") + hint},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    const Ran r = tool({"add", k.text, "1", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "eqtool: " + k.says + "\n");
  }
  EXPECT_EQ(read_bytes(path), "");
  EXPECT_EQ(tool({"add", "(x)\\x0D\\x0a=(Y)\\\\\\t\\n\\xE9", "1", "1"}).status, 0);
  EXPECT_EQ(read_bytes(path), record_bytes("(x)\r\n=(Y)\\\t\n\xe9", 1, 1.0f));
}

TEST_F(Tool, RenderNamesAFaultyEquationEscaped) {
  write_bytes(path, record_bytes("(x)=(y)", 1, 0.0f) + record_bytes("(x)=y\x1b[2J\r", 1, 0.0f));
  const Ran r = tool({"render", "-o", dir.file("out.png")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "eqtool: equation 2 ((x)=y\\x1b[2J\\x0d): SYNTAX ERROR : No Brackets Found...\n");
}

TEST_F(Tool, AddTakesOnlyAFiniteBlur) {
  for (const char* blur : {"inf", "-inf", "INFINITY", "nan", "-nan", "1e999", "-1e999"}) {
    SCOPED_TRACE(blur);
    const Ran r = tool({"add", "(x)=(y)", blur, "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("eqtool: the blur '") + blur + "' is not a finite number\n");
  }
  EXPECT_EQ(read_bytes(path), "");
  EXPECT_EQ(tool({"add", "(x)=(y)", "3.4e38", "1"}).status, 0);
  EXPECT_EQ(tool({"add", "(x)=(y)", "1e-999", "2"}).status, 0);  // underflows to 0: finite
  EXPECT_EQ(read_bytes(path),
            record_bytes("(x)=(y)", 1, 3.4e38f) + record_bytes("(x)=(y)", 2, 0.0f));
}

TEST_F(MenuInput, TheLastTypedLineCountsWithoutItsEnter) {
  plat.keys("1(x)=(y)\r5\r3");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(plat.out, pass("1") + ask_eqn + "(x)=(y)\n" + blur_prompt + "5\n" + colour_dialog +
                          "3\n" + added);
  EXPECT_EQ(read_bytes(path), record_bytes("(x)=(y)", 3, 5.0f));
}

TEST(PipedInput, EqplotStoresTheLastLineWithoutItsLineFeed) {
  eqtest::TempDir dir;
  const Ran r = run_program({EQPLOT_BIN}, dir.path.string(), "1(x)=(y)\n5\n3");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_bytes(dir.file("eqns.dat")), record_bytes("(x)=(y)", 3, 5.0f));
  EXPECT_NE(r.out.find("Added Fig"), std::string::npos) << r.out;
}

// eqplot's messages that echo an argument or a variable show it escaped as
// eqtool lists stored text, so that no byte of it acts on the terminal (a
// title set, the screen cleared). The thread count's message echoes nothing.
TEST(EqplotMessages, EchoWhatTheyWereGivenEscaped) {
  const std::string names = "kitty, sixel, window or blocks";
  struct Case {
    const char* name;
    std::vector<std::string> argv;  // through env(1) to set a variable
    std::string says;               // the first line on standard error
    int status;
  };
  const Case cases[] = {
      {"an unknown argument",
       {EQPLOT_BIN, "\x1b]2;pwned\a"},
       "eqplot: unknown argument \"\\x1b]2;pwned\\x07\"\n",
       2},
      {"--screen=",
       {EQPLOT_BIN, "--screen=\x1b[2J"},
       "eqplot: --screen takes " + names + ", not \"\\x1b[2J\"\n",
       2},
      {"--screen NAME, every kind of byte",
       {EQPLOT_BIN, "--screen", "a b\tc\\d\ne\x7f\xc3\xa9"},
       "eqplot: --screen takes " + names + ", not \"a\\x20b\\tc\\\\d\\ne\\x7f\\xc3\\xa9\"\n",
       2},
      {"EQPLOT_SCREEN",
       {"/usr/bin/env", "EQPLOT_SCREEN=\x1b[2J", EQPLOT_BIN},
       "eqplot: EQPLOT_SCREEN is " + names + ", not \"\\x1b[2J\"\n",
       1},
      {"EQPLOT_THREADS",
       {"/usr/bin/env", "EQPLOT_THREADS=\x1b[2J", EQPLOT_BIN},
       "eqplot: EQPLOT_THREADS must be a whole number from 1 to 1024\n",
       2},
  };
  eqtest::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ran r = run_program(c.argv, dir.path.string());
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err.substr(0, c.says.size()), c.says);
    for (const char ch : r.err) {
      const auto b = static_cast<unsigned char>(ch);
      EXPECT_TRUE(b == '\n' || (b >= 0x20 && b < 0x7F)) << "a raw byte " << int{b};
    }
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
