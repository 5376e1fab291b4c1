// What the store does with names it did not make: two stores in one folder,
// whatever is planted at a work file's name, a store that is a link or no
// regular file at all, a trailing piece of a record, readers beside a writer,
// and descriptors that must not outlive the program in its children.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "menu/menu.h"
#include "menu/store.h"
#include "support/menu_script.h"
#include "support/run_program.h"
#include "support/store_files.h"

namespace {

namespace fs = std::filesystem;
using eqtest::pass;
using eqtest::Ran;
using eqtest::read_bytes;
using eqtest::record_bytes;
using eqtest::write_bytes;

const std::string esc = "\x1b";
const std::string nul(1, '\0');

// The bytes of a store of these texts, colour 1 and blur 0 each.
std::string records(const std::vector<std::string>& texts) {
  std::string b;
  for (const std::string& t : texts) b += record_bytes(t, 1, 0.0f);
  return b;
}

// eqtool with the arguments and --file file; killed after five seconds.
Ran tool(std::vector<std::string> args, const std::string& file) {
  args.insert(args.begin(), EQTOOL_BIN);
  args.push_back("--file");
  args.push_back(file);
  return eqtest::run_program(args, "", "", 5000);
}

unsigned mode_of(const std::string& path) {
  struct stat s {};
  if (lstat(path.c_str(), &s) != 0) return 0;
  return static_cast<unsigned>(s.st_mode) & 07777;
}

// The names in a folder.
std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> n;
  for (const fs::directory_entry& e : fs::directory_iterator(dir))
    n.insert(e.path().filename().string());
  return n;
}

TEST(WorkFile, IsNamedAfterItsStoreInTheStoresFolder) {
  struct Case {
    const char* store;
    const char* work;
  };
  const Case cases[] = {
      {"eqns.dat", "tempfile.dat"},
      {"d/eqns.dat", "d/tempfile.dat"},
      {"a.dat", "a.dat.tmp"},
      {"/x/y/b", "/x/y/b.tmp"},
      {"tempfile.dat", "tempfile.dat.tmp"},  // the default's work file as a store of its own
      {"eqns.dat.old", "eqns.dat.old.tmp"},
      {"old.eqns.dat", "old.eqns.dat.tmp"},
  };
  for (const Case& k : cases) EXPECT_EQ(eq::work_file(k.store), k.work) << k.store;
}

// Two stores in one folder, each losing its first record to an eqtool of
// its own at the same moment, round after round: each keeps its own others.
struct TwoStores {
  const char* a;
  const char* b;
};

class ParallelRemove : public ::testing::TestWithParam<TwoStores> {};

TEST_P(ParallelRemove, EveryStoreKeepsItsOwnRecords) {
  eqtest::TempDir dir;
  const std::string names[2] = {GetParam().a, GetParam().b};
  for (int round = 0; round < 50; ++round) {
    for (const std::string& n : names)
      write_bytes(dir.file(n), records({n + "1", n + "2", n + "3"}));
    Ran ran[2];
    std::thread other([&] { ran[0] = tool({"remove", "1"}, dir.file(names[0])); });
    ran[1] = tool({"remove", "1"}, dir.file(names[1]));
    other.join();
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(ran[i].status, 0) << names[i] << " in round " << round << ": " << ran[i].err;
      ASSERT_EQ(read_bytes(dir.file(names[i])), records({names[i] + "2", names[i] + "3"}))
          << names[i] << " in round " << round;
    }
  }
  EXPECT_EQ(names_in(dir.path), (std::set<std::string>{names[0], names[1]}));
}

INSTANTIATE_TEST_SUITE_P(InOneFolder, ParallelRemove,
                         ::testing::Values(TwoStores{"a.dat", "b.dat"},
                                           TwoStores{"eqns.dat", "b.dat"}),
                         [](const ::testing::TestParamInfo<TwoStores>& i) {
                           return std::string(i.param.a[0] == 'e' ? "DefaultAndOther"
                                                                  : "TwoOthers");
                         });

// Whatever stands at the work file's name before a remove. Beside the store
// lies other/victim, a file someone else cares about.
struct Planted {
  const char* name;
  std::function<void(const std::string& work, const std::string& other)> plant;
  bool removes;  // false: the remove is refused and nothing changes
};

const std::string victim_bytes = "precious bytes of someone else\n";

class PlantedAtTheWorkFile : public ::testing::TestWithParam<Planted> {};

TEST_P(PlantedAtTheWorkFile, IsNeverFollowedNorWrittenThrough) {
  const Planted& k = GetParam();
  for (const char* store : {"eqns.dat", "s.dat"}) {
    SCOPED_TRACE(store);
    eqtest::TempDir dir;
    const std::string path = dir.file(store);
    const std::string work = eq::work_file(path);
    const std::string other = dir.file("other");
    const std::string victim = other + "/victim";
    fs::create_directory(other);
    write_bytes(victim, victim_bytes);
    chmod(victim.c_str(), 0600);
    write_bytes(path, records({"A", "B", "C"}));
    chmod(path.c_str(), 0644);
    k.plant(work, other);

    Ran r = tool({"remove", "1"}, path);
    EXPECT_FALSE(r.timed_out);
    if (k.removes) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(read_bytes(path), records({"B", "C"}));
      EXPECT_FALSE(fs::exists(fs::symlink_status(work)));
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "eqtool: " + work + " cannot be created: nothing removed\n");
      EXPECT_EQ(read_bytes(path), records({"A", "B", "C"}));
    }
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(mode_of(path), 0644u);
    EXPECT_EQ(read_bytes(victim), victim_bytes);
    EXPECT_EQ(mode_of(victim), 0600u);
    EXPECT_EQ(names_in(other), std::set<std::string>{"victim"});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, PlantedAtTheWorkFile,
    ::testing::Values(
        Planted{"LinkToAFile",
                [](const std::string& w, const std::string& o) {
                  fs::create_symlink(o + "/victim", w);
                },
                true},
        Planted{"HardLinkToAFile",  // a leftover that is someone's file under a second name
                [](const std::string& w, const std::string& o) {
                  fs::create_hard_link(o + "/victim", w);
                },
                true},
        Planted{"LeftoverFile",
                [](const std::string& w, const std::string&) {
                  write_bytes(w, std::string(1000, 'L'));
                },
                true},
        Planted{
            "DanglingLink",  // must not create the file it points to
            [](const std::string& w, const std::string& o) { fs::create_symlink(o + "/made", w); },
            true},
        Planted{
            "LinkToAFolder",
            [](const std::string& w, const std::string& o) { fs::create_directory_symlink(o, w); },
            true},
        Planted{"Fifo", [](const std::string& w, const std::string&) { mkfifo(w.c_str(), 0600); },
                true},
        Planted{"EmptyFolder",
                [](const std::string& w, const std::string&) { fs::create_directory(w); }, true},
        Planted{"FolderWithAFile",
                [](const std::string& w, const std::string& o) {
                  fs::create_directory(w);
                  fs::create_hard_link(o + "/victim", w + "/kept");
                },
                false}),
    [](const ::testing::TestParamInfo<Planted>& i) { return std::string(i.param.name); });

// A store that is a symbolic link: the file it leads to holds the result, the
// link stays the same link, and no work file is left in either folder.
struct LinkLayout {
  const char* name;
  const char* store;                                       // the name eqtool is given
  std::vector<std::pair<const char*, const char*>> links;  // name -> what it holds
  const char* target;                                      // the regular file behind it all
};

struct LinkOp {
  const char* name;
  std::vector<std::string> args;
  std::string after;  // the target's bytes afterwards, from A, B, C
};

class StoreIsALink : public ::testing::TestWithParam<std::tuple<LinkLayout, LinkOp>> {};

TEST_P(StoreIsALink, WorksWhereItLeadsAndStaysALink) {
  const auto& [layout, op] = GetParam();
  eqtest::TempDir dir;
  fs::create_directory(dir.file("data"));
  const std::string target = dir.file(layout.target);
  write_bytes(target, records({"A", "B", "C"}));
  chmod(target.c_str(), 0640);
  for (const auto& [name, to] : layout.links) fs::create_symlink(to, dir.file(name));
  const std::set<std::string> top = names_in(dir.path), data = names_in(dir.file("data"));

  Ran r = tool(op.args, dir.file(layout.store));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_bytes(target), op.after);
  EXPECT_EQ(mode_of(target), 0640u);
  for (const auto& [name, to] : layout.links) {
    ASSERT_TRUE(fs::is_symlink(dir.file(name))) << name;
    EXPECT_EQ(fs::read_symlink(dir.file(name)).string(), to);
  }
  EXPECT_EQ(names_in(dir.path), top);
  EXPECT_EQ(names_in(dir.file("data")), data);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, StoreIsALink,
    ::testing::Combine(
        ::testing::Values(
            LinkLayout{"IntoAnotherFolder", "s.dat", {{"s.dat", "data/real.dat"}}, "data/real.dat"},
            LinkLayout{"DefaultNameToDefaultName",
                       "eqns.dat",
                       {{"eqns.dat", "data/eqns.dat"}},
                       "data/eqns.dat"},
            LinkLayout{"Chain",
                       "s.dat",
                       {{"s.dat", "mid.dat"}, {"mid.dat", "data/real.dat"}},
                       "data/real.dat"}),
        ::testing::Values(LinkOp{"RemoveOne", {"remove", "2"}, records({"A", "C"})},
                          LinkOp{"Append",
                                 {"add", "(x)=(y)", "0.5", "4"},
                                 records({"A", "B", "C"}) + record_bytes("(x)=(y)", 4, 0.5f)},
                          LinkOp{"Clear", {"clear"}, ""})),
    [](const ::testing::TestParamInfo<std::tuple<LinkLayout, LinkOp>>& i) {
      return std::string(std::get<0>(i.param).name) + "_" + std::get<1>(i.param).name;
    });

TEST(StoreIsALinkInTheMenu, DelRewritesTheFileItLeadsTo) {
  eqtest::MenuRun m;
  fs::create_directory(m.dir.file("data"));
  write_bytes(m.dir.file("data/eqns.dat"), records({"A", "B"}));
  fs::create_symlink("data/eqns.dat", m.path);
  m.plat.keys("3");
  m.plat.ext(83);  // Del on A
  m.plat.keys(esc + "k" + esc);
  EXPECT_EQ(m.run(), 0);
  EXPECT_NE(m.plat.out.find("\t\tDeleted\t [ OK ]"), std::string::npos) << m.plat.out;
  EXPECT_TRUE(fs::is_symlink(m.path));
  EXPECT_EQ(read_bytes(m.dir.file("data/eqns.dat")), records({"B"}));
  EXPECT_EQ(names_in(m.dir.file("data")), std::set<std::string>{"eqns.dat"});
}

// A store that is no regular file is refused at once by every command, with
// the kind named; a FIFO is never waited on.
struct NotRegular {
  const char* name;
  std::function<void(const std::string& path)> make;
  const char* kind;
};

class StoreNotRegular : public ::testing::TestWithParam<NotRegular> {};

TEST_P(StoreNotRegular, IsRefusedByEqtoolAtOnce) {
  const NotRegular& k = GetParam();
  eqtest::TempDir dir;
  const std::string path = dir.file("eqns.dat");
  k.make(path);
  const std::vector<std::vector<std::string>> commands = {{"list"},
                                                          {"add", "(x)=(y)", "1", "1"},
                                                          {"remove", "1"},
                                                          {"clear"},
                                                          {"render", "-o", dir.file("out.png")}};
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args[0]);
    Ran r = tool(args, path);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "eqtool: " + path + " is not a regular file (" + k.kind + ")\n");
  }
  EXPECT_FALSE(fs::exists(dir.file("out.png")));
  EXPECT_FALSE(fs::exists(dir.file("tempfile.dat")));
}

TEST_P(StoreNotRegular, EndsTheMenuProgramBeforeItsFirstKey) {
  const NotRegular& k = GetParam();
  eqtest::MenuRun m;
  k.make(m.path);
  m.plat.keys("1");
  alarm(20);  // a hang ends the test program rather than blocking the run
  int status = m.run();
  alarm(0);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(m.plat.out,
            "\nData File " + m.path + " is not a regular file (" + k.kind + "): not opened\n");
  EXPECT_EQ(m.plat.key_reads, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StoreNotRegular,
    ::testing::Values(
        NotRegular{"Fifo", [](const std::string& p) { mkfifo(p.c_str(), 0600); }, "FIFO"},
        NotRegular{"Folder", [](const std::string& p) { fs::create_directory(p); }, "folder"},
        NotRegular{"LinkToADevice",
                   [](const std::string& p) { fs::create_symlink("/dev/null", p); },
                   "character device"}),
    [](const ::testing::TestParamInfo<NotRegular>& i) { return std::string(i.param.name); });

TEST(StoreNotRegularForEqplot, AFifoNamedEqnsDatEndsItWithAMessage) {
  eqtest::TempDir dir;
  ASSERT_EQ(mkfifo(dir.file("eqns.dat").c_str(), 0600), 0);
  Ran r = eqtest::run_program({EQPLOT_BIN}, dir.path.string(), "", 5000);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Data File eqns.dat is not a regular file (FIFO): not opened"),
            std::string::npos)
      << r.out;
}

// A store that ends in a piece shorter than a record: the two records A and
// B, then 108 bytes of a third (522 bytes in all).
const std::string piece = record_bytes("C", 1, 0.0f).substr(0, 108);

struct PieceOp {
  const char* name;
  std::vector<std::string> args;
  std::string after_first;   // the store after the first run
  std::string after_second;  // after a second run, with a piece "xyz" added meanwhile
};

class TrailingPiece : public ::testing::TestWithParam<PieceOp> {};

TEST_P(TrailingPiece, IsKeptInAFileOfItsOwnBeforeEqtoolCutsIt) {
  const PieceOp& k = GetParam();
  eqtest::TempDir dir;
  const std::string path = dir.file("eqns.dat");
  write_bytes(path, records({"A", "B"}) + piece);
  chmod(path.c_str(), 0640);

  Ran r = tool(k.args, path);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "eqtool: 108 bytes after the last whole record were kept in " + path + ".piece\n");
  EXPECT_EQ(read_bytes(path), k.after_first);
  EXPECT_EQ(read_bytes(path + ".piece"), piece);
  EXPECT_EQ(mode_of(path + ".piece"), 0640u);

  // A second piece never overwrites the first one's file.
  write_bytes(path, read_bytes(path) + "xyz");
  r = tool(k.args, path);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "eqtool: 3 bytes after the last whole record were kept in " + path + ".piece.1\n");
  EXPECT_EQ(read_bytes(path), k.after_second);
  EXPECT_EQ(read_bytes(path + ".piece"), piece);
  EXPECT_EQ(read_bytes(path + ".piece.1"), "xyz");
}

// A store whose name leaves no room for ".piece" (a name has at most 255
// bytes): the piece cannot be kept, so nothing is cut and nothing changes.
TEST_P(TrailingPiece, ThatCannotBeKeptRefusesTheChange) {
  const PieceOp& k = GetParam();
  eqtest::TempDir dir;
  const std::string path = dir.file(std::string(250, 'n'));
  const std::string before = records({"A", "B"}) + piece;
  write_bytes(path, before);

  Ran r = tool(k.args, path);
  EXPECT_EQ(r.status, 1);
  const std::string line =
      "eqtool: 108 bytes after the last whole record cannot be kept in " + path + ".piece";
  EXPECT_EQ(r.err, k.args[0] == "add"
                       ? "eqtool: the equation could not be written: not added\n" + line + "\n"
                       : line + ": nothing removed\n");
  EXPECT_EQ(read_bytes(path), before);
  EXPECT_EQ(names_in(dir.path), std::set<std::string>{std::string(250, 'n')});
}

INSTANTIATE_TEST_SUITE_P(
    Eqtool, TrailingPiece,
    ::testing::Values(PieceOp{"Add",
                              {"add", "(x)=(y)", "0.5", "4"},
                              records({"A", "B"}) + record_bytes("(x)=(y)", 4, 0.5f),
                              records({"A", "B"}) + record_bytes("(x)=(y)", 4, 0.5f) +
                                  record_bytes("(x)=(y)", 4, 0.5f)},
                      PieceOp{"Remove", {"remove", "1"}, records({"B"}), ""}),
    [](const ::testing::TestParamInfo<PieceOp>& i) { return std::string(i.param.name); });

// The same in the menu: the line stands on its own before the dialog goes on.
class TrailingPieceInTheMenu : public ::testing::Test, protected eqtest::MenuRun {
 protected:
  void SetUp() override { write_bytes(path, records({"A", "B"}) + piece); }
  std::string kept_line() const {
    return "\n108 bytes after the last whole record were kept in " + path + ".piece";
  }
  static std::string shown(const std::string& text) {
    return "\n\nEqn : " + text + "\tBlur Difference : 0.000000\tColor : Blue" +
           eqtest::remove_legend;
  }
};

TEST_F(TrailingPieceInTheMenu, Add) {
  plat.keys("1");
  plat.type("(x)=(y) 0.5");
  plat.type("4");
  plat.keys("k" + esc);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(plat.out, pass("1") + "\nEnter Eqn : (x)=(y) 0.5\n" + eqtest::blur_prompt +
                          eqtest::colour_dialog + "4\n" + kept_line() + "\n" +
                          "Added Fig\nPress any Key to Continue..." + pass(esc));
  EXPECT_EQ(read_bytes(path), records({"A", "B"}) + record_bytes("(x)=(y)", 4, 0.5f));
  EXPECT_EQ(read_bytes(path + ".piece"), piece);
}

TEST_F(TrailingPieceInTheMenu, RemoveOne) {
  plat.keys("3");
  plat.ext(83);
  plat.keys(esc + "k" + esc);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(plat.out, pass("3") + "\nViewing all EQNs one by one & DELETE as wished ..." +
                          shown("A") + nul + "\n\t\tDeleting ...\t\tDeleted\t [ OK ]" +
                          kept_line() + shown("B") + esc + "\nListed All EQNs" + pass(esc));
  EXPECT_EQ(read_bytes(path), records({"B"}));
  EXPECT_EQ(read_bytes(path + ".piece"), piece);
}

// Readers (list, render) take no lock and open the store read-only.
class Readers : public ::testing::Test {
 protected:
  eqtest::TempDir dir;
  std::string path = dir.file("eqns.dat");
  std::string png = dir.file("out.png");
  const std::string listed = "1\t(x)=(y)\t0.000000\t1\n2\t(y)=(10)\t0.000000\t1\n";

  void SetUp() override { write_bytes(path, records({"(x)=(y)", "(y)=(10)"})); }
  // list and render both work and change nothing.
  void both_read() {
    std::string before = read_bytes(path);
    Ran l = tool({"list"}, path);
    EXPECT_EQ(l.status, 0) << l.err;
    EXPECT_EQ(l.out, listed);
    Ran r = tool({"render", "-o", png}, path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_GT(fs::file_size(png), 0u);
    EXPECT_EQ(read_bytes(path), before);
  }
};

TEST_F(Readers, WorkWhileAWriterHoldsTheStore) {
  eq::Store held;  // as eqplot holds it for its whole run
  ASSERT_EQ(eq::open_store(held, path), eq::OpenResult::ok);
  both_read();
  EXPECT_NE(tool({"clear"}, path).err.find("in use"), std::string::npos);  // writers stay out
}

TEST_F(Readers, WorkOnAReadOnlyStore) {
  chmod(path.c_str(), 0444);
  both_read();
  EXPECT_EQ(mode_of(path), 0444u);
}

TEST_F(Readers, IgnoreATrailingPieceAndLeaveIt) {
  write_bytes(path, read_bytes(path) + piece);
  both_read();
  EXPECT_EQ(names_in(dir.path), (std::set<std::string>{"eqns.dat", "out.png"}));
}

TEST_F(Readers, SeeAMissingStoreAsEmptyAndDoNotMakeIt) {
  fs::remove(path);
  Ran l = tool({"list"}, path);
  EXPECT_EQ(l.status, 0);
  EXPECT_EQ(l.out + l.err, "");
  EXPECT_EQ(tool({"render", "-o", png}, path).status, 0);
  EXPECT_FALSE(fs::exists(path));
}

// A file mode of 0444 does not bind root; a read-only file of the kernel's
// (sysfs refuses to open it for writing, even to root) stands in then, as a
// link named eqns.dat.
TEST_F(Readers, EqplotOnAReadOnlyStoreStillEndsAsItsOpenSays) {
  chmod(path.c_str(), 0444);
  if (access(path.c_str(), W_OK) == 0) {
    const char* ro = "/sys/kernel/uevent_seqnum";
    int fd = open(ro, O_RDWR | O_CLOEXEC);
    if (fd >= 0) close(fd);
    if (fd >= 0 || access(ro, R_OK) != 0) GTEST_SKIP() << "no store this user cannot write";
    fs::remove(path);
    fs::create_symlink(ro, path);
  }
  Ran r = eqtest::run_program({EQPLOT_BIN}, dir.path.string(), "", 5000);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\nData File creation Error"), std::string::npos) << r.out;
}

// Every descriptor of the store is close-on-exec, whichever way it was made.
TEST(StoreDescriptors, AreCloseOnExec) {
  eqtest::TempDir dir;
  const std::string path = dir.file("eqns.dat");
  struct Case {
    const char* name;
    std::function<void(eq::Store&)> step;
  };
  const Case cases[] = {
      {"writer", [&](eq::Store& st) { ASSERT_EQ(eq::open_store(st, path), eq::OpenResult::ok); }},
      {"reader",
       [&](eq::Store& st) {
         ASSERT_EQ(eq::open_store(st, path, eq::Access::read), eq::OpenResult::ok);
       }},
      {"after remove one",
       [&](eq::Store& st) {
         ASSERT_EQ(eq::open_store(st, path), eq::OpenResult::ok);
         eq::eqns e{};
         eq::rewind_store(st);
         ASSERT_TRUE(eq::read_record(st, e));
         ASSERT_EQ(eq::remove_one(st, e), eq::RemoveResult::ok);
       }},
      {"after remove all",
       [&](eq::Store& st) {
         ASSERT_EQ(eq::open_store(st, path), eq::OpenResult::ok);
         ASSERT_EQ(eq::remove_all(st), eq::ClearResult::ok);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    write_bytes(path, records({"A", "B"}));
    eq::Store st;
    k.step(st);
    ASSERT_NE(st.f, nullptr);
    int flags = fcntl(fileno(st.f), F_GETFD);
    ASSERT_GE(flags, 0);
    EXPECT_NE(flags & FD_CLOEXEC, 0);
  }
}

// A child started while the store is open does not keep its lock.
TEST(StoreDescriptors, DoNotCarryTheLockIntoAChild) {
  eqtest::TempDir dir;
  const std::string path = dir.file("eqns.dat");
  write_bytes(path, records({"A", "B"}));
  for (bool after_remove : {false, true}) {
    SCOPED_TRACE(after_remove ? "after remove one" : "after open");
    eq::Store st;
    ASSERT_EQ(eq::open_store(st, path), eq::OpenResult::ok);
    if (after_remove) {
      eq::eqns e{};
      eq::rewind_store(st);
      ASSERT_TRUE(eq::read_record(st, e));
      ASSERT_EQ(eq::remove_one(st, e), eq::RemoveResult::ok);
    }
    int started[2];
    ASSERT_EQ(pipe2(started, O_CLOEXEC), 0);
    pid_t child = fork();
    if (child == 0) {
      execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_GT(child, 0);
    close(started[1]);
    char c = 0;
    EXPECT_EQ(read(started[0], &c, 1), 0);  // the end comes with the exec: fork's copies are gone
    close(started[0]);
    eq::close_store(st);
    eq::Store again;
    EXPECT_EQ(eq::open_store(again, path), eq::OpenResult::ok);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
}

// Remove all empties the file it holds, not whatever has its name by then.
TEST(StoreRemoveAll, EmptiesTheHeldFileNotTheName) {
  eqtest::TempDir dir;
  const std::string path = dir.file("eqns.dat");
  write_bytes(path, records({"A", "B"}));
  eq::Store st;
  ASSERT_EQ(eq::open_store(st, path), eq::OpenResult::ok);
  write_bytes(dir.file("swapped"), "another file");
  ASSERT_EQ(std::rename(dir.file("swapped").c_str(), path.c_str()), 0);
  EXPECT_EQ(eq::remove_all(st), eq::ClearResult::ok);
  EXPECT_EQ(read_bytes(path), "another file");
  eq::eqns e{};
  eq::rewind_store(st);
  EXPECT_FALSE(eq::read_record(st, e));
}

}  // namespace
