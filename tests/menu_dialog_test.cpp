// The main menu and its dialogs run whole over the script back end: the
// dispatch of plain and extended keys, each dialog's exact console text, the
// typed-answer rules, and what lands in "eqns.dat".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "menu/store.h"
#include "support/menu_script.h"

namespace {

using eqtest::blur_prompt;
using eqtest::colour_dialog;
using eqtest::pass;
using eqtest::read_bytes;
using eqtest::record_bytes;
using eqtest::remove_legend;
using eqtest::write_bytes;

const std::string esc = "\x1b";
const std::string nul(1, '\0');  // the echo of an extended key's first code
const std::string added = "Added Fig\nPress any Key to Continue...";

class MenuTest : public ::testing::Test, protected eqtest::MenuRun {
 protected:
  void store(const std::vector<std::string>& records) {
    std::string b;
    for (const std::string& r : records) b += r;
    write_bytes(path, b);
  }
};

TEST_F(MenuTest, EscClosesAtOnceAndCreatesTheStore) {
  plat.keys(esc);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(plat.out, pass(esc));
  EXPECT_EQ(read_bytes(path), "");
  EXPECT_TRUE(plat.queue.empty());
}

TEST_F(MenuTest, KeysOutsideTheTableOnlyBringTheMenuBack) {
  plat.keys("x0889");
  plat.keys("\r");
  for (int code : {72, 75, 77, 80, 83}) plat.ext(code);  // arrows and Del
  plat.keys(esc);
  EXPECT_EQ(run(), 0);
  std::string want = pass("x") + pass("0") + pass("8") + pass("8") + pass("9") + pass("\r");
  for (int i = 0; i < 5; ++i) want += pass(nul);
  want += pass(esc);
  EXPECT_EQ(plat.out, want);
  EXPECT_EQ(read_bytes(path), "");
}

TEST_F(MenuTest, AnExtendedKeyIsDispatchedByItsSecondCode) {
  plat.ext(49);  // Alt+N: choice 1
  plat.type("(x)=(y)");
  plat.type("0");
  plat.type("2");
  plat.keys("k");
  plat.keys(esc);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(read_bytes(path), record_bytes("(x)=(y)", 2, 0.0f));
}

TEST_F(MenuTest, AddTakesTypeAheadAndWritesTheExactRecord) {
  plat.keys("1");
  plat.type("(x)=(y) 0.5");  // the blur answered on the equation's line
  plat.type("4");
  plat.keys("k");
  plat.keys(esc);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(plat.out, pass("1") + "\nEnter Eqn : (x)=(y) 0.5\n" + blur_prompt + colour_dialog +
                          "4\n" + added + pass(esc));
  std::string b = read_bytes(path);
  EXPECT_EQ(b, record_bytes("(x)=(y)", 4, 0.5f));
  ASSERT_EQ(b.size(), 207u);
  EXPECT_EQ(b.substr(201), std::string("\x04\x00\x00\x00\x00\x3f", 6));
}

TEST_F(MenuTest, EmptyLinesAreSkippedAtEveryPrompt) {
  plat.keys("1");
  plat.type("");
  plat.type("   ");
  plat.type("(y)=(1)");
  plat.type("");
  plat.type("-2");  // any blur is taken, negative ones too
  plat.type("");
  plat.type("15");
  plat.keys("k");
  plat.keys(esc);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(plat.out, pass("1") + "\nEnter Eqn : \n   \n(y)=(1)\n" + blur_prompt + "\n-2\n" +
                          colour_dialog + "\n15\n" + added + pass(esc));
  EXPECT_EQ(read_bytes(path), record_bytes("(y)=(1)", 15, -2.0f));
}

TEST_F(MenuTest, ColourOutsideTheRangeOrNotANumberAsksAgain) {
  plat.keys("1");
  plat.type("(x)=(1) 1");
  plat.type("16");
  plat.type("-1");
  plat.type("red 7");  // not a number: the whole line goes
  plat.type("99999999999");
  plat.type("3");
  plat.keys("k");
  plat.keys(esc);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(plat.out, pass("1") + "\nEnter Eqn : (x)=(1) 1\n" + blur_prompt + colour_dialog +
                          "16\n" + colour_dialog + "-1\n" + colour_dialog + "red 7\n" +
                          colour_dialog + "99999999999\n" + colour_dialog + "3\n" + added +
                          pass(esc));
  EXPECT_EQ(read_bytes(path), record_bytes("(x)=(1)", 3, 1.0f));
}

TEST_F(MenuTest, ABlurThatIsNotANumberDropsItsLineAndAsksAgain) {
  plat.keys("1");
  plat.type("(x)=(1) abc 9");
  plat.type("0.25 5");  // the colour typed ahead on the blur's line
  plat.keys("k");
  plat.keys(esc);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(plat.out, pass("1") + "\nEnter Eqn : (x)=(1) abc 9\n" + blur_prompt + blur_prompt +
                          "0.25 5\n" + colour_dialog + added + pass(esc));
  EXPECT_EQ(read_bytes(path), record_bytes("(x)=(1)", 5, 0.25f));
}

TEST_F(MenuTest, AWordOver200CharactersIsRefusedAndAskedAgain) {
  std::string w200 = "(x)=(" + std::string(194, '1') + ")";  // a drawable equation
  plat.keys("1");
  plat.type(w200 + "1 0.5");  // 201 characters; the rest of its line goes with it
  plat.type(w200);
  plat.type("1");
  plat.type("1");
  plat.keys("k");
  plat.keys(esc);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(plat.out, pass("1") + "\nEnter Eqn : " + w200 + "1 0.5\n" +
                          "\nThis Eqn has 201 characters: at most 200 fit\nEnter Eqn : " + w200 +
                          "\n" + blur_prompt + "1\n" + colour_dialog + "1\n" + added + pass(esc));
  EXPECT_EQ(read_bytes(path), record_bytes(w200, 1, 1.0f));
}

TEST_F(MenuTest, InputLeftAfterADialogIsDroppedBeforeTheNextChoice) {
  plat.keys("1");
  plat.type("(a)=(1) 0");
  plat.type("2 1 junk");  // "1" must not answer anything later
  plat.keys("k");
  plat.keys("1");
  plat.type("(b)=(2)");
  plat.type("0");
  plat.type("6");
  plat.keys("k");
  plat.keys(esc);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(read_bytes(path), record_bytes("(a)=(1)", 2, 0.0f) + record_bytes("(b)=(2)", 6, 0.0f));
}

TEST_F(MenuTest, AppendWritesTheBytesTheWorkingRecordHolds) {
  // Listing leaves the longer text in the working record; the shorter one
  // typed next covers only its own bytes and NUL.
  store({record_bytes("(abcdefgh)=(1)", 1, 0.0f)});
  plat.keys("2kk1");
  plat.type("(x)=(0) 0 2");
  plat.keys("k");
  plat.keys(esc);
  EXPECT_EQ(run(), 0);
  std::string second = record_bytes("(abcdefgh)=(1)", 2, 0.0f);
  std::memcpy(second.data(), "(x)=(0)", 8);
  EXPECT_EQ(read_bytes(path), record_bytes("(abcdefgh)=(1)", 1, 0.0f) + second);
}

TEST_F(MenuTest, DisplayOnAnEmptyStoreWaitsOnce) {
  plat.keys("2k");
  plat.keys(esc);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(plat.out, pass("2") + "\nHere are all the Eqns that are in Queue to be displayed ..." +
                          "\nDisplayed all\nPress any Key to Continue..." + pass(esc));
}

TEST_F(MenuTest, DisplayWaitsAfterEveryRecordAndAtTheEnd) {
  store({record_bytes("(x)=(y)", 4, 0.5f), record_bytes("(y)=(2)", 15, 0.0f),
         record_bytes("((x*x)+(y*y))=(100)", 9, 25.0f)});
  plat.keys("2abcd");  // four waits: one per record and the closing one
  plat.keys(esc);
  EXPECT_EQ(run(), 0);
  const std::string next = "\nPress any Key to see next ...";
  EXPECT_EQ(plat.out,
            pass("2") + "\nHere are all the Eqns that are in Queue to be displayed ..." +
                "\nEqn : (x)=(y)\tBlur Difference : 0.500000\tColor : Red" + next +
                "\nEqn : (y)=(2)\tBlur Difference : 0.000000\tColor : White" + next +
                "\nEqn : ((x*x)+(y*y))=(100)\tBlur Difference : 25.000000\tColor : LtBlue" + next +
                "\nDisplayed all\nPress any Key to Continue..." + pass(esc));
}

TEST_F(MenuTest, DamagedRecordsAreShownWithinTheirFields) {
  std::string no_nul = record_bytes("", 99, 1.0f);
  std::memset(no_nul.data(), 'x', 201);
  store({no_nul, record_bytes("(x)=(1)", -1, 0.0f), record_bytes("(y)=(1)", 16, 0.0f),
         "short piece"});
  plat.keys("2abcd");
  plat.keys(esc);
  EXPECT_EQ(run(), 0);
  const std::string next = "\nPress any Key to see next ...";
  EXPECT_EQ(plat.out, pass("2") + "\nHere are all the Eqns that are in Queue to be displayed ..." +
                          "\nEqn : " + std::string(201, 'x') +
                          "\tBlur Difference : 1.000000\tColor : 99" + next +
                          "\nEqn : (x)=(1)\tBlur Difference : 0.000000\tColor : -1" + next +
                          "\nEqn : (y)=(1)\tBlur Difference : 0.000000\tColor : 16" + next +
                          "\nDisplayed all\nPress any Key to Continue..." + pass(esc));
}

TEST_F(MenuTest, ANotifyWaitTakesOnlyTheFirstCodeOfAnExtendedKey) {
  plat.keys("2");
  plat.ext(72);  // 0 ends the wait; 72 is then read (and echoed) as the menu choice 'H'
  plat.keys(esc);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(plat.clears, 3);
  EXPECT_TRUE(
      plat.out.ends_with("\nDisplayed all\nPress any Key to Continue..." + pass("H") + pass(esc)));
}

// Choice 3 over the store A, B, C: the keys pressed at each record shown and
// what is left.
struct RemoveCase {
  const char* name;
  std::vector<int> keys;  // a key below 0 is the extended key of that code negated
  std::vector<std::string> shown;
  std::vector<std::string> left;
};

class MenuRemove : public MenuTest, public ::testing::WithParamInterface<RemoveCase> {};

std::string shown_record(const std::string& text) {
  return "\n\nEqn : " + text + "\tBlur Difference : 0.000000\tColor : Blue" + remove_legend;
}

TEST_P(MenuRemove, ShowsRemovesAndEndsAsTheKeysSay) {
  const RemoveCase& k = GetParam();
  store({record_bytes("A", 1, 0.0f), record_bytes("B", 1, 0.0f), record_bytes("C", 1, 0.0f)});
  plat.keys("3");
  for (int key : k.keys) {
    if (key < 0) {
      plat.ext(-key);
    } else {
      plat.queue.push_back(key);
    }
  }
  plat.keys("k");
  plat.keys(esc);
  EXPECT_EQ(run(), 0);

  std::string want = pass("3") + "\nViewing all EQNs one by one & DELETE as wished ...";
  for (std::size_t i = 0; i < k.shown.size(); ++i) {
    want += shown_record(k.shown[i]);
    int key = k.keys[i];
    want += key < 0 ? nul : std::string(1, static_cast<char>(key));
    if (key == -83) want += "\n\t\tDeleting ...\t\tDeleted\t [ OK ]";
  }
  want += "\nListed All EQNs" + pass(esc);
  EXPECT_EQ(plat.out, want);
  std::string b;
  for (const std::string& t : k.left) b += record_bytes(t, 1, 0.0f);
  EXPECT_EQ(read_bytes(path), b);
  for (const auto& e : std::filesystem::directory_iterator(dir.path))  // no work file is left
    EXPECT_TRUE(e.path().filename() == "eqns.dat" || e.path().filename() == "eqns.dat.undo")
        << e.path();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MenuRemove,
    ::testing::Values(RemoveCase{"EscAtTheFirst", {27}, {"A"}, {"A", "B", "C"}},
                      RemoveCase{"EscInTheMiddle", {' ', 27}, {"A", "B"}, {"A", "B", "C"}},
                      RemoveCase{"DelAtTheFirst", {-83, ' ', ' '}, {"A", "B", "C"}, {"B", "C"}},
                      RemoveCase{"DelInTheMiddle", {' ', -83, ' '}, {"A", "B", "C"}, {"A", "C"}},
                      RemoveCase{"DelAtTheLast", {' ', ' ', -83}, {"A", "B", "C"}, {"A", "B"}},
                      RemoveCase{"DelThenEsc", {-83, 27}, {"A", "B"}, {"B", "C"}},
                      RemoveCase{"DelAll", {-83, -83, -83}, {"A", "B", "C"}, {}},
                      // Plain 'S' has the code of Del and an extended Esc code is no Esc.
                      RemoveCase{
                          "OtherKeysKeepAll", {'S', -72, -27}, {"A", "B", "C"}, {"A", "B", "C"}}),
    [](const ::testing::TestParamInfo<RemoveCase>& i) { return std::string(i.param.name); });

TEST_F(MenuTest, RemoveOnAnEmptyStoreEndsAtOnce) {
  plat.keys("3k");
  plat.keys(esc);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(plat.out, pass("3") + "\nViewing all EQNs one by one & DELETE as wished ..." +
                          "\nListed All EQNs" + pass(esc));
}

// A store so deep in folders that no longer name fits beside it.
TEST_F(MenuTest, RemoveWithoutAWorkFileKeepsTheRecordAndSaysSo) {
  path = eqtest::deep_name(dir, "eqns.dat", 4);
  store({record_bytes("A", 1, 0.0f), record_bytes("B", 1, 0.0f)});
  plat.keys("3");
  plat.ext(83);
  plat.keys(" k");
  plat.keys(esc);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(plat.out, pass("3") + "\nViewing all EQNs one by one & DELETE as wished ..." +
                          shown_record("A") + nul + "\n\t\tDeleting ..." +
                          "\t\tNot deleted: " + eq::work_file(path) + " cannot be created" +
                          shown_record("B") + " " + "\nListed All EQNs" + pass(esc));
  EXPECT_EQ(read_bytes(path), record_bytes("A", 1, 0.0f) + record_bytes("B", 1, 0.0f));
}

TEST_F(MenuTest, RemoveAllEmptiesTheStore) {
  store({record_bytes("A", 1, 0.0f), record_bytes("B", 1, 0.0f)});
  plat.keys("6k6k");  // on an empty store too
  plat.keys(esc);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(plat.out,
            pass("6") + "\nDeleted all EQNS..." + pass("6") + "\nDeleted all EQNS..." + pass(esc));
  EXPECT_EQ(read_bytes(path), "");
}

TEST_F(MenuTest, AStoreThatCannotBeMadeEndsAtOnce) {
  path = dir.file("missing/eqns.dat");
  plat.keys("1");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(plat.out, "\nData File creation Error");
  EXPECT_EQ(plat.key_reads, 0);
}

// A store that cannot be opened ends the run as Open says; what the program
// then has to say on standard error names the file and the system's reason.
// A mode of 000 does not bind root; a file of the kernel's that refuses to
// be opened for writing, even by root, stands in then, through a link.
TEST(MenuOpen, AStoreThatCannotBeOpenedIsNamedWithTheReason) {
  struct Case {
    const char* name;
    std::function<std::string(eqtest::TempDir&)> make;  // the store's path
    std::string out;                                    // the console's message
    int status;
    std::string reason;
  };
  const std::string creation = "\nData File creation Error";
  const Case cases[] = {
      {"its folder is missing", [](eqtest::TempDir& d) { return d.file("missing/eqns.dat"); },
       creation, 0, "No such file or directory"},
      {"its folder is a plain file",
       [](eqtest::TempDir& d) {
         write_bytes(d.file("plain"), "");
         return d.file("plain/eqns.dat");
       },
       creation, 0, "Not a directory"},
      {"mode 000",
       [](eqtest::TempDir& d) {
         const std::string p = d.file("eqns.dat");
         write_bytes(p, "");
         chmod(p.c_str(), 0);
         if (access(p.c_str(), W_OK) == 0) {  // root
           const char* ro = "/sys/kernel/uevent_seqnum";
           const int fd = open(ro, O_RDWR | O_CLOEXEC);
           if (fd >= 0) close(fd);
           if (fd >= 0 || access(ro, R_OK) != 0) return std::string();
           std::filesystem::remove(p);
           std::filesystem::create_symlink(ro, p);
         }
         return p;
       },
       creation, 0, "Permission denied"},
      {"a folder",
       [](eqtest::TempDir& d) {
         std::filesystem::create_directory(d.file("eqns.dat"));
         return d.file("eqns.dat");
       },
       "", 1, "not a regular file (folder)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    eqtest::MenuRun m;
    m.path = k.make(m.dir);
    if (m.path.empty()) continue;  // no store this user cannot write, here
    m.plat.keys("1");
    EXPECT_EQ(m.run(), k.status);
    const std::string out =
        k.out.empty() ? "\nData File " + m.path + " is not a regular file (folder): not opened\n"
                      : k.out;
    EXPECT_EQ(m.plat.out, out);
    EXPECT_EQ(m.note, m.path + ": " + k.reason);
  }
}

TEST_F(MenuTest, AStoreInUseByAnotherProgramEndsAtOnce) {
  eq::Store other;
  ASSERT_EQ(eq::open_store(other, path), eq::OpenResult::ok);
  plat.keys("1");
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(plat.out,
            "\nData File eqns.dat is in use by another eqplot or eqtool in this folder\n");
  EXPECT_EQ(plat.key_reads, 0);
}

TEST_F(MenuTest, TheEndOfInputInADialogAddsNothing) {
  plat.keys("1");
  plat.type("(x)=(y) 0.5");  // the colour is never answered
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(read_bytes(path), "");
  eq::Store again;  // and the store was let go
  EXPECT_EQ(eq::open_store(again, path), eq::OpenResult::ok);
}

TEST_F(MenuTest, AFailedAppendSaysSoInsteadOfAddedFig) {
  plat.keys("1");
  plat.type("(x)=(y) 1 2");
  plat.keys("k");
  plat.keys(esc);
  // A file size limit of 0 makes every write to the (empty) store fail.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit none = old;
  none.rlim_cur = 0;
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not a killed program
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
  int status = run();
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(plat.out.ends_with(colour_dialog +
                                 "\nThe Eqn could not be written to the Data File: not added\n"
                                 "Press any Key to Continue..." +
                                 pass(esc)))
      << plat.out;
}

}  // namespace
