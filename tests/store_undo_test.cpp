// The undo file: each of the four removals and eqtool edit keep the store's
// bytes in F.undo first, eqtool undo swaps them back (a second undo redoes),
// what stands at F.undo is replaced and never followed, and a removal, an
// edit or an undo killed at any moment leaves the store before or after,
// never lost.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "menu/menu.h"
#include "support/menu_script.h"
#include "support/run_program.h"
#include "support/store_files.h"

namespace {

namespace fs = std::filesystem;
using eqtest::read_bytes;
using eqtest::record_bytes;
using eqtest::write_bytes;

const std::string esc = "\x1b";

std::string records(const std::vector<std::string>& texts) {
  std::string b;
  for (const std::string& t : texts) b += record_bytes(t, 2, 0.5f);
  return b;
}

eqtest::Ran tool(const std::string& path, std::vector<std::string> args) {
  args.insert(args.begin(), EQTOOL_BIN);
  args.push_back("--file");
  args.push_back(path);
  return eqtest::run_program(args);
}

// One removal (or an edit), by the menu or by eqtool, on the store at path.
struct Removal {
  const char* name;
  std::function<void(const std::string& path)> run;
  std::string after;  // the store's bytes afterwards, from A, B, C and a piece
};

const std::string piece = "tail";  // a trailing piece: undo gives it back too
const std::string before = records({"A", "B", "C"}) + piece;

void menu(const std::string& path, const std::function<void(eq::ScriptPlatform&)>& keys) {
  eq::ScriptPlatform plat;
  eq::Ctx c{plat};
  keys(plat);
  ASSERT_EQ(eq::run_menu(c, path), 0);
}

const Removal removals[] = {
    {"the menu's Del",
     [](const std::string& p) {
       menu(p, [](eq::ScriptPlatform& k) {
         k.keys("3");
         k.keys("n");  // past A
         k.ext(83);    // Del on B
         k.keys(esc + "k" + esc);
       });
     },
     records({"A", "C"})},
    {"the menu's choice 6",
     [](const std::string& p) { menu(p, [](eq::ScriptPlatform& k) { k.keys("6k" + esc); }); }, ""},
    {"eqtool remove",
     [](const std::string& p) {
       ASSERT_EQ(tool(p, {"remove", "2"}).status, 0);
     },
     records({"A", "C"})},
    {"eqtool clear", [](const std::string& p) { ASSERT_EQ(tool(p, {"clear"}).status, 0); }, ""},
    {"eqtool edit",
     [](const std::string& p) {
       ASSERT_EQ(tool(p, {"edit", "2", "(x)=(y)", "7", "LtRed"}).status, 0);
     },
     records({"A"}) + record_bytes("(x)=(y)", 12, 7) + records({"C"})},
};

// eqtool edit replaces the Nth record in its place, whichever it is, and
// leaves every other byte of the store (the bytes after a record's NUL
// included) as they were; a trailing piece is kept in a file of its own,
// as a remove keeps it. An edit that is refused changes nothing and makes
// no file.
TEST(Edit, ReplacesTheNthRecordInItsPlace) {
  const std::string a = record_bytes("A", 1, 1, 'a'), b = record_bytes("B", 2, 2, 'b'),
                    c = record_bytes("C", 3, 3, 'c');
  const std::string z = record_bytes("((x*x)+(y*y))=(100)", 14, 0.25f);
  const struct {
    std::string store;
    const char* n;
    std::string after;
    std::string err;
  } cases[] = {
      {a + b + c, "1", z + b + c, ""},
      {a + b + c, "2", a + z + c, ""},
      {a + b + c, "3", a + b + z, ""},
      {a, "1", z, ""},
      {a + b + "tail", "2", a + z,
       "eqtool: 4 bytes after the last whole record were kept in eqns.dat.piece\n"},
      {a + b, "3", a + b, "eqtool: there is no equation 3\n"},
      {"", "1", "", "eqtool: there is no equation 1\n"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.store.size()) + " bytes, edit " + k.n);
    eqtest::TempDir dir;
    write_bytes(dir.file("eqns.dat"), k.store);
    const eqtest::Ran r = eqtest::run_program(
        {EQTOOL_BIN, "edit", k.n, "((x*x)+(y*y))=(100)", "0.25", "yellow"}, dir.path.string());
    EXPECT_EQ(r.status, k.err.find("no equation") == std::string::npos ? 0 : 1);
    EXPECT_EQ(r.err, k.err);
    EXPECT_TRUE(read_bytes(dir.file("eqns.dat")) == k.after) << "not the store edited";
    EXPECT_EQ(fs::exists(dir.file("eqns.dat.undo")), r.status == 0);
  }
}

TEST(Undo, BringsBackWhatEachRemovalTookAndASecondUndoRedoesIt) {
  for (const Removal& k : removals) {
    SCOPED_TRACE(k.name);
    eqtest::TempDir dir;
    const std::string path = dir.file("eqns.dat");
    write_bytes(path, before);
    chmod(path.c_str(), 0640);
    k.run(path);
    EXPECT_EQ(read_bytes(path), k.after);
    EXPECT_EQ(read_bytes(path + ".undo"), before);
    struct stat s {};
    ASSERT_EQ(stat((path + ".undo").c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 07777, 0640u);  // the store's mode, whatever the umask

    eqtest::Ran r = tool(path, {"undo"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_bytes(path), before);
    EXPECT_EQ(read_bytes(path + ".undo"), k.after);
    ASSERT_EQ(stat(path.c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 07777, 0640u);
    EXPECT_EQ(tool(path, {"undo"}).status, 0);
    EXPECT_EQ(read_bytes(path), k.after);
    EXPECT_EQ(read_bytes(path + ".undo"), before);
  }
}

TEST(Undo, AnEmptyStoreClearedAgainKeepsTheUndoOfWhatEmptiedIt) {
  eqtest::TempDir dir;
  const std::string path = dir.file("eqns.dat");
  write_bytes(path, records({"A"}));
  EXPECT_EQ(tool(path, {"clear"}).status, 0);
  EXPECT_EQ(tool(path, {"clear"}).status, 0);
  EXPECT_EQ(tool(path, {"undo"}).status, 0);
  EXPECT_EQ(read_bytes(path), records({"A"}));
}

TEST(Undo, WithNothingToUndoSaysSoAndChangesNothing) {
  eqtest::TempDir dir;
  const std::string path = dir.file("eqns.dat");
  write_bytes(path, records({"A"}));
  eqtest::Ran r = tool(path, {"undo"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "eqtool: there is nothing to undo: " + path + ".undo does not exist\n");
  EXPECT_EQ(read_bytes(path), records({"A"}));
  EXPECT_EQ(tool(path, {"undo", "x"}).status, 2);
}

// Planted at F.undo before a removal: replaced by the kept bytes, and
// whatever it led to is left as it was. Planted after one: undo refuses to
// read through it.
TEST(Undo, WhatStandsAtTheUndoNameIsReplacedAndNeverFollowed) {
  struct Plant {
    const char* name;
    std::function<void(const std::string& at, const std::string& victim)> make;
  };
  const Plant plants[] = {
      {"a link to a file",
       [](const std::string& at, const std::string& v) { fs::create_symlink(v, at); }},
      {"a link to nothing",
       [](const std::string& at, const std::string& v) { fs::create_symlink(v + ".none", at); }},
      {"a FIFO", [](const std::string& at, const std::string&) { mkfifo(at.c_str(), 0600); }},
  };
  for (const Plant& k : plants) {
    SCOPED_TRACE(k.name);
    eqtest::TempDir dir;
    const std::string path = dir.file("eqns.dat"), victim = dir.file("victim");
    write_bytes(victim, "someone else's\n");
    for (const std::vector<std::string>& change :
         {std::vector<std::string>{"edit", "1", "(x)=(1)", "0", "1"},
          std::vector<std::string>{"remove", "1"}}) {
      SCOPED_TRACE(change[0]);
      fs::remove(path + ".undo");
      write_bytes(path, records({"A", "B"}));
      k.make(path + ".undo", victim);
      ASSERT_EQ(tool(path, change).status, 0);
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path + ".undo")));
      EXPECT_EQ(read_bytes(path + ".undo"), records({"A", "B"}));
      EXPECT_EQ(read_bytes(victim), "someone else's\n");
      EXPECT_FALSE(fs::exists(victim + ".none"));
    }

    fs::remove(path + ".undo");
    k.make(path + ".undo", victim);
    eqtest::Ran r = tool(path, {"undo"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is not a regular file"), std::string::npos) << r.err;
    EXPECT_EQ(read_bytes(path), records({"B"}));
    EXPECT_EQ(read_bytes(victim), "someone else's\n");
  }
}

// Runs eqtool with args and kills it after delay_us, or lets it end.
void run_killed(const std::vector<std::string>& args, unsigned delay_us) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  timespec t{0, static_cast<long>(delay_us) * 1000};
  nanosleep(&t, nullptr);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

TEST(Undo, AKillAtAnyMomentLeavesTheStoreBeforeOrAfter) {
  std::mt19937 r(9);
  const std::string many = records(std::vector<std::string>(300, "(x)=(y)")) + piece;
  for (const char* cmd : {"remove", "edit", "clear", "undo"}) {
    for (int n = 0; n < 40; ++n) {
      SCOPED_TRACE(std::string(cmd) + " " + std::to_string(n));
      eqtest::TempDir dir;
      const std::string path = dir.file("eqns.dat");
      write_bytes(path, many);
      std::string after = records(std::vector<std::string>(299, "(x)=(y)"));
      if (std::string(cmd) == "clear") after.clear();
      if (std::string(cmd) == "edit") after = record_bytes("(x)=(1)", 3, 0) + after;
      if (std::string(cmd) == "undo") {
        write_bytes(path + ".undo", records({"U"}));
        after = records({"U"});
      }
      std::vector<std::string> args = {EQTOOL_BIN, "--file", path, cmd};
      if (std::string(cmd) == "remove") args.push_back("1");
      if (std::string(cmd) == "edit") args.insert(args.end(), {"1", "(x)=(1)", "0", "3"});
      run_killed(args, r() % 4000);
      const std::string now = read_bytes(path);
      EXPECT_TRUE(now == many || now == after) << now.size() << " bytes";
      // Nor is the other state lost: once the store is after, the undo file
      // holds what was before; an undo stopped before its swap leaves the
      // undo file as it was.
      const std::string undo = read_bytes(path + ".undo");
      if (now == after) {
        EXPECT_EQ(undo, many) << undo.size() << " bytes in the undo file";
      } else if (std::string(cmd) == "undo") {
        EXPECT_EQ(undo, records({"U"}));
      }
    }
  }
}

}  // namespace
