// What a person types, and stored text shown back: equations that could
// never be drawn are refused by the menu and by eqtool add with the same
// words; the camera dialog's commas and refusals; stored bytes escaped by
// eqtool and shown as glyphs by eqplot; every blur the menu reads taken by
// eqtool add and listed to read back the same; and a last typed line without
// its line feed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "graphics/screen.h"
#include "menu/store.h"
#include "platform/term/term.h"
#include "support/menu_script.h"
#include "support/run_program.h"

namespace {

using eqtest::blur_prompt;
using eqtest::colour_dialog;
using eqtest::pass;
using eqtest::read_bytes;
using eqtest::record_bytes;
using eqtest::write_bytes;

// These strings build the expected transcripts: a test joins pass() for a key taken at the main
// menu, the prompts in order, and the text typed at them. Esc at the main menu ends a run, so
// pass(esc) closes a transcript. The text in added waits for a key, which is why the scripts send
// a "k" after the colour is answered.
const std::string esc = "\x1b";
const std::string added = "Added Fig\nPress any Key to Continue...";
const std::string ask_eqn = "\nEnter Eqn : ";
// The end of a refusal: the menu's, where the answers typed after the word
// are blanks that cut it, and eqtool's, which takes blanks in the argument.
const std::string hint = "; type it without blanks, e.g. ((x*x)+(y*y))=(2500)";
const std::string tool_hint = "; type it e.g. as x^2+y^2=2500 or ((x*x)+(y*y))=(2500)";

// A status of -1 means that no pipe could be made or that the program did not exit by itself, for
// instance ended by a signal. 127 means that the child could not enter the folder or start the
// program.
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
    // The child puts the pipe ends on its descriptors 0, 1 and 2, then closes the six originals.
    // If it kept its copy of in[1], its own standard input would never reach the end, because a
    // writer would still be open.
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    // _exit skips the exit handlers and the stdio buffers that the forked copy shares with the
    // test process, so nothing of the test runs or prints twice.
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::vector<char*> args;
    // execv wants pointers to non-const characters and a null at the end. The pointers lead into
    // argv's strings, which stay put until the new program replaces this one.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  // The parent must drop its copies of the child's ends: with out[1] or err[1] still open here,
  // read would never return 0 and the loop below would not finish.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // The inputs are small: they fit the pipe, so writing them first cannot block.
  if (!input.empty()) {
    EXPECT_EQ(write(in[1], input.data(), input.size()), ssize_t(input.size()));
  }
  // This close is what marks the end of the input. With an empty input the program meets the end
  // of its standard input at once.
  close(in[1]);
  // Both outputs are read as they come. Reading one to its end before the other could hang both
  // sides, with the child stuck on a full pipe that nobody empties.
  pollfd p[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&r.out, &r.err};
  for (int open = 2; open > 0;) {
    if (poll(p, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (p[i].fd < 0 || !(p[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      const ssize_t n = read(p[i].fd, buf, sizeof buf);
      if (n > 0) {
        // A positive count is kept. 0, the end of the stream, and an error both close the
        // descriptor and set it to -1, a value poll skips, and the loop ends when both are closed.
        into[i]->append(buf, static_cast<std::size_t>(n));
      } else {
        close(p[i].fd);
        p[i].fd = -1;
        --open;
      }
    }
  }
  // Waiting only after both streams have ended means the child is never held up by a full pipe
  // while the parent waits for it.
  int st = 0;
  waitpid(pid, &st, 0);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// Each test has its own temporary folder and runs eqtool in it. The helper puts the binary's full
// path first, since execv does not search PATH, and adds --file last, so a test writes only the
// command and its arguments. A second parameter names another store in place of path.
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
// The menu test and the eqtool test share this table, so one wording is checked on both sides. The
// texts hold no blanks, because the menu test types " 7 3" after each. A text has at most one Hint
// line, which follows the refusal after a line feed.
const Refused refused[] = {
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
    {"(x)=", "This Eqn cannot be drawn: its right side has no brackets" + hint},
    {"=(x)", "This Eqn cannot be drawn: its left side has no brackets" + hint},
    {"(y)=(1)(2)(3)(4)(5)(6)(7)(8)(9)(10)(11)",
     "This Eqn cannot be drawn: its right side has more than 10 bracket pairs" + hint},
    {"(((((((((((x)))))))))))=y(",
     "This Eqn cannot be drawn: its left side has more than 10 bracket pairs" + hint},
    {"((((((((((x))))))))))=y)",  // ten pairs are fine: the right side is the fault
     "This Eqn cannot be drawn: its right side has no brackets" + hint},
};

// What eqtool says of a refused text: its own end of the line, each line
// after "eqtool: ".
std::string tool_says(const std::string& menu_says) {
  std::string says = "eqtool: " + menu_says + "\n";
  // The menu's ending must be present in the text: if find missed it, replace would throw for a
  // position past the end.
  says.replace(says.find(hint), hint.size(), tool_hint);
  // Only the first line feed is looked at. In a refusal of one line it is the last character, so
  // nothing follows it and nothing is inserted. With a Hint line the second line gets its own
  // "eqtool: ".
  if (const auto nl = says.find('\n'); nl + 1 < says.size()) says.insert(nl + 1, "eqtool: ");
  return says;
}

// The tests use MenuRun's plat, path and run() as their own members. Those that loop over cases
// make a fresh eqtest::MenuRun in each round instead, so that output, settings and store do not
// carry over from one case to the next.
class MenuInput : public ::testing::Test, protected eqtest::MenuRun {};

TEST_F(MenuInput, AnEquationThatCannotBeDrawnIsRefusedWithItsLineAndAskedAgain) {
  for (const Refused& k : refused) {
    SCOPED_TRACE(k.text);
    eqtest::MenuRun r;
    r.plat.keys("1");
    r.plat.type(std::string(k.text) + " 7 3");  // the answers after it go with it
    // This line answers the equation, the blur and the colour at once. That is why the expected
    // text shows the blur prompt and the colour dialog one after the other with nothing typed
    // between them.
    r.plat.type("(x)=(y) 0.5 4");
    r.plat.keys("k");
    r.plat.keys(esc);
    EXPECT_EQ(r.run(), 0);
    EXPECT_EQ(r.plat.out, pass("1") + ask_eqn + k.text + " 7 3\n" + "\n" + k.says + ask_eqn +
                              "(x)=(y) 0.5 4\n" + blur_prompt + colour_dialog + added + pass(esc));
    // Only the second equation is stored, so the 7 and 3 typed after the refused text served
    // neither as blur nor as colour. record_bytes takes the colour before the blur, the reverse of
    // the order in which they are typed.
    EXPECT_EQ(read_bytes(r.path), record_bytes("(x)=(y)", 4, 0.5f));
  }
}

TEST_F(MenuInput, AnEquationTypedWithBlanksIsReadWholeOrRefusedWithTheBlanksNamed) {
  plat.keys("1");
  // With the 7 at its end the line is not arithmetic as a whole, so the text up to the first
  // blank, "((x", is judged, and the complaint is a missing "=" although the line has one.
  plat.type("((x * x) + (y * y)) = (2500) 7");  // not arithmetic with the 7: refused
  // Here the whole line is taken, the blanks dropped and the result shown after "Read as". Nothing
  // is left over on the line, so blur and colour need the next one.
  plat.type("((x * x) + (y * y)) = (2500)");    // all of the line is the equation
  plat.type("200 4");
  plat.keys("k");
  plat.keys(esc);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(plat.out, pass("1") + ask_eqn + "((x * x) + (y * y)) = (2500) 7\n" +
                          "\nThis Eqn cannot be drawn: it has no \"=\"" + hint + ask_eqn +
                          "((x * x) + (y * y)) = (2500)\n" + "\nRead as ((x*x)+(y*y))=(2500)" +
                          blur_prompt + "200 4\n" + colour_dialog + added + pass(esc));
  EXPECT_EQ(read_bytes(path), record_bytes("((x*x)+(y*y))=(2500)", 4, 200.0f));
}

TEST_F(Tool, AddRefusesWhatTheMenuRefusesWithTheSameWords) {
  for (const Refused& k : refused) {
    SCOPED_TRACE(k.text);
    const Ran r = tool({"add", k.text, "1", "1"});
    // A refused equation ends with status 1. Status 2, seen in later tests, is for a command line
    // that is wrong in form, such as an unknown option.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, tool_says(k.says));  // a hint line is said by eqtool too
    EXPECT_EQ(r.out, "");
  }
  // None of the refusals may leave a record behind. The add that follows then shows that the limit
  // of 10 bracket pairs includes 10.
  EXPECT_EQ(read_bytes(path), "");
  EXPECT_EQ(tool({"add", "((((((((((x))))))))))=(y)", "1", "1"}).status, 0);
  EXPECT_EQ(read_bytes(path), record_bytes("((((((((((x))))))))))=(y)", 1, 1.0f));
}

// The camera dialog: everything after the accepted "y".
const std::string ask_tl = "\nEnter Screen's  Top   Left  Corner's (x,y) coordinates ...";
const std::string ask_br = "\nEnter Screen's Bottom Right Corner's (x,y) coordinates ...";
// In code page 437 the bytes 0x12 and 0x1D are the up-down and the left-right arrow. They are
// expected here as raw bytes, as the menu sends them.
const std::string ask_step = "\nMove \"\x12\x1d\" by how many Points ? ";
const std::string changed = "\nSettings Changed";
const std::string dialog_end = "\nPress any Key to return back to Main MENU ...";

// The same line answers a word that is no number and a number outside the signed 32-bit range.
std::string not_number(const std::string& word) {
  return "\nNot a number from -2147483648 to 2147483647: " + word;
}

// Takes the values as they are displayed, corners with their brackets. The text ends at the Y / N
// question, so the caller appends the key that answers it.
std::string camera_values(const std::string& tl, const std::string& br, const std::string& step) {
  return "\nCurrent Values are...\nFrom\t\t\tTo\n\x02" + tl + "\n\n\n\t\t\t\x02" + br +
         "\nMove \"\x12\x1d\" by : " + step +
         "\n\nDo You want to change these settings [ Y / N ] ? ";
}

// Five numbers are asked for under three prompts, and a line may answer several of them. The
// prompts still appear in order when an earlier line has already answered them. The dialog is
// opened a second time to see what was really kept, since "Settings Changed" alone would not show
// it.
TEST_F(MenuInput, TheCameraDialogTakesCommasAndAsksAgainFromARefusedEntry) {
  struct Case {
    // Each string is typed as a line with its Enter. The dialog goes on to the next string only
    // when the earlier ones are used up or the rest of a line was dropped.
    std::vector<std::string> lines;
    std::string shown;  // after the "y", up to "\nSettings Changed"
    // The values shown when the dialog is opened again. A step loses its sign, so the typed -9 and
    // -6 come back as 9 and 6.
    const char *tl, *br, *step;
  };
  // A refusal drops the rest of its line but keeps what was accepted before it. In "9 x 1 2 3" the
  // 9 stays as x, "x" is refused and 1 2 3 are lost, so "8 1 2 3" supplies y and the rest: (9,8),
  // (1,2), 3. A comma with blanks around it separates once and may end a line, but a second comma
  // is an entry of its own: "1,,2 3" is refused at ",2".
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
    // "5" opens the camera dialog and "y" agrees to change the settings. The lines typed next are
    // the answers.
    r.plat.keys("5y");
    for (const std::string& l : k.lines) r.plat.type(l);
    // The first "k" leaves the finished dialog, "5" opens it again, "n" declines a change and the
    // last "k" leaves it once more.
    r.plat.keys("k5nk");  // and the camera shown once more
    r.plat.keys(esc);
    EXPECT_EQ(r.run(), 0);
    // Each round begins at the same starting values, (-320,240), (319,-239) and 100, because its
    // MenuRun is new.
    EXPECT_EQ(r.plat.out, pass("5") + camera_values("(-320,240)", "(319,-239)", "100") + "y" +
                              k.shown + changed + dialog_end + pass("5") +
                              camera_values(k.tl, k.br, k.step) + "n" + dialog_end + pass(esc));
  }
}

TEST_F(MenuInput, TheCameraDialogSaysNothingChangedWhenTheInputEndsEarly) {
  // 1 and 2 fill the top left corner. The input then ends at the next prompt, so the transcript
  // stops there, without "Settings Changed" and without a return to the menu, and the run still
  // ends with 0.
  plat.keys("5y1 2");  // the last line has no Enter: it still answers two entries
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(plat.out, pass("5") + camera_values("(-320,240)", "(319,-239)", "100") + "y" + ask_tl +
                          "1 2\n" + ask_br);
}

// Stored bytes that would act on a terminal: CR, BS, BEL, LF, tab, ESC, DEL
// and a code page 437 letter, and the glyphs the PC shows for them.
const std::string hostile = "(x)\r=(y)\bFAKE\a\n\t\x1b[2J\x7f\xe9";
// These are the code page 437 glyphs of the same bytes, one for one: 0x0D is ♪, 0x08 is ◘, 0x1B is
// ← and 0xE9 is Θ. The "[2J" after the escape byte is ordinary text and stays as it is.
const std::string hostile_glyphs = "(x)♪=(y)◘FAKE•◙○←[2J⌂Θ";

TEST_F(MenuInput, DisplayAllAndRemoveOneShowStoredControlBytesAsGlyphs) {
  write_bytes(path, record_bytes(hostile, 4, 0.5f));
  // After "2" one key asks for the next equation and one returns to the menu. After "3" the first
  // "k" answers the question about the record, is echoed and leaves it in the store, and the
  // second is used up before Esc.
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
  // Graphics is only marked as on, with no picture opened. That is enough to send the text into
  // the screen's cells, and the platform's own output has to stay empty.
  eq::Ctx c(p);
  c.screen.on = true;
  eq::print_glyphs(c, "\r\n\b\t\a");
  // Five bytes take five cells of the first row. Had the carriage return, line feed, backspace or
  // tab acted as a control, the cursor would stand somewhere else.
  EXPECT_EQ(c.screen.cx, 5);
  EXPECT_EQ(c.screen.cy, 0);
  EXPECT_EQ(std::string(c.screen.text.begin(), c.screen.text.begin() + 5), "\r\n\b\t\a");
  EXPECT_EQ(p.out, "");

  // The terminal gets the UTF-8 of the glyphs, never the control.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const int null_in = open("/dev/null", O_RDONLY);
  {
    // The back end lives in its own block, so that it is gone before the pipe end it writes to is
    // closed. The exact comparison below also covers whatever it writes on the way out, which has
    // to be nothing.
    auto term = eq::open_term(null_in, fds[1]);
    term->write_glyphs(hostile);
  }
  // With the last writer closed, the read loop ends at 0 instead of waiting for more.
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
  // The added backslash and trailing blank test the escapes that are easy to forget: list doubles
  // a backslash and writes a blank as \x20. Tab and line feed get \t and \n, because a raw one
  // would break up the tab-separated line.
  write_bytes(path, record_bytes(hostile + "\\ ", 3, 2.5f));
  const Ran l = tool({"list"});
  EXPECT_EQ(l.status, 0);
  EXPECT_EQ(l.out, "1\t(x)\\x0d=(y)\\x08FAKE\\x07\\n\\t\\x1b[2J\\x7f\\xe9\\\\\\x20\t2.500000\t3\n");

  // Every byte from 0x01 to 0xFF, in two records that can be drawn.
  std::string low = "(x)=(y)", high = "(x)=(y)";
  // The bytes go into two records because a text holds at most 200: the 7 characters of "(x)=(y)"
  // with 127 or 128 bytes make 134 and 135. 0x00 is left out, as it would end the text.
  for (int b = 1; b < 0x80; ++b) low += static_cast<char>(b);
  for (int b = 0x80; b < 0x100; ++b) high += static_cast<char>(b);
  const std::string original = record_bytes(low, 3, 2.5f) + record_bytes(high, 12, -1.0f);
  write_bytes(path, original);
  const Ran all = tool({"list"});
  ASSERT_EQ(all.status, 0);
  // A raw tab or line feed may appear here only as a separator. One that came from a stored text
  // would upset the count of four fields checked below.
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
    // Cuts the line at its tabs. The last field has no tab of its own, so find gives a tab of a
    // later line or npos, and min brings that back to the line's end. b then becomes end + 1 and
    // the loop stops.
    for (std::size_t b = at; b <= end;) {
      const std::size_t e = std::min(all.out.find('\t', b), end);
      f.push_back(all.out.substr(b, e - b));
      b = e + 1;
    }
    ASSERT_EQ(f.size(), 4u) << all.out.substr(at, end - at);
    // f[0] is the record's number and is not passed on. The lines are added in their listed order
    // to a store that does not exist yet, so the copy should match the original byte for byte.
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
  // Characters are counted from 1: "(x)=(y)" has seven, so what follows it is character 8. In the
  // text ending in three backslashes, 8 and 9 form one escape and 10 stands alone. The limit of
  // 200 applies after the escapes are read: 5 + 192 + 1 characters and three escaped blanks make
  // 201.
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
      {"(x)\\x20=y+",
       std::string("This Eqn cannot be drawn: its right side has no brackets") + tool_hint},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    const Ran r = tool({"add", k.text, "1", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "eqtool: " + k.says + "\n");
  }
  EXPECT_EQ(read_bytes(path), "");
  // The hex digits of an escape are taken in either case. The bytes they stand for, and the
  // capital Y, reach the record unchanged.
  EXPECT_EQ(tool({"add", "(x)\\x0D\\x0a=(Y)\\\\\\t\\n\\xE9", "1", "1"}).status, 0);
  EXPECT_EQ(read_bytes(path), record_bytes("(x)\r\n=(Y)\\\t\n\xe9", 1, 1.0f));
}

// Whatever eqtool echoes from its command line (file names, arguments) is
// escaped as list escapes stored text: no message carries a raw control byte.
TEST_F(Tool, EveryMessageEchoesWhatItWasGivenEscaped) {
  const std::string raw = "s\x1b]2;pwned\a\r\x7f";  // a title change, a carriage return, DEL
  const std::string shown = "s\\x1b]2;pwned\\x07\\x0d\\x7f";
  // named is the path as a message should show it. Only the file name needs escapes, so the
  // comparison relies on a folder path that has none to make.
  const std::string name = dir.file(raw), named = dir.path.string() + "/" + shown;
  // Five bytes are less than a record, so add and remove find them as a remainder after the last
  // whole one and keep them in the ".piece" file.
  const std::string piece = std::string(5, 'p');
  // Held open by the test process itself while eqtool runs, in the case that needs a store in use.
  eq::Store held;
  struct Case {
    const char* why;
    // Prepares the folder for one case. The cases that link raw to name make a link to itself,
    // since the relative target lies in the same folder: such a path exists but can be neither
    // opened nor created.
    std::function<void()> make;
    std::vector<std::string> args;  // --file is the hostile name unless the args give one
    // 2 marks a command line wrong in form, such as an unknown option or a corner that is no
    // number. 1 marks a refused blur or colour or a file that cannot be used, and 0 a command that
    // was done with a remark.
    int status;
    std::string first_line;  // of standard error
  };
  const Case cases[] = {
      {"a store that cannot be read",
       [&] { symlink(raw.c_str(), name.c_str()); },
       {"list"},
       1,
       "eqtool: cannot open " + named},
      {"a store that cannot be drawn from",
       [&] { symlink(raw.c_str(), name.c_str()); },
       {"render", "-o", "-"},
       1,
       "eqtool: cannot open " + named},
      {"a store that cannot be made",
       [&] { symlink(raw.c_str(), name.c_str()); },
       {"add", "(x)=(y)", "1", "1"},
       1,
       "eqtool: cannot open or create " + named},
      {"a FIFO as the store",
       [&] { mkfifo(name.c_str(), 0600); },
       {"add", "(x)=(y)", "1", "1"},
       1,
       "eqtool: " + named + " is not a regular file (FIFO)"},
      {"a FIFO to draw",
       [&] { mkfifo(name.c_str(), 0600); },
       {"render", "-o", "-"},
       1,
       "eqtool: " + named + " is not a regular file (FIFO)"},
      {"a store in use",
       [&] {
         write_bytes(name, "");
         // A failed ASSERT inside a lambda leaves only the lambda, so the case would still run and
         // then fail at its status too.
         ASSERT_EQ(eq::open_store(held, name), eq::OpenResult::ok);
       },
       {"clear"},
       1,
       "eqtool: " + named + " is in use by another eqplot or eqtool"},
      {"a piece kept by add",
       [&] { write_bytes(name, piece); },
       {"add", "(x)=(y)", "1", "1"},
       0,
       "eqtool: 5 bytes after the last whole record were kept in " + named + ".piece"},
      {"a piece kept by remove",
       [&] { write_bytes(name, record_bytes("(x)=(y)", 1, 1.0f) + piece); },
       {"remove", "1"},
       0,
       "eqtool: 5 bytes after the last whole record were kept in " + named + ".piece"},
      {"a picture in a missing folder",
       [] {},
       {"render", "-o", raw + "/p.png", "--file", "x"},
       1,
       "eqtool: cannot write " + shown + "/p.png: No such file or directory"},
      {"a picture through a link that leads nowhere",
       [&] { symlink((raw + ".png").c_str(), name.c_str()); },
       {"render", "-o", raw, "--file", "x"},
       1,
       "eqtool: " + shown + " is a symbolic link to " + shown +
           ".png, which does not exist: "
           "nothing written"},
      {"a command", [] {}, {raw}, 2, "eqtool: unknown command '" + shown + "'"},
      {"an option", [] {}, {"-" + raw}, 2, "eqtool: unknown option '-" + shown + "'"},
      {"an argument too many",
       [] {},
       {"list", raw},
       2,
       "eqtool: unexpected argument '" + shown + "'"},
      {"an equation number",
       [] {},
       {"remove", raw},
       2,
       "eqtool: '" + shown + "' is not an equation number (1, 2, ...)"},
      {"a blur",
       [] {},
       {"add", "(x)=(y)", raw, "1"},
       1,
       "eqtool: the blur '" + shown + "' is not a number"},
      {"a blur warned of",
       [] {},
       {"add", "(x)=(y)", "\r\ninf", "1"},
       0,
       "eqtool: the blur '\\x0d\\ninf' is infinite: stored, but every point passes it"},
      {"a colour",
       [] {},
       {"add", "(x)=(y)", "1", raw},
       1,
       "eqtool: the colour '" + shown +
           "' is not a code from 0 to 15 or one of Black, Blue, Green, Cyan, Red, "
           "Magenta, Brown, LtGray, DkGray, LtBlue, LtGreen, LtCyan, LtRed, LtMagenta, Yellow, "
           "White"},
      {"a corner",
       [] {},
       {"render", "--camera", "1", raw, "3", "4", "-o", "-"},
       2,
       "eqtool: --camera: '" + shown + "' is not a 32-bit whole number"},
      {"an equation",
       [] {},
       {"explain", "(x)=(y)", "1", "1", raw},
       2,
       "eqtool: unexpected argument '" + shown + "'"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    // Each case starts in an empty folder. A link, FIFO or store left by the case before would
    // stand in the way of what make creates under the same name.
    for (const auto& e : std::filesystem::directory_iterator(dir.path))
      std::filesystem::remove_all(e.path());
    k.make();
    std::vector<std::string> argv = k.args;
    argv.insert(argv.begin(), EQTOOL_BIN);
    // Cases about a picture's path bring "--file x" of their own, so that the strange name they
    // test is the picture's and not the store's.
    if (std::find(argv.begin(), argv.end(), "--file") == argv.end()) {
      argv.push_back("--file");
      argv.push_back(name);
    }
    const Ran r = run_program(argv, dir.path.string());
    // Called after each case, also when held was never opened, so that the lock does not outlast
    // the case that took it.
    eq::close_store(held);
    EXPECT_EQ(r.status, k.status);
    // Only the first line has to match, because a usage text may follow it. The check for raw
    // bytes below covers the whole output.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), k.first_line);
    EXPECT_TRUE(std::all_of(r.err.begin(), r.err.end(),
                            [](char ch) {
                              const auto b = static_cast<unsigned char>(ch);
                              return (b >= 0x20 && b < 0x7F) || ch == '\n';
                            }))
        << "a raw control byte in: " << r.err;
  }
}

TEST_F(Tool, RenderNamesAFaultyEquationEscaped) {
  // The records are written straight to the file, because add refuses a right side without
  // brackets. The sound first equation shows that the message carries the number of the faulty
  // one, counted from 1.
  write_bytes(path, record_bytes("(x)=(y)", 1, 0.0f) + record_bytes("(x)=y\x1b[2J\r", 1, 0.0f));
  const Ran r = tool({"render", "-o", dir.file("out.png")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "eqtool: equation 2 ((x)=y\\x1b[2J\\x0d): SYNTAX ERROR : No Brackets Found...\n");
}

// The four bytes of a blur, low byte first as they lie in a record.
float blur_of(std::uint32_t bits) {
  // A copy of the bits, not a conversion of the number: 0x3F000000 becomes 0.5, and a NaN keeps
  // its payload and its sign.
  return std::bit_cast<float>(bits);
}

// Every blur the menu's prompt reads, eqtool add reads to the same four
// bytes; those that no point or every point passes are stored with a warning.
struct BlurCase {
  // The bits say more than a comparison of floats could: a NaN equals nothing, and -0.0 equals 0.0
  // though its sign bit differs.
  const char* typed;
  std::uint32_t bits;
  const char* warning;    // after "eqtool: the blur 'TYPED' "; "" for none
  bool negative = false;  // a finite blur below 0: its own line
};
const std::string every = "stored, but every point passes it";
const std::string none = "stored, but no point passes it";
// Rounding decides several rows: 1e-45 becomes the smallest float, 2^-149, and 1e-999 becomes 0
// without a warning. 1e400 gives the same bits as "inf" but is told apart in the warning. -0.0 is
// not below 0 and gets no remark, while -1e-45 does.
const BlurCase blurs[] = {
    {"0.5", 0x3F000000, ""},
    {"-1", 0xBF800000, "", true},
    {"-1e-45", 0x80000001, "", true},
    {"2.9", 0x4039999A, ""},
    {"-0.0", 0x80000000, ""},
    {"1e-45", 0x00000001, ""},
    {"0x1p-149", 0x00000001, ""},
    {"1e-999", 0x00000000, ""},
    {"3.4028235e38", 0x7F7FFFFF, ""},
    {"nan", 0x7FC00000, "is not a number (NaN): stored, but every point passes it"},
    {"-nan", 0xFFC00000, "is not a number (NaN): stored, but every point passes it"},
    {"NAN(0x1234)", 0x7FC01234, "is not a number (NaN): stored, but every point passes it"},
    {"inf", 0x7F800000, "is infinite: stored, but every point passes it"},
    {"INFINITY", 0x7F800000, "is infinite: stored, but every point passes it"},
    {"-inf", 0xFF800000, "is infinite: stored, but no point passes it"},
    {"1e400", 0x7F800000,
     "is beyond the largest float and reads as inf: stored, but every point passes it"},
    {"3.5e38", 0x7F800000,
     "is beyond the largest float and reads as inf: stored, but every point passes it"},
    {"-1e400", 0xFF800000,
     "is beyond the largest float and reads as -inf: stored, but no point passes it"},
};

TEST_F(Tool, AddTakesEveryBlurTheMenuStoresAndWarnsOfThoseThatPassEveryPointOrNone) {
  for (const BlurCase& k : blurs) {
    SCOPED_TRACE(k.typed);
    eqtest::MenuRun m;
    m.plat.keys("1");
    m.plat.type(std::string("(x)=(y) ") + k.typed + " 3");
    m.plat.keys("k");
    m.plat.keys(esc);
    EXPECT_EQ(m.run(), 0);
    const std::string want = record_bytes("(x)=(y)", 3, blur_of(k.bits));
    EXPECT_EQ(read_bytes(m.path), want) << "the menu";
    // add appends to a store that exists, so the record of the round before has to go first.
    std::remove(path.c_str());
    const Ran r = tool({"add", "(x)=(y)", k.typed, "3"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(
        r.err,
        (*k.warning ? "eqtool: the blur '" + std::string(k.typed) + "' " + k.warning + "\n" : "") +
            (k.negative ? "eqtool: a negative blur draws nothing\n" : ""));
    EXPECT_EQ(read_bytes(path), want) << "eqtool";
  }
  // The whole argument has to be a number. A reader that stopped at the first character it could
  // not use would take "1.5z" as 1.5 and "1e" as 1.
  for (const char* bad : {"", "1.5z", "nan(", "0x", "1e", "--1"}) {
    SCOPED_TRACE(bad);
    const Ran r = tool({"add", "(x)=(y)", bad, "3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "eqtool: the blur '" + std::string(bad) + "' is not a number\n");
  }
}

// list writes each blur so that add reads it back to the same four bytes: as
// the menu shows it when that is exact, else the shortest text that is. A
// signalling NaN (quiet bit clear), which no typed text gives, comes back as
// the quiet NaN of its payload.
TEST_F(Tool, ListedBlursReadBackToTheSameBytes) {
  struct Case {
    std::uint32_t bits;
    const char* listed;
    std::uint32_t back;  // what add stores from the listed text
  };
  // 0x3F800001 shows why six decimals are not always enough: they give 1.000000, which reads back
  // as 0x3F800000, so the list has 1.0000001. The largest float is exact in the long form and
  // keeps it. In the last row 0x7F800001 comes back as 0x7FC00001, with the quiet bit set and the
  // payload 1 kept.
  const Case cases[] = {
      {0x3F000000, "0.500000", 0x3F000000},
      {0x4039999A, "2.900000", 0x4039999A},
      {0x3F800001, "1.0000001", 0x3F800001},
      {0x80000000, "-0.000000", 0x80000000},
      {0x00000000, "0.000000", 0x00000000},
      {0x00000001, "1e-45", 0x00000001},
      {0x80000001, "-1e-45", 0x80000001},
      {0x007FFFFF, "1.1754942e-38", 0x007FFFFF},
      {0x7F7FFFFF, "340282346638528859811704183484516925440.000000", 0x7F7FFFFF},
      {0x7F800000, "inf", 0x7F800000},
      {0xFF800000, "-inf", 0xFF800000},
      {0x7FC00000, "nan", 0x7FC00000},
      {0xFFC00000, "-nan", 0xFFC00000},
      {0x7FC01234, "nan(0x1234)", 0x7FC01234},
      {0xFFFFFFFF, "-nan(0x3fffff)", 0xFFFFFFFF},
      {0x7F800001, "nan(0x1)", 0x7FC00001},
  };
  std::string store, copied;
  for (const Case& k : cases) {
    store += record_bytes("(x)=(y)", 5, blur_of(k.bits));
    copied += record_bytes("(x)=(y)", 5, blur_of(k.back));
  }
  write_bytes(path, store);
  const Ran l = tool({"list"});
  ASSERT_EQ(l.status, 0);
  std::string want;
  for (std::size_t i = 0; i < std::size(cases); ++i)
    want += std::to_string(i + 1) + "\t(x)=(y)\t" + cases[i].listed + "\t5\n";
  EXPECT_EQ(l.out, want);
  // Each listed line fed back to add, as a script would.
  const std::string copy = dir.file("copy.dat");
  // The paths are put in single quotes, so that the shell passes them on unchanged even with
  // blanks in them.
  const std::string tool_bin = std::string("'") + EQTOOL_BIN + "'";
  std::string script = tool_bin + " list --file '" + path + "'";
  // With the tab as the only separator and read -r, the backslashes of an escaped equation would
  // come through as list wrote them.
  script += " | while IFS='\t' read -r n e b c; do ";
  // The warnings for NaN and infinite blurs are expected here and dropped. A failed add prints
  // "failed" and its number on standard output instead, which is why an empty output means that
  // each line was taken.
  script += tool_bin + " add \"$e\" \"$b\" \"$c\" --file '" + copy + "' 2>/dev/null";
  script += " || echo failed $n; done";
  const eqtest::Ran r = eqtest::run_shell(script);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(read_bytes(copy) == copied);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // A record is 207 bytes long, with the blur in the four from offset 203, so the one at index 1
    // has its blur at 410. substr throws if the copy is too short to reach the offset.
    const std::string got = read_bytes(copy).substr(i * 207 + 203, 4);
    std::uint32_t bits = 0;
    // The low byte comes first in the file, so the bytes are taken from the last to the first: 00
    // 00 00 3F gives 0x3F000000.
    for (int b = 3; b >= 0; --b) bits = bits << 8 | static_cast<unsigned char>(got[b]);
    EXPECT_EQ(bits, cases[i].back) << cases[i].listed;
  }
}

TEST_F(MenuInput, TheLastTypedLineCountsWithoutItsEnter) {
  // Each \r is an Enter, and the 3 has none. The end of the input completes the colour, the record
  // is saved, and the missing key at "Press any Key" ends the run normally.
  plat.keys("1(x)=(y)\r5\r3");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(plat.out, pass("1") + ask_eqn + "(x)=(y)\n" + blur_prompt + "5\n" + colour_dialog +
                          "3\n" + added);
  EXPECT_EQ(read_bytes(path), record_bytes("(x)=(y)", 3, 5.0f));
}

TEST(PipedInput, EqplotStoresTheLastLineWithoutItsLineFeed) {
  eqtest::TempDir dir;
  // The same case through the real program and a pipe, where line feeds end the lines. eqplot is
  // given no file name and puts eqns.dat in the folder it runs in, so it is started in the
  // temporary one.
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
  // The long --screen row shows the escapes together: a blank as \x20, tab and line feed by their
  // letters, a backslash doubled, and both bytes of a UTF-8 letter one by one. env replaces itself
  // with eqplot, so the status is eqplot's own.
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
    // Only the start is compared, since further lines may follow. Each byte of the output is still
    // checked, and here a raw tab counts as a fault too.
    EXPECT_EQ(r.err.substr(0, c.says.size()), c.says);
    for (const char ch : r.err) {
      const auto b = static_cast<unsigned char>(ch);
      EXPECT_TRUE(b == '\n' || (b >= 0x20 && b < 0x7F)) << "a raw byte " << int{b};
    }
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace

namespace {

// Texts as people type them, through the menu and through eqtool add: what
// is stored and the line that says how it was read.
struct Read {
  // 0xFD is the raised two in code page 437, while the tool's text has the same sign as the UTF-8
  // bytes C2 B2.
  std::string menu;  // as typed at choice 1 (code page 437)
  std::string tool;  // as given to eqtool add (UTF-8)
  std::string stored;
  std::string hint;  // the line after "Read as", "" for none
};

// The stored form gives each operator its own bracket pair, in the usual order of strength:
// x^2+2y^2 becomes ((x^2)+(2*(y^2))). A number before a letter gains a "*", and a leading minus
// becomes a subtraction from 0, so -x^2 is (0-(x^2)). An empty stored text marks the row whose
// result differs between menu and tool.
const Read reads[] = {
    {"x^2+y^2=100", "x^2+y^2=100", "((x^2)+(y^2))=(100)", ""},
    {"(x^2)+(y^2)=(100)", "(x^2)+(y^2)=(100)", "((x^2)+(y^2))=(100)", ""},
    {"(y)=(2x)", "(y)=(2x)", "(y)=(2*x)", ""},
    {"((x\xfd)+(y\xfd))=(100)", "((x\xc2\xb2)+(y\xc2\xb2))=(100)", "((x^2)+(y^2))=(100)", ""},
    {"x\xfd+y\xfd=100", "x\xc2\xb2+y\xc2\xb3=100", "", ""},  // set per side below
    {"y=2x+1", "y=2x+1", "(y)=((2*x)+1)", ""},
    {"y=-x^2", "y=-x^2", "(y)=(0-(x^2))", ""},
    {"(x*x)+(y*y)=(100)", "(x*x)+(y*y)=(100)", "((x*x)+(y*y))=(100)", ""},
    {"x*y=5000", "x*y=5000", "(x*y)=(5000)", ""},
    {"x^2+2y^2=20000", "x^2+2y^2=20000", "((x^2)+(2*(y^2)))=(20000)", ""},
    {"y=x/0", "y=x/0", "(y)=(x/0)", "Hint: a second operand of 0 drops the operator: (x/0) is x."},
    {"y=2^-1", "y=2^-1", "(y)=(2^(0-1))", "Hint: an exponent below 0 gives 1: (2^(0-1)) is 1."},
    {"x=y", "x=y", "(x)=(y)", ""},
    {"(x)=y", "(x)=y", "(x)=(y)", ""},
};

TEST_F(MenuInput, ATextReadAsArithmeticIsStoredInBracketsAndSaysSo) {
  for (const Read& k : reads) {
    SCOPED_TRACE(k.stored);
    // x²+y³ reads in UTF-8 only: the console's code page has no three.
    const std::string want = k.stored.empty() ? "((x^2)+(y^2))=(100)" : k.stored;
    eqtest::MenuRun m;
    m.plat.keys("1");
    // Blur and colour share the line with the equation, so these rows also show that arithmetic is
    // recognised when other answers follow it.
    m.plat.type(k.menu + " 7 3");
    m.plat.keys("k");
    m.plat.keys(esc);
    EXPECT_EQ(m.run(), 0);
    const std::string line = k.hint.empty() ? "" : "\n" + k.hint;
    EXPECT_EQ(m.plat.out, pass("1") + ask_eqn + k.menu + " 7 3\n" + "\nRead as " + want + line +
                              blur_prompt + colour_dialog + added + pass(esc));
    EXPECT_EQ(read_bytes(m.path), record_bytes(want, 3, 7.0f));
  }
}

TEST_F(Tool, AddReadsArithmeticAsTheMenuDoes) {
  for (const Read& k : reads) {
    // The row without a stored text has a raised three here, the UTF-8 bytes C2 B3, where the
    // menu's has a second raised two. The expected power of y is therefore 3.
    const std::string want = k.stored.empty() ? "((x^2)+(y^3))=(100)" : k.stored;
    SCOPED_TRACE(want);
    std::remove(path.c_str());
    const Ran r = tool({"add", k.tool, "7", "3"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "eqtool: Read as " + want + "\n" +
                         (k.hint.empty() ? "" : "eqtool: " + k.hint + "\n"));
    EXPECT_EQ(read_bytes(path), record_bytes(want, 3, 7.0f));
    const Ran l = tool({"list"});
    EXPECT_EQ(l.out, "1\t" + want + "\t7.000000\t3\n");
  }
  // Stored exactly as typed: every character takes part.
  for (const char* same : {"((x*x)+(y*y))=(40000)", "(y)=(x)"}) {
    std::remove(path.c_str());
    const Ran r = tool({"add", same, "1", "2"});
    EXPECT_EQ(r.status, 0);
    // When the stored text is the same as the typed one there is no "Read as" line, so standard
    // error stays empty.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_bytes(path), record_bytes(same, 2, 1.0f));
  }
}

TEST_F(Tool, RefusedArithmeticIsRefusedAsBefore) {
  // Twelve operands need eleven additions and so eleven bracket pairs, one more than a side may
  // have.
  const std::string past_ten = "x+y+x+y+x+y+x+y+x+y+x+y=0";
  const Ran a = tool({"add", "x=", "1", "1"});
  EXPECT_EQ(a.status, 1);
  EXPECT_EQ(a.err,
            "eqtool: This Eqn cannot be drawn: its left side has no brackets" + tool_hint + "\n");
  EXPECT_EQ(tool({"add", "x^2+y^2==100", "1", "1"}).status, 1);
  const Ran p = tool({"add", past_ten, "1", "1"});
  EXPECT_EQ(p.status, 1);
  EXPECT_EQ(p.err,
            "eqtool: This Eqn cannot be drawn: as arithmetic, its left side needs more than 10 "
            "bracket pairs: (((((((((((x+y)+x)+y)+x)+y)+x)+y)+x)+y)+x)+y)=(0)\n");
  EXPECT_EQ(read_bytes(path), "");
}

TEST_F(MenuInput, RefusedArithmeticIsRefusedAsBefore) {
  for (const char* text : {"x=", "x^2+y^2==100", "x+y+x+y+x+y+x+y+x+y+x+y=0"}) {
    SCOPED_TRACE(text);
    eqtest::MenuRun m;
    m.plat.keys("1");
    m.plat.type(text);
    m.plat.type("(x)=(y) 1 1");
    m.plat.keys("k");
    m.plat.keys(esc);
    EXPECT_EQ(m.run(), 0);
    EXPECT_NE(m.plat.out.find("\nThis Eqn cannot be drawn: "), std::string::npos) << m.plat.out;
    // The advice to type without blanks belongs only to a line that had some. Here the line ends
    // after the equation, so the word must not appear anywhere in the output.
    EXPECT_EQ(m.plat.out.find("blanks"), std::string::npos);  // none were typed
    EXPECT_EQ(read_bytes(m.path), record_bytes("(x)=(y)", 1, 1.0f));
  }
}

// A blur below 0 and the background's colour are legal: stored as given,
// with a warning, by add and by explain alike.
TEST_F(Tool, AddAndExplainWarnOfANegativeBlurAndOfBlackOnBlack) {
  struct Warn {
    const char* blur;
    const char* colour;
    std::string says;
  };
  // A case may earn both warnings, and then the blur's comes first. -0.0 equals 0 and so is not
  // below it, which leaves that row without a warning.
  const Warn cases[] = {
      {"-1", "4", "eqtool: a negative blur draws nothing\n"},
      {"-0.5", "0", "eqtool: a negative blur draws nothing\neqtool: drawn in black on black\n"},
      {"0", "0", "eqtool: drawn in black on black\n"},
      {"-0.0", "15", ""},
      {"0", "15", ""},
  };
  for (const Warn& k : cases) {
    SCOPED_TRACE(std::string(k.blur) + " " + k.colour);
    std::remove(path.c_str());
    const Ran r = tool({"add", "(x)=(y)", k.blur, k.colour});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, k.says);
    float b = 0;
    // The expected blur is read by the program's own reader, so this test is about the warnings
    // and the stored colour. The bits of a blur are checked against fixed values in the table of
    // blurs above.
    eq::float_at(k.blur, b);
    EXPECT_EQ(read_bytes(path),
              record_bytes("(x)=(y)", static_cast<std::int16_t>(std::stoi(k.colour)), b));
    // explain gets the same arguments and has to give the same warnings with status 0, so a user
    // sees them before anything is added.
    const Ran e = tool({"explain", "(x)=(y)", k.blur, k.colour});
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.err, k.says);
  }
}

}  // namespace
