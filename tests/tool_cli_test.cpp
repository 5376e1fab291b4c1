// The command lines of eqplot and eqtool as a person types them: help, the
// global options before or after the command in both forms, usage errors
// that name the bad argument, render to standard output, no picture left by
// a failed render, read-only commands that create no store, and explain.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/pty.h"
#include "support/run_program.h"
#include "support/store_files.h"

namespace {

using eqtest::Ran;
using eqtest::read_bytes;
using eqtest::record_bytes;
using eqtest::write_bytes;

// Runs the built eqtool and eqplot as separate processes in a temporary folder and compares exit
// status, both output streams and the folder's file names with exact expectations. A test first
// writes a store with write_bytes and record_bytes if it needs one, then runs a command, then
// reads the folder back. Plain command lines go through eqtool() and eqplot(), redirections and
// pipes through run_shell, terminal sessions through eqtest::Pty, and streams that refuse writes
// through run_sinks. Tables drive the larger tests, so their rows share one folder, and each loop
// must put back the files that its rows change.
class Cli : public ::testing::Test {
 protected:
  // gtest builds a new fixture object for each TEST_F, so every test gets its own folder. The
  // exact name lists rest on this: a file left by one test cannot show up in another.
  eqtest::TempDir dir;

  // The list is taken by value, so putting the program's path in front leaves the caller's list
  // alone and a table row can be used again. The program runs inside dir, which is why a bare
  // "p.png" or the default eqns.dat ends up where dir.file() looks for it.
  Ran eqtool(std::vector<std::string> args) {
    args.insert(args.begin(), EQTOOL_BIN);
    return eqtest::run_program(args, dir.path.string());
  }
  // Suits runs that end by themselves, such as help and refused arguments. A run that reaches the
  // menu waits for keys and is driven through eqtest::Pty instead.
  Ran eqplot(std::vector<std::string> args) {
    args.insert(args.begin(), EQPLOT_BIN);
    return eqtest::run_program(args, dir.path.string());
  }
  // The result is compared as a whole list, so order counts. Expected lists are written in byte
  // order, for example "p.png" before "pipe", because '.' sorts before 'i'.
  std::vector<std::string> names() const { return dir.names(); }
};

using Names = std::vector<std::string>;

TEST_F(Cli, EqplotHelpSaysWhatItDoesWhereTheStoreIsTheKeysAndWhereToReadMore) {
  for (const char* h : {"-h", "--help"}) {
    SCOPED_TRACE(h);
    const Ran r = eqplot({h});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // rfind with start position 0 can only match at the very beginning, so a result of 0 means
    // that the text starts with the usage. On a mismatch it gives npos without searching the rest.
    EXPECT_EQ(r.out.rfind("usage: eqplot [--screen kitty|sixel|window|blocks] [--file F]\n"
                          "       eqplot -h | --help | --version\n",
                          0),
              0u)
        << r.out;
    // Only these phrases are pinned, anywhere in the text, so the wording around them can change
    // freely. The usage lines above are pinned to the byte.
    for (const char* says :
         {"\"eqns.dat\" in the current folder", "--file F (or --file=F)", "arrows",
          "Home PgUp End PgDn", "zoom in, out", "ESC", "kitty or sixel", "window", "block symbols",
          "--screen NAME", "EQPLOT_SCREEN=NAME", "eqtool", "eqplot(1) and eqtool(1)"})
      EXPECT_NE(r.out.find(says), std::string::npos) << says;
  }
  EXPECT_EQ(names(), Names{});  // help opens no store
}

TEST_F(Cli, EqplotRefusesOtherArgumentsNamingTheFirstBadOne) {
  // Errors carry this one-line usage, whereas help prints a two-line form. A new option has to be
  // added to both strings.
  const std::string usage =
      "usage: eqplot [--screen kitty|sixel|window|blocks] [--file F] | -h | --help | --version\n";
  const std::string unknown = "eqplot: unknown argument ";
  // Arguments are judged from the left and the first that does not fit is named. In {"--file",
  // "a.dat", "b.dat"} the option takes a.dat as its value, so b.dat is the bad one. An empty value
  // counts as a missing one, whether it comes after '=' or as a word of its own.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-x"}, unknown + "\"-x\"\n" + usage},
      {{"--helpme"}, unknown + "\"--helpme\"\n" + usage},
      {{"-h", "-h"}, unknown + "\"-h\"\n" + usage},  // help stands alone
      {{"--help", "more"}, unknown + "\"--help\"\n" + usage},
      {{"--screen=blocks", "eqns.dat"}, unknown + "\"eqns.dat\"\n" + usage},
      {{"--screen"}, "eqplot: --screen needs a name: kitty, sixel, window or blocks\n" + usage},
      {{"--file"}, "eqplot: --file needs a file name\n" + usage},
      {{"--screen=blocks", "--file"}, "eqplot: --file needs a file name\n" + usage},
      {{"--file="}, "eqplot: --file= needs a file name\n" + usage},
      {{"--file", ""}, "eqplot: --file needs a file name\n" + usage},
      {{"--file", "a.dat", "b.dat"}, unknown + "\"b.dat\"\n" + usage},
  };
  for (const auto& c : cases) {
    // The trace shows the last argument, so every row needs at least one: back() on an empty list
    // is undefined.
    SCOPED_TRACE(c.args.back());
    const Ran r = eqplot(c.args);
    // Status 2 marks a command line that was refused. A run that started properly and then failed
    // ends with 1, as a store in use by another program does.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_EQ(names(), Names{});  // refused before the store is opened
}

TEST_F(Cli, EqtoolHelpAndVersionStandAnywhere) {
  // The outer type is spelled out because a range-for cannot deduce an element type from nested
  // braces. In the last row help wins although x.dat does not exist and add lacks its arguments.
  for (const std::vector<std::string>& a : std::vector<std::vector<std::string>>{
           {"-h"}, {"--help"}, {"list", "--help"}, {"--file=x.dat", "-h", "add"}}) {
    const Ran r = eqtool(a);
    EXPECT_EQ(r.status, 0) << a[0];
    EXPECT_EQ(r.out.rfind("usage: eqtool [--file F] COMMAND [ARGS]\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("--file F, --file=F"), std::string::npos);
    EXPECT_NE(r.out.find("--wait[=SECONDS]"), std::string::npos);
    EXPECT_NE(r.out.find("explain EQN"), std::string::npos);
  }
  // The version is answered before render can complain about its missing -o. EQPLOT_VERSION is
  // joined to its neighbours as adjacent string literals, so the build must define it as a quoted
  // string.
  EXPECT_EQ(eqtool({"render", "--version"}).out, "eqtool " EQPLOT_VERSION "\n");
  EXPECT_EQ(names(), Names{});
}

TEST_F(Cli, TheStoreOptionWorksBeforeOrAfterTheCommandInBothForms) {
  const std::string f = dir.file("my store.dat");  // a blank in the name, too
  // "CMD" marks the place where the command and its own arguments go. With {"CMD", "--file", f}
  // and the command {"remove", "1"} the line becomes: remove 1 --file f.
  const std::vector<std::vector<std::string>> forms = {
      {"--file", f, "CMD"},
      {"--file=" + f, "CMD"},
      {"CMD", "--file", f},
      {"CMD", "--file=" + f},
      {"--file", dir.file("other.dat"), "CMD", "--file", f},  // the last one counts
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form[0] + " " + form[1]);
    // Each form has to start without a store, because the listing below expects the new equation
    // to be number 1. Removing a file that is not there is no error, so the first round passes
    // here too.
    std::filesystem::remove(f);
    auto with = [&](std::vector<std::string> args) {
      std::vector<std::string> line;
      // The whole argument list is put in at the mark, so option words placed after it follow the
      // last argument of the command, not just its name.
      for (const std::string& w : form) {
        if (w != "CMD") {
          line.push_back(w);
        } else {
          line.insert(line.end(), args.begin(), args.end());
        }
      }
      return eqtool(line);
    };
    EXPECT_EQ(with({"add", "(x)=(y)", "0.5", "4"}).status, 0);
    // record_bytes takes the colour before the blur, the reverse of the command line. The
    // arguments "0.5" and "4" of add therefore appear here as 4, 0.5f.
    EXPECT_EQ(read_bytes(f), record_bytes("(x)=(y)", 4, 0.5f));
    const Ran l = with({"list"});
    EXPECT_EQ(l.status, 0);
    // A listed line holds the number counted from 1, the equation, the blur with six decimals and
    // the colour code, separated by tabs. The blur 0.5 is exact in binary, so the printed digits
    // show no rounding.
    EXPECT_EQ(l.out, "1\t(x)=(y)\t0.500000\t4\n");
    EXPECT_EQ(with({"render", "-o", dir.file("p.png")}).status, 0);
    EXPECT_EQ(with({"remove", "1"}).status, 0);
    EXPECT_EQ(read_bytes(f), "");
    EXPECT_FALSE(std::filesystem::exists(dir.file("eqns.dat")));
    std::filesystem::remove(dir.file("other.dat"));
  }
}

TEST_F(Cli, UsageErrorsNameTheBadArgument) {
  struct Case {
    std::vector<std::string> args;
    std::string first_line;  // of standard error; the usage follows it
  };
  // The rows also fix how many words an option takes. --camera takes the next four whatever they
  // look like, so in "1 2 3 -o p.png" the -o becomes the fourth and is reported as no number,
  // while with nothing after the 3 the message is that four are needed. 99999999999 is all digits
  // but lies above 2147483647, the largest 32-bit value.
  const Case cases[] = {
      {{"--file"}, "eqtool: --file needs a file name"},
      {{"list", "--file"}, "eqtool: --file needs a file name"},
      {{"--file=", "list"}, "eqtool: --file= needs a file name"},
      {{"--bogus", "list"}, "eqtool: unknown option '--bogus'"},
      {{"--wait=", "clear"}, "eqtool: --wait= takes a number of seconds, not ''"},
      {{"clear", "--wait=-1"}, "eqtool: --wait= takes a number of seconds, not '-1'"},
      {{"--wait=1e3", "clear"}, "eqtool: --wait= takes a number of seconds, not '1e3'"},
      {{"--wait=inf", "clear"}, "eqtool: --wait= takes a number of seconds, not 'inf'"},
      {{"--wait=.5", "clear"}, "eqtool: --wait= takes a number of seconds, not '.5'"},
      {{"--wait=5s", "clear"}, "eqtool: --wait= takes a number of seconds, not '5s'"},
      {{"--wait=0x10", "clear"}, "eqtool: --wait= takes a number of seconds, not '0x10'"},
      {{"clear", "--wait", "5"}, "eqtool: unexpected argument '5'"},  // a value needs the '='
      {{"--waits", "clear"}, "eqtool: unknown option '--waits'"},
      {{"-o", "x.png", "render"}, "eqtool: unknown option '-o'"},
      {{"frob"}, "eqtool: unknown command 'frob'"},
      {{"fr ob"}, "eqtool: unknown command 'fr\\x20ob'"},
      {{"list", "x"}, "eqtool: unexpected argument 'x'"},
      {{"clear", "--all"}, "eqtool: unexpected argument '--all'"},
      {{"remove"}, "eqtool: remove needs N"},
      {{"remove", "1", "2"}, "eqtool: unexpected argument '2'"},
      {{"add", "(x)=(y)", "1"}, "eqtool: add needs EQN BLUR COLOUR"},
      {{"add", "-", "x"}, "eqtool: unexpected argument 'x'"},
      {{"render"}, "eqtool: render needs -o OUT.png"},
      {{"render", "-o"}, "eqtool: -o needs a file name (- for standard output)"},
      {{"render", "-o", ""}, "eqtool: -o needs a file name (- for standard output)"},
      {{"render", "--camera", "1", "2", "3", "-o", "p.png"},
       "eqtool: --camera: '-o' is not a 32-bit whole number"},
      {{"render", "--camera", "1", "2", "3"},
       "eqtool: --camera needs four whole numbers SX SY EX EY"},
      {{"render", "--camera", "1", "2", "z", "4", "-o", "p.png"},
       "eqtool: --camera: 'z' is not a 32-bit whole number"},
      {{"render", "--camera", "1", "2", "3", "99999999999", "-o", "p.png"},
       "eqtool: --camera: '99999999999' is not a 32-bit whole number"},
      {{"render", "-o", "p.png", "--bogus"}, "eqtool: unexpected argument '--bogus'"},
      {{"explain"}, "eqtool: explain needs EQN"},
      {{"explain", "(x)=(y)", "1", "1", "z"}, "eqtool: unexpected argument 'z'"},
      {{"explain", "(x)=(y)", "z"}, "eqtool: the blur 'z' is not a number"},
      {{"explain", "(x)=(y)", "1", "16"}, "eqtool: the colour '16' is not a code from 0 to 15"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.first_line);
    const Ran r = eqtool(k.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // Only the text before the first newline is compared. Without any newline find gives npos and
    // substr returns the whole text, so a message that lacks its line end still passes here and is
    // caught by the next check.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), k.first_line);
    // The newline in front makes sure that the usage begins a line of its own after the error, and
    // is not merely mentioned within it.
    EXPECT_NE(r.err.find("\nusage: eqtool"), std::string::npos) << r.err;
  }
  EXPECT_EQ(names(), Names{});  // and nothing was made
}

TEST_F(Cli, AfterTwoDashesAnArgumentMayStartWithADash) {
  // The argument "-(x)" gives 3, not -3, at x = 3. Only a side's first bracket pair and what is
  // inside it count, so the minus in front takes no part.
  const Ran r = eqtool({"eval", "--", "-(x)", "3", "4"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "3\n");
}

// The read-only commands leave a folder as they found it, when it has no
// store too.
TEST_F(Cli, ReadOnlyCommandsCreateNoStore) {
  // Every line is run twice, first in an empty folder and then beside a store, so each must
  // succeed in both states. The picture goes to standard output, because a file made by render
  // would upset the name checks.
  const std::vector<std::vector<std::string>> lines = {
      {"list"},
      {"render", "-o", "-"},
      {"eval", "(x)", "1", "2"},
      {"test", "(x)=(y)", "1", "1", "0"},
      {"explain", "(x)=(y)"},
      {"list", "--file", "other.dat"},
  };
  // The folder is checked after each command and not once at the end, so a failure names the
  // command that left something behind.
  for (const auto& a : lines) {
    SCOPED_TRACE(a[0]);
    EXPECT_EQ(eqtool(a).status, 0);
    EXPECT_EQ(names(), Names{});
  }
  write_bytes(dir.file("eqns.dat"), record_bytes("(x)=(y)", 4, 0.0f));
  for (const auto& a : lines) EXPECT_EQ(eqtool(a).status, 0);
  // Comparing the bytes, and not just the name, also catches a command that opens the store for
  // writing and rewrites or empties it.
  EXPECT_EQ(read_bytes(dir.file("eqns.dat")), record_bytes("(x)=(y)", 4, 0.0f));
  EXPECT_EQ(names(), Names{"eqns.dat"});
}

// eqplot, which keeps the store open for its whole run, makes it when it is
// missing, as the read-only commands do not.
TEST_F(Cli, EqplotMakesAnEmptyStoreInAnEmptyFolder) {
  eqtest::Pty t({EQPLOT_BIN}, eqtest::eqplot_start(dir.path.string()));
  ASSERT_TRUE(t.started());
  // The menu prompt is the signal that startup is over. Looking at the folder any earlier would
  // race with the program that is creating the store.
  ASSERT_TRUE(t.wait_for(eqtest::menu_prompt));
  EXPECT_EQ(names(), Names{"eqns.dat"});
  // This is the ESC key, which leaves the program from the menu. finish() then gives its exit
  // status.
  t.send("\x1b");
  EXPECT_EQ(t.finish(), 0);
  EXPECT_EQ(read_bytes(dir.file("eqns.dat")), "");
  EXPECT_EQ(names(), Names{"eqns.dat"});
}

// eqplot --file F keeps its equations in F, as eqtool --file F does: what
// one adds the other lists, no eqns.dat is made, and a trailing piece of F
// is kept in F.piece beside it, the name eqtool gives it too.
TEST_F(Cli, EqplotKeepsItsStoreWhereFileSays) {
  std::filesystem::create_directory(dir.path / "d");
  // The store holds one whole record followed by five bytes that are too few for another. Those
  // five bytes are what must turn up in d/s.dat.piece.
  write_bytes(dir.file("d/s.dat"), record_bytes("(x)=(y)", 4, 0.0f) + "piece");
  // The store is not written afresh between the two forms. Each run adds one (y)=(0) behind the
  // first record, which gives the three lines listed at the end.
  for (const std::vector<std::string>& form :
       {std::vector<std::string>{EQPLOT_BIN, "--file", "d/s.dat"},
        std::vector<std::string>{EQPLOT_BIN, "--file=d/s.dat", "--screen=blocks"}}) {
    SCOPED_TRACE(form[1]);
    eqtest::Pty t(form, eqtest::eqplot_start(dir.path.string()));
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.wait_for(eqtest::menu_prompt));
    // The arguments are the equation, the blur and the colour, as text typed into the terminal.
    // Colour 12 is the one listed as LtRed below, and the 4 of the first record is listed as Red.
    ASSERT_TRUE(eqtest::add_figure(t, "(y)=(0)", "0", "12"));
    t.send("\x1b");
    EXPECT_EQ(t.finish(), 0);
  }
  // The name d alone shows that neither run made an eqns.dat in the folder it was started from.
  EXPECT_EQ(names(), Names{"d"});
  EXPECT_EQ(read_bytes(dir.file("d/s.dat.piece")), "piece");
  const Ran l = eqtool({"--file", "d/s.dat", "list", "--names"});
  EXPECT_EQ(
      l.out,
      "1\t(x)=(y)\t0.000000\tRed\n2\t(y)=(0)\t0.000000\tLtRed\n3\t(y)=(0)\t0.000000\tLtRed\n");
  // Held by another eqplot, the store is named by its own name, not eqns.dat.
  eqtest::Pty first({EQPLOT_BIN, "--file", "d/s.dat"}, eqtest::eqplot_start(dir.path.string()));
  // The first program must have reached its menu, and so hold the store, before the second one
  // starts. Without this wait either of them could get the store first and the refusal would
  // depend on timing.
  ASSERT_TRUE(first.wait_for(eqtest::menu_prompt));
  eqtest::Pty second({EQPLOT_BIN, "--file", "d/s.dat"}, eqtest::eqplot_start(dir.path.string()));
  EXPECT_TRUE(second.wait_for("Data File d/s.dat is in use by another eqplot or eqtool\r\n"));
  EXPECT_EQ(second.finish(), 1);
  // The first program still takes its key and ends with 0, so the refused second one did not
  // disturb it.
  first.send("\x1b");
  EXPECT_EQ(first.finish(), 0);
}

TEST_F(Cli, RenderToADashWritesThePictureToStandardOutput) {
  write_bytes(dir.file("eqns.dat"), record_bytes("((x*x)+(y*y))=(10000)", 12, 100.0f));
  // The first round leaves the window at its default. The second goes from x = -20 to 19 and from
  // y = 15 down to -14, the top edge being given before the bottom one.
  for (const std::vector<std::string>& camera :
       {std::vector<std::string>{},
        std::vector<std::string>{"--camera", "-20", "15", "19", "-14"}}) {
    std::vector<std::string> to_file = {"render", "-o", "p.png"}, to_out = {"render", "-o", "-"};
    to_file.insert(to_file.end(), camera.begin(), camera.end());
    to_out.insert(to_out.end(), camera.begin(), camera.end());
    ASSERT_EQ(eqtool(to_file).status, 0);
    const Ran r = eqtool(to_out);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // These are the eight signature bytes that begin every PNG. They contain both a carriage
    // return with line feed and a lone line feed, so any newline translation on the way out would
    // spoil them.
    EXPECT_EQ(r.out.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(r.out, read_bytes(dir.file("p.png")));
    // The extra parentheses are needed because the preprocessor splits macro arguments at commas
    // inside braces. A list with a single name does without them.
    EXPECT_EQ(names(), (Names{"eqns.dat", "p.png"}));  // no file named "-"
  }
}

// A render that fails writes no picture: a new name stays free, an older
// picture keeps its bytes, and no work file is left beside it.
TEST_F(Cli, AFailedRenderLeavesNoPictureAndAnOlderOneUntouched) {
  struct Case {
    const char* why;
    std::string store;
    std::vector<std::string> camera;
    std::string err;
  };
  // In the first row the right edge 9 lies left of the left edge 10, so the store is good and only
  // the window fails. In the second a good equation comes first, so the message has to give number
  // 2 and a picture already begun has to be dropped.
  const Case cases[] = {
      {"a window that cannot be drawn",
       record_bytes("(x)=(y)", 4, 0.0f),
       {"--camera", "10", "0", "9", "-100"},
       "eqtool: IMAGE Distorted ==> Reset Top Camera's initial position from main MENU\n"},
      {"a syntax error",
       record_bytes("(x)=(y)", 4, 0.0f) + record_bytes("(x)=y", 4, 0.0f),
       {},
       "eqtool: equation 2 ((x)=y): SYNTAX ERROR : No Brackets Found...\n"},
  };
  const std::string png = dir.file("p.png");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    write_bytes(dir.file("eqns.dat"), k.store);
    // Both states of the output name are tried: free, where nothing may appear, and taken, where
    // the old bytes must survive.
    for (const bool older : {false, true}) {
      std::filesystem::remove(png);
      if (older) write_bytes(png, "an older picture");
      std::vector<std::string> a = {"render", "-o", "p.png"};
      a.insert(a.end(), k.camera.begin(), k.camera.end());
      const Ran r = eqtool(a);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, k.err);
      EXPECT_EQ(std::filesystem::exists(png), older);
      if (older) {
        EXPECT_EQ(read_bytes(png), "an older picture");
      }
      EXPECT_EQ(names(), older ? (Names{"eqns.dat", "p.png"}) : Names{"eqns.dat"});
      // Index 2 is the output name in {"render", "-o", "p.png"}. Changing it in place keeps the
      // camera arguments behind it, so the same failure is repeated towards standard output.
      a[2] = "-";
      const Ran out = eqtool(a);
      EXPECT_EQ(out.status, 1);
      EXPECT_EQ(out.out, "");  // nothing on standard output either
    }
  }
}

// A name that is no regular file is written in place, through a link too,
// and a write to it that fails removes nothing: the name was not made by the
// render. Standard output that cannot take the picture fails the same way.
TEST_F(Cli, ANameThatIsNoRegularFileIsWrittenInPlaceAndNeverRemoved) {
  write_bytes(dir.file("eqns.dat"), record_bytes("(x)=(y)", 4, 0.0f));
  // This picture is the reference for the FIFO case and stays in the folder, which is why p.png is
  // in the expected names below.
  ASSERT_EQ(eqtool({"render", "-o", "p.png"}).status, 0);
  const std::string picture = read_bytes(dir.file("p.png"));
  // The single quotes keep a blank in a path from splitting it into two words when the shell reads
  // the line.
  const std::string tool = std::string("'") + EQTOOL_BIN + "'";
  const std::string in_dir = "cd '" + dir.path.string() + "' && ";
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
  // /dev/full can be opened, but every write to it fails with the error for a full disk. The
  // failure therefore comes while the picture is being written and not when the name is opened.
  std::filesystem::create_symlink("/dev/full", dir.file("full.png"));
  struct Case {
    const char* why;
    std::string cmd;  // a shell line; its standard output is looked at
    int status;
    std::string out;
  };
  // Opening a FIFO for writing waits for a reader, so render runs in the background while cat
  // reads. "wait $!" then yields render's status, and a failure adds the word failed to the
  // output. In "2>&1 >/dev/full" the order matters: standard error first takes over the captured
  // stream, and only then is standard output sent to the device. The other way round the message
  // would be lost as well.
  const Case cases[] = {
      {"a FIFO", in_dir + "(" + tool + " render -o pipe & cat pipe; wait $! || echo failed)", 0,
       picture},
      {"a link to a full device", in_dir + tool + " render -o full.png 2>&1", 1,
       "eqtool: cannot write full.png: No space left on device\n"},
      {"standard output on a full device", in_dir + tool + " render -o - 2>&1 >/dev/full", 1,
       "eqtool: cannot write the picture to standard output: No space left on device\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    const Ran r = eqtest::run_shell(k.cmd);
    EXPECT_EQ(r.status, k.status);
    EXPECT_EQ(r.out, k.out);
    EXPECT_TRUE(std::filesystem::is_fifo(dir.file("pipe")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("full.png")));
    EXPECT_EQ(names(), (Names{"eqns.dat", "full.png", "p.png", "pipe"}));
  }
}

// A render whose pool has threads ends as one on the calling thread alone:
// the same picture on standard output or in the file, the same messages and
// the same status when its write or its store fails, and no work file left.
TEST_F(Cli, ARenderOnManyThreadsEndsWithItsWritesStatusAndMessages) {
  const std::string tool = std::string("'") + EQTOOL_BIN + "'";
  const std::string in_dir = "cd '" + dir.path.string() + "' && ";
  // The window runs from -3200 to 3199 and from 2400 down to -2399, which is 6400 by 4800
  // whole-number points.
  const std::string wide = " render --camera -3200 2400 3199 -2399";  // walked on every thread
  std::filesystem::create_symlink("/dev/full", dir.file("full.png"));
  // Two good equations come first, so the syntax error that one row appends is equation 3 in its
  // message.
  const std::string good = record_bytes("((x*x)+(y*y))=(40000)", 12, 200.0f) +
                           record_bytes("(((x*x)+(y*y))%(97))=(0)", 14, 0.0f);
  struct Case {
    const char* why;
    std::string store;
    std::string args;  // after the command and its window; standard error joins the output
    int status;
    const char* out;  // nullptr: the picture
  };
  const Case cases[] = {
      {"a file", good, " -o p.png && cat p.png", 0, nullptr},
      {"standard output", good, " -o - 2>&1", 0, nullptr},
      {"a link to a full device", good, " -o full.png 2>&1", 1,
       "eqtool: cannot write full.png: No space left on device\n"},
      {"standard output on a full device", good, " -o - 2>&1 >/dev/full", 1,
       "eqtool: cannot write the picture to standard output: No space left on device\n"},
      {"a syntax error", good + record_bytes("(x)=y", 4, 0.0f), " -o p.png 2>&1", 1,
       "eqtool: equation 3 ((x)=y): SYNTAX ERROR : No Brackets Found...\n"},
  };
  write_bytes(dir.file("eqns.dat"), good);
  // One thread makes the reference. Each case below, on one thread or four, is held against this
  // picture and not against another run of its own.
  ASSERT_EQ(eqtest::run_shell(in_dir + "EQPLOT_THREADS=1 " + tool + wide + " -o ref.png").status,
            0);
  const std::string picture = read_bytes(dir.file("ref.png"));
  // The reference stays in memory only, as its file would otherwise be an unexpected name in every
  // case.
  std::filesystem::remove(dir.file("ref.png"));
  for (const Case& k : cases) {
    for (const char* threads : {"1", "4"}) {
      SCOPED_TRACE(std::string(k.why) + " on " + threads + " threads");
      write_bytes(dir.file("eqns.dat"), k.store);
      std::filesystem::remove(dir.file("p.png"));
      // The assignment in front of the command sets the variable for that one process and leaves
      // the shell and later runs alone.
      const Ran r =
          eqtest::run_shell(in_dir + "EQPLOT_THREADS=" + threads + " " + tool + wide + k.args);
      EXPECT_EQ(r.status, k.status);
      EXPECT_EQ(r.out, k.out ? std::string(k.out) : picture);
      Names want{"eqns.dat", "full.png"};
      // p.png is expected only when the command succeeds and names it. The syntax-error row names
      // it too but ends with 1, so there its presence would be a failure. The text "full.png" does
      // not contain "p.png", so that row is not mistaken for it.
      if (k.status == 0 && k.args.find("p.png") != std::string::npos) want.push_back("p.png");
      EXPECT_EQ(names(), want);
    }
  }
}

// -o through symbolic links: a link is followed to where it finally leads; a
// regular file there is replaced beside itself (its permission bits kept)
// and every link stays a link, while a pipe, terminal or device there is
// written in place. A link that leads nowhere is refused, and nothing is made
// where it points.
TEST_F(Cli, OutputThroughALinkReplacesItsTargetOrWritesItInPlaceAndKeepsTheLink) {
  write_bytes(dir.file("eqns.dat"), record_bytes("(x)=(y)", 4, 0.0f));
  ASSERT_EQ(eqtool({"render", "-o", "ref.png"}).status, 0);
  const std::string picture = read_bytes(dir.file("ref.png"));
  const std::string tool = std::string("'") + EQTOOL_BIN + "'";
  // Every case gets this subfolder to itself. The store and the reference picture stay one level
  // up, so they never mix with the names a case leaves.
  const std::filesystem::path at = dir.path / "case";
  namespace fs = std::filesystem;
  // The arguments are the link's name and then its target, while create_symlink wants the target
  // first. The target is stored as written, and a relative one is resolved from the folder that
  // holds the link.
  auto link = [&](const char* from, const char* to) { fs::create_symlink(to, at / from); };
  auto old_picture = [&](const std::string& name, unsigned mode) {
    fs::create_directories((at / name).parent_path());
    write_bytes((at / name).string(), "an older picture");
    // chmod sets the exact bits, which creating the file with a mode would not, because the umask
    // could clear some. A failed ASSERT returns from this lambda only and the test carries on.
    ASSERT_EQ(chmod((at / name).c_str(), mode), 0);
  };
  struct Case {
    const char* why;
    std::function<void()> make;
    std::string cmd;  // eqtool's arguments and redirections, run in the case's folder
    int status;
    bool out_is_picture;   // else nothing on standard output
    std::string err;       // standard error
    std::string replaced;  // the file that holds the picture after, "" for none
    Names names;           // in the case's folder after
  };
  // /proc/self is resolved by the process that opens it, so /proc/self/fd/1 means eqtool's own
  // standard output. The same link therefore leads to a regular file under "> p.png", which is to
  // be replaced, and to a pipe without the redirection, which is to be written in place.
  const Case cases[] = {
      {"a link to a regular file",
       [&] {
         old_picture("pic.png", 0640);
         link("L", "pic.png");
       },
       "render -o L",
       0,
       false,
       "",
       "pic.png",
       {"L", "pic.png"}},
      {"a link to a link to a file in another folder",
       [&] {
         old_picture("sub/pic.png", 0604);
         link("M", "sub/pic.png");
         link("L", "M");
       },
       "render -o L",
       0,
       false,
       "",
       "sub/pic.png",
       {"L", "M", "sub"}},
      {"a link to standard output, a regular file",
       [&] { link("L", "/proc/self/fd/1"); },
       "render -o L > p.png",
       0,
       false,
       "",
       "p.png",
       {"L", "p.png"}},
      {"standard output by its /proc name, a regular file",
       [] {},
       "render -o /proc/self/fd/1 > p.png",
       0,
       false,
       "",
       "p.png",
       {"p.png"}},
      {"a link to standard output, a pipe",
       [&] { link("L", "/proc/self/fd/1"); },
       "render -o L",
       0,
       true,
       "",
       "",
       {"L"}},
      {"/dev/stdout, a pipe", [] {}, "render -o /dev/stdout", 0, true, "", "", {}},
      {"a link to a FIFO with a reader",
       [&] {
         ASSERT_EQ(mkfifo((at / "pipe").c_str(), 0600), 0);
         link("L", "pipe");
       },
       "render -o L & cat pipe; wait $!",
       0,
       true,
       "",
       "",
       {"L", "pipe"}},
      {"/dev/null", [] {}, "render -o /dev/null", 0, false, "", "", {}},
      {"a link to /dev/null",
       [&] { link("L", "/dev/null"); },
       "render -o L",
       0,
       false,
       "",
       "",
       {"L"}},
      {"a link that leads nowhere",
       [&] { link("L", "gone.png"); },
       "render -o L",
       1,
       false,
       "eqtool: L is a symbolic link to gone.png, which does not exist: nothing written\n",
       "",
       {"L"}},
      {"a link to a link that leads nowhere",
       [&] {
         link("L", "M");
         link("M", "sub/gone.png");
       },
       "render -o L",
       1,
       false,
       "eqtool: L is a symbolic link to sub/gone.png, which does not exist: nothing written\n",
       "",
       {"L", "M"}},
  };
  // Standard error is collected outside the case's folder, so its file does not count among the
  // names found there.
  const std::string err = dir.file("err");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    fs::remove_all(at);
    fs::create_directory(at);
    k.make();
    // The targets are noted after make() has run and before the command does, so every link can be
    // compared afterwards, including those in the middle of a chain.
    const std::map<std::string, std::string> links_before = [&] {
      std::map<std::string, std::string> m;
      for (const auto& e : fs::directory_iterator(at))
        if (e.is_symlink()) m[e.path().filename()] = fs::read_symlink(e.path());
      return m;
    }();
    // Permissions are compared only for a file that was there before. In the rows with "> p.png"
    // the shell creates it during the command, so its mode is unknown here and the comparison is
    // skipped.
    const fs::perms mode = k.replaced.empty() || !fs::exists(at / k.replaced)
                               ? fs::perms::unknown
                               : fs::status(at / k.replaced).permissions();
    // The parentheses let the outer 2> cover everything in the case's line, background jobs
    // included, while a "> p.png" inside still applies to its own command. "../eqns.dat" reaches
    // the store from the case's folder.
    const Ran r = eqtest::run_shell("cd '" + at.string() + "' && ( " + tool +
                                    " --file ../eqns.dat " + k.cmd + " ) 2>'" + err + "'");
    EXPECT_EQ(r.status, k.status);
    // A plain comparison inside EXPECT_TRUE keeps the bytes of a picture out of a failure message.
    // EXPECT_EQ would print both strings in full.
    EXPECT_TRUE(r.out == (k.out_is_picture ? picture : "")) << r.out.size() << " bytes out";
    EXPECT_EQ(read_bytes(err), k.err);
    if (!k.replaced.empty()) {
      EXPECT_TRUE(read_bytes((at / k.replaced).string()) == picture) << k.replaced;
      if (mode != fs::perms::unknown) {
        EXPECT_EQ(fs::status(at / k.replaced).permissions(), mode);
      }
    }
    Names got;
    for (const auto& e : fs::directory_iterator(at)) got.push_back(e.path().filename());
    // A directory iterator gives names in no fixed order, so they are sorted before being compared
    // with the lists in the table.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, k.names);  // no work file left, nothing made where a link points
    if (fs::exists(at / "sub")) {
      // sub may hold just the replaced picture, so a second entry would be a work file left beside
      // the target. In the row whose link points to sub/gone.png the folder must not exist at all,
      // which the name list above already checks.
      EXPECT_EQ(std::distance(fs::directory_iterator(at / "sub"), fs::directory_iterator()),
                k.replaced.starts_with("sub/") ? 1 : 0);
    }
    for (const auto& [name, to] : links_before) {
      // With an error code, read_symlink returns an empty path for a name that is no longer a
      // link, which fails the comparison. The other form would throw and end the test.
      std::error_code ec;
      EXPECT_EQ(fs::read_symlink(at / name, ec), to) << name << " is a link no more";
    }
  }
  // Renaming a finished picture over one of these names would replace it for the whole machine if
  // the test ran with enough rights, so both must still be what they were.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_TRUE(fs::is_symlink("/dev/stdout"));
}

TEST_F(Cli, ARenderReplacesAnOlderPictureAndKeepsItsPermissions) {
  write_bytes(dir.file("eqns.dat"), record_bytes("(x)=(y)", 4, 0.0f));
  const std::string png = dir.file("p.png");
  write_bytes(png, "an older picture");
  ASSERT_EQ(chmod(png.c_str(), 0640), 0);
  ASSERT_EQ(eqtool({"render", "-o", "p.png"}).status, 0);
  EXPECT_EQ(read_bytes(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
  struct stat s {};
  ASSERT_EQ(stat(png.c_str(), &s), 0);
  // The mask drops the file-type bits from st_mode and keeps the permission, set-id and sticky
  // bits, so the comparison sees 0640 alone.
  EXPECT_EQ(s.st_mode & 07777, 0640u);
  // A taken work-file name is stepped over, and left as it was.
  write_bytes(png + ".part", "someone's");
  ASSERT_EQ(eqtool({"render", "-o", "p.png"}).status, 0);
  EXPECT_EQ(read_bytes(png + ".part"), "someone's");
  EXPECT_EQ(names(), (Names{"eqns.dat", "p.png", "p.png.part"}));
}

// The ways a standard stream can refuse a write, and the system's words for each.
const struct {
  // The gone_reader row expects a message and an exit status, so the failed write must come back
  // to the program as an error. A process killed by SIGPIPE would give neither.
  eqtest::Sink sink;
  const char* reason;
} refusing[] = {
    {eqtest::Sink::full, "No space left on device"},
    {eqtest::Sink::gone_reader, "Broken pipe"},
    {eqtest::Sink::closed, "Bad file descriptor"},
};

// Every write of every command is checked. Standard output that cannot take
// what a command writes (a full device, a reader that has gone, no descriptor
// at all) is told on standard error, and standard error that cannot take a
// message fails the command too: status 1 for a command that would have
// succeeded, its own for one that failed anyway. The store is never written
// through a standard stream's number.
TEST_F(Cli, AFailedWriteToStandardOutputOrErrorIsToldAndFailsTheCommand) {
  const std::string one = record_bytes("(x)=(y)", 4, 0.5f);
  std::string many;
  // Two thousand listed lines make about 47,000 bytes, more than a stream usually buffers. The
  // failure can then come in the middle of the listing and not just at the last flush.
  for (int i = 0; i < 2000; ++i) many += one;
  const std::string out_lost = "eqtool: cannot write to standard output";
  const std::string png_lost = "eqtool: cannot write the picture to standard output";
  // Each row is judged under four conditions: both streams readable, only output refusing, only
  // errors refusing, and both refusing. A status_err of 0 means that the command has nothing to
  // say on standard error.
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string store;
    int status_out;    // when standard output refuses
    std::string lost;  // told then, before ": reason" and any message of its own ("" for none)
    int status_err;    // when standard error refuses
    // No value means that the store must stay as it was, which differs from an empty string: after
    // remove 1 on a store of one record the expected content is "".
    std::optional<std::string> after;  // the store after, when the command changes it
  };
  // In the row for add with nan, a refusing standard output changes nothing, since add prints
  // nothing there. A refusing standard error turns the status into 1, yet the record is stored all
  // the same, so 1 here does not mean that the store is unchanged.
  const Case cases[] = {
      {{"list"}, "", one, 1, out_lost, 0, {}},
      {{"list"}, "", many, 1, out_lost, 0, {}},
      {{"eval", "(x)", "1", "2"}, "", "", 1, out_lost, 0, {}},
      {{"eval", "(x)"}, "1 2\n3 4\n", "", 1, out_lost, 0, {}},
      {{"eval", "(x)"}, "1 2\n1 a\n", "", 2, out_lost, 2, {}},
      {{"test", "(x)=(y)", "1", "1", "0"}, "", "", 1, out_lost, 0, {}},
      {{"test", "(x)=(y)", "0"}, "1 1\n1 2\n", "", 1, out_lost, 0, {}},
      {{"explain", "(x)=(y)"}, "", "", 1, out_lost, 0, {}},
      {{"explain", "x=(y)a"}, "", "", 1, out_lost, 1, {}},
      {{"render", "-o", "-"}, "", one, 1, png_lost, 0, {}},
      {{"--help"}, "", "", 1, out_lost, 0, {}},
      {{"--version"}, "", "", 1, out_lost, 0, {}},
      {{"add", "(x)=(y)", "1", "2"}, "", one, 0, "", 0, one + record_bytes("(x)=(y)", 2, 1.0f)},
      {{"add", "(x)=(y)", "1", "99"}, "", one, 1, "", 1, {}},
      {{"add", "(x)=(y)", "nan", "2"},  // stored with a warning, which must arrive
       "",
       one,
       0,
       "",
       1,
       one + record_bytes("(x)=(y)", 2, std::numeric_limits<float>::quiet_NaN())},
      {{"add", "-"},  // its warning must arrive too
       "(x)=(y) inf 3\n(x)=(y) 0 4\n",
       one,
       0,
       "",
       1,
       one + record_bytes("(x)=(y)", 3, std::numeric_limits<float>::infinity()) +
           record_bytes("(x)=(y)", 4, 0)},
      {{"add", "-"}, "(x)=(y) 0\n", one, 1, "", 1, {}},
      {{"remove", "1"}, "", one, 0, "", 0, ""},
      {{"remove", "5"}, "", one, 1, "", 1, {}},
      {{"clear"}, "", one, 0, "", 0, ""},
      {{"frob"}, "", "", 2, "", 2, {}},
      {{}, "", "", 2, "", 2, {}},
  };
  const std::string store = dir.file("eqns.dat");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.args.empty() ? "(no command)" : k.args[0] + " " + std::to_string(k.args.size()));
    std::vector<std::string> argv = k.args;
    argv.insert(argv.begin(), EQTOOL_BIN);
    // The store is written again before every run, because add, remove and clear change it and the
    // next run must start from the same bytes. The contents are compared as bytes, so a NaN blur
    // matches although NaN never equals itself as a number.
    auto run = [&](eqtest::Sink out, eqtest::Sink err) {
      write_bytes(store, k.store);
      const Ran r = eqtest::run_sinks(argv, dir.path.string(), out, err, k.input);
      EXPECT_TRUE(read_bytes(store) == k.after.value_or(k.store)) << "the store changed";
      return r;
    };
    // The ordinary run supplies the command's own output and messages, so the table need only hold
    // what a refusing stream adds.
    const Ran normal = run(eqtest::Sink::read, eqtest::Sink::read);
    for (const auto& f : refusing) {
      SCOPED_TRACE(f.reason);
      const Ran o = run(f.sink, eqtest::Sink::read);
      EXPECT_EQ(o.status, k.status_out);
      // The line about lost output comes before the command's own messages. For the input "1 2"
      // then "1 a", eqtool first tells that it cannot write and then gives its complaint about the
      // bad line.
      EXPECT_EQ(o.err, (k.lost.empty() ? "" : k.lost + ": " + f.reason + "\n") + normal.err);
      const Ran e = run(eqtest::Sink::read, f.sink);
      EXPECT_EQ(e.status, k.status_err);
      EXPECT_TRUE(e.out == normal.out) << e.out.size() << " bytes, not " << normal.out.size();
      // With both streams refusing nothing can be told and only the status is left. That of the
      // output failure counts unless it is 0: list ends with 1, eval with its bad line keeps 2,
      // and add with nan takes the 1 from the lost warning.
      EXPECT_EQ(run(f.sink, f.sink).status, k.status_out != 0 ? k.status_out : k.status_err);
    }
  }
}

TEST_F(Cli, EqplotsHelpAndVersionFailWhenStandardOutputRefusesThem) {
  for (const char* a : {"-h", "--help", "--version"}) {
    for (const auto& f : refusing) {
      SCOPED_TRACE(std::string(a) + ": " + f.reason);
      const Ran r =
          eqtest::run_sinks({EQPLOT_BIN, a}, dir.path.string(), f.sink, eqtest::Sink::read);
      // The help text itself is in order, so the status is 1 for a failed run and not the 2 of a
      // refused command line.
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, std::string("eqplot: cannot write to standard output: ") + f.reason + "\n");
    }
  }
  EXPECT_EQ(names(), Names{});
}

TEST_F(Cli, ExplainTellsHowEachSideIsRead) {
  struct Case {
    std::string text;
    int status;
    std::string out;
  };
  const std::string drawn = "a point is drawn where |left - right| <= the blur\n";
  const std::string order = "  its pairs in the order they are evaluated:\n";
  // Used wherever the right side is exactly (y). It holds the order line too, so a row that uses
  // it must not add that line again.
  const std::string y = "right side: (y)\n" + order + "    p1 (y) = y\n";
  // Positions count characters from 1, with an escape as one: in (x\x20+\x201)=(y)a the blanks are
  // at 3 and 5 and the a at 12. Many rows come in pairs, where the final "a" stops the text from
  // being read as arithmetic. So (-7)=(y) is explained as (0-7), while (-7)=(y)a shows what the
  // typed brackets give, which is 7. Wrapping subtracts 4294967296: 3000000000 becomes
  // -1294967296.
  const Case cases[] = {
      {"((x*x)+(y*y))=(2500)", 0,
       "left side: ((x*x)+(y*y))\n" + order +
           "    p3 (y*y) = y * y\n"
           "    p2 (x*x) = x * x\n"
           "    p1 ((x*x)+(y*y)) = p2 + p3\n"
           "right side: (2500)\n" +
           order + "    p1 (2500) = 2500\n" + drawn},
      {"(-7)=(y)", 0,  // read as arithmetic: what is stored is explained
       "Read as (0-7)=(y)\nleft side: (0-7)\n" + order + "    p1 (0-7) = 0 - 7\n" + y + drawn},
      {"(-7)=(y)a", 0,  // no arithmetic: the text as typed
       "left side: (-7)\n" + order + "    p1 (-7) = 7\n  no part: \"-\" at 2\n" +
           "right side: (y)a\n" + order + "    p1 (y) = y\n  no part: \"a\" at 9\n" +
           "hint: there are no negative numbers: (-7) is 7; write (0-7)\n" +
           "hint: letters other than x and y take no part: \"a\"\n" + drawn},
      {"(x+y+1)=(y)", 0,
       "Read as ((x+y)+1)=(y)\nleft side: ((x+y)+1)\n" + order +
           "    p2 (x+y) = x + y\n    p1 ((x+y)+1) = p2 + 1\n" + y + drawn},
      {"(x+y+1)=y(", 0,
       "left side: (x+y+1)\n" + order + "    p1 (x+y+1) = x + y\n  no part: \"+1\" at 5-6\n" +
           "right side: y(\n" + order + "    p1 ( = 0 (it holds no operand)\n" +
           "  no part: \"y\" at 9\n" +
           "hint: one operator per bracket pair: (x+y+1) ends after x+y, so \"+1\" is not read; "
           "write ((x+y)+1)\n" +
           "hint: a \"(\" without its \")\" holds nothing, so ( is 0\n" + drawn},
      {"(2.5)=(y)", 0,
       "left side: (2.5)\n" + order +
           "    p1 (2.5) = 0 (2 and 5 with no operator)\n  no part: \".\" at 3\n" + y +
           "hint: two operands with no operator between them give 0 (the first one where the "
           "second is 0): (2.5)\n"
           "hint: whole numbers only: \".\" ends a number and takes no part\n" +
           drawn},
      {"(sin(x))=(y)", 0,
       "left side: (sin(x))\n" + order +
           "    p2 (x) = x\n    p1 (sin(x)) = p2\n  no part: \"sin\" at 2-4\n" + y +
           "hint: letters other than x and y take no part: \"sin\"\n" + drawn},
      {"(x*0)=(y)", 0,
       "left side: (x*0)\n" + order + "    p1 (x*0) = x * 0, which is x\n" + y +
           "hint: a second operand of 0 drops the operator: (x*0) is x\n" + drawn},
      {"(x/0)=(0^0)", 0,  // no division by zero; 0 ^ 0 is the one case the operator acts
       "left side: (x/0)\n" + order + "    p1 (x/0) = x / 0, which is x\n" + "right side: (0^0)\n" +
           order + "    p1 (0^0) = 0 ^ 0, which is 1\n" +
           "hint: a second operand of 0 drops the operator: (x/0) is x\n" + drawn},
      {"(x^0)=(y%x)", 0,
       "left side: (x^0)\n" + order + "    p1 (x^0) = x ^ 0, which is x (1 where x is 0)\n" +
           "right side: (y%x)\n" + order + "    p1 (y%x) = y % x (y where x is 0)\n" +
           "hint: a second operand of 0 drops the operator: (x^0) is x (1 where x is 0)\n" + drawn},
      {"(x^y)=(^x)", 0,
       "left side: (x^y)\n" + order +
           "    p1 (x^y) = x ^ y (x where y is 0, 1 where x is 0 too)\n" + "right side: (^x)\n" +
           order + "    p1 (^x) = x ^ 0, which is x (1 where x is 0)\n" + drawn},
      {"(3000000000)=(4294967296)", 0,
       "left side: (3000000000)\n" + order + "    p1 (3000000000) = -1294967296\n" +
           "right side: (4294967296)\n" + order + "    p1 (4294967296) = 0\n" +
           "hint: numbers wrap around at 32 bits: 3000000000 reads as -1294967296\n"
           "hint: numbers wrap around at 32 bits: 4294967296 reads as 0\n" +
           drawn},
      {"(2147483647)=(00000000001)", 0,  // the largest number, and zeros in front, fit
       "left side: (2147483647)\n" + order + "    p1 (2147483647) = 2147483647\n" +
           "right side: (00000000001)\n" + order + "    p1 (00000000001) = 1\n" + drawn},
      {"(x\\x20+\\x201)=(y)", 0,
       "Read as (x+1)=(y)\nleft side: (x+1)\n" + order + "    p1 (x+1) = x + 1\n" + y + drawn},
      {"(x\\x20+\\x201)=(y)a", 0,  // a blank, as eqtool shows it
       "left side: (x\\x20+\\x201)\n" + order +
           "    p1 (x\\x20+\\x201) = x + 1\n  no part: \"\\x20\" at 3, \"\\x20\" at 5\n" +
           "right side: (y)a\n" + order + "    p1 (y) = y\n  no part: \"a\" at 12\n" +
           "hint: letters other than x and y take no part: \"a\"\n" +
           "hint: a blank ends the equation where it is typed at choice 1, unless all of the line "
           "reads as arithmetic: type it without blanks\n" +
           drawn},
      {"(x*y)=(2*-3)", 0,
       "Read as (x*y)=(2*(0-3))\nleft side: (x*y)\n" + order +
           "    p1 (x*y) = x * y (x where y is 0)\n" + "right side: (2*(0-3))\n" + order +
           "    p2 (0-3) = 0 - 3\n    p1 (2*(0-3)) = 2 * p2 (2 where p2 is 0)\n" + drawn},
      {"(x*y)=(2*-3)a", 0,
       "left side: (x*y)\n" + order + "    p1 (x*y) = x * y (x where y is 0)\n" +
           "right side: (2*-3)a\n" + order +
           "    p1 (2*-3) = 2 - 3\n  no part: \"*\" at 9, \"a\" at 13\n" +
           "hint: one operator per bracket pair: of those read in (2*-3) the last, \"-\", is "
           "used\n" +
           "hint: letters other than x and y take no part: \"a\"\n" + drawn},
      {"(x)(y)=(1+2x)", 0,
       "left side: (x)(y)\n" + order + "    p1 (x) = x\n  no part: \"(y)\" at 4-6\n" +
           "right side: (1+2x)\n" + order + "    p1 (1+2x) = 1 + x\n  no part: \"2\" at 11\n" +
           "hint: only a side's first bracket pair and the pairs inside it count: (y) is not "
           "evaluated\n"
           "hint: nothing is multiplied unless written: \"2x\" reads as x; write (2*x)\n" +
           drawn},
      {"((x)=(y)", 0,
       "left side: ((x)\n" + order + "    p1 ((x) = 0 (it holds no operand)\n" +
           "  no part: \"(x)\" at 2-4\n" + y +
           "hint: a \"(\" without its \")\" holds nothing, so ((x) is 0\n"
           "hint: only a side's first bracket pair and the pairs inside it count: (x) is not "
           "evaluated\n" +
           drawn},
      {"(x*x+y*y)", 1,
       "no \"=\": all of it is the left side\n"
       "left side: (x*x+y*y)\n" +
           order + "    p1 (x*x+y*y) = x * x\n  no part: \"+y*y\" at 5-8\n" +
           "right side is empty: it has no brackets\n"
           "hint: one operator per bracket pair: (x*x+y*y) ends after x*x, so \"+y*y\" is not "
           "read; give each operator a pair of its own\n"
           "This Eqn cannot be drawn: it has no \"=\"; type it e.g. as x^2+y^2=2500 or "
           "((x*x)+(y*y))=(2500)\n"},
      {"x=(y)", 0, "Read as (x)=(y)\nleft side: (x)\n" + order + "    p1 (x) = x\n" + y + drawn},
      {"x=(y)a", 1,
       std::string("left side: x: it has no brackets\nright side: (y)a\n") + order +
           "    p1 (y) = y\n  no part: \"a\" at 6\n" +
           "hint: letters other than x and y take no part: \"a\"\n" +
           "This Eqn cannot be drawn: its left side has no brackets; type it e.g. as x^2+y^2=2500 "
           "or ((x*x)+(y*y))=(2500)\n"},
      {"a\\x01(x)=(y)", 0,  // escapes are read, and shown escaped
       "left side: a\\x01(x)\n" + order + "    p1 (x) = x\n  no part: \"a\\x01\" at 1-2\n" + y +
           "hint: letters other than x and y take no part: \"a\"\n" + drawn},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    const Ran r = eqtool({"explain", k.text});
    EXPECT_EQ(r.status, k.status);
    EXPECT_EQ(r.out, k.out);
    // Standard error stays empty even for the rows with status 1, as the verdict that an equation
    // cannot be drawn is part of the explanation on standard output.
    EXPECT_EQ(r.err, "");
  }
}

// What explain says a pair gives is what eval gives, also at the points
// where an operand of 0 changes it.
TEST_F(Cli, ExplainsSurprisesAgreeWithTheEvaluator) {
  struct Case {
    const char* side;
    const char* x;
    const char* y;
    const char* value;
  };
  // Each value follows from a rule that explain states. (2*-3) uses only its last operator, so it
  // is 2 - 3 = -1, and (1+2x) drops the 2 and gives 1 + 3 = 4 at x = 3. (x^y) at 5, 0 keeps the
  // first operand and gives 5, but at 0, 0 it gives 1.
  const Case cases[] = {
      {"(-7)", "3", "4", "7\n"},
      {"(0-7)", "3", "4", "-7\n"},
      {"(x+y+1)", "3", "4", "7\n"},
      {"((x+y)+1)", "3", "4", "8\n"},
      {"(2.5)", "3", "4", "0\n"},
      {"(sin(x))", "3", "4", "3\n"},
      {"(x*0)", "3", "4", "3\n"},
      {"(2*-3)", "3", "4", "-1\n"},
      {"(1+2x)", "3", "4", "4\n"},
      {"((x)", "3", "4", "0\n"},
      {"(x)(y)", "3", "4", "3\n"},
      {"(x*y)", "3", "0", "3\n"},
      {"(x/0)", "3", "4", "3\n"},
      {"(x%0)", "3", "4", "3\n"},
      {"(0^0)", "3", "4", "1\n"},
      {"(x^0)", "3", "4", "3\n"},
      {"(x^0)", "0", "4", "1\n"},
      {"(x^y)", "5", "0", "5\n"},
      {"(x^y)", "0", "0", "1\n"},
      {"(y%x)", "0", "7", "7\n"},
      {"(^x)", "3", "4", "3\n"},
      {"(^x)", "0", "4", "1\n"},
      {"(3000000000)", "3", "4", "-1294967296\n"},
      {"(4294967296)", "3", "4", "0\n"},
  };
  // Each side goes to eval as typed, without the rewriting as arithmetic that explain reports, so
  // (-7) gives 7 here and only (0-7) gives -7.
  for (const Case& k : cases)
    EXPECT_EQ(eqtool({"eval", k.side, k.x, k.y}).out, k.value)
        << k.side << " at " << k.x << " " << k.y;
}

}  // namespace
