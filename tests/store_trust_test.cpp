// What the store does with names it did not make: two stores in one folder,
// whatever stands beside a store under a name a work file had or has the form
// of, a store that is a link (a dangling one too) or no regular file at all,
// a trailing piece of a record, a file size limit, readers beside a writer,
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

// The same under a file size limit of 1024 bytes: the shell's ulimit counts
// blocks of 512 bytes.
Ran limited_tool(std::vector<std::string> args, const std::string& file) {
  args.insert(args.begin(), {"/bin/sh", "-c", "ulimit -f 2 && exec \"$0\" \"$@\"", EQTOOL_BIN});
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

TEST(WorkFile, IsANewNameOfItsStoresInTheStoresFolder) {
  struct Case {
    std::string store;
    std::string work;
  };
  const Case cases[] = {
      {"eqns.dat", ".eqns.dat.XXXXXX"},
      {"d/eqns.dat", "d/.eqns.dat.XXXXXX"},
      {"a.dat", ".a.dat.XXXXXX"},
      {"/x/y/b", "/x/y/.b.XXXXXX"},
      {".hidden", "..hidden.XXXXXX"},
      // Cut to fit one name's 255 bytes; the random part keeps it unique.
      {"d/" + std::string(255, 'n'), "d/." + std::string(247, 'n') + ".XXXXXX"},
  };
  for (const Case& k : cases) EXPECT_EQ(eq::work_file(k.store), k.work) << k.store;
}

// Each remove makes its work file under a name of its own.
TEST(WorkFile, IsNeverTheSameNameTwice) {
  eqtest::TempDir dir;
  const std::string path = dir.file("eqns.dat");
  write_bytes(path, records(std::vector<std::string>(50, "A")));
  eq::Store st;
  ASSERT_EQ(eq::open_store(st, path), eq::OpenResult::ok);
  std::set<std::string> used;
  for (int i = 0; i < 50; ++i) {
    eq::eqns e{};
    eq::rewind_store(st);
    ASSERT_TRUE(eq::read_record(st, e));
    ASSERT_EQ(eq::remove_one(st, e), eq::RemoveResult::ok);
    ASSERT_EQ(st.temp_path.size(), eq::work_file(path).size());
    EXPECT_EQ(st.temp_path.substr(0, st.temp_path.size() - 6),
              eq::work_file(path).substr(0, st.temp_path.size() - 6));
    used.insert(st.temp_path);
  }
  EXPECT_EQ(used.size(), 50u);
  EXPECT_EQ(names_in(dir.path), (std::set<std::string>{"eqns.dat", "eqns.dat.undo"}));
}

// A store so deep in folders that no longer name fits beside it: the remove
// is refused, names the work files it could not make, and changes nothing.
TEST(WorkFile, ThatCannotBeMadeRefusesTheRemove) {
  eqtest::TempDir dir;
  const std::string path = eqtest::deep_name(dir, "eqns.dat", 4);
  write_bytes(path, records({"A", "B"}));
  Ran r = tool({"remove", "1"}, path);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "eqtool: " + eq::work_file(path) + " cannot be created: nothing removed\n");
  EXPECT_EQ(read_bytes(path), records({"A", "B"}));
  EXPECT_EQ(names_in(fs::path(path).parent_path()), std::set<std::string>{"eqns.dat"});
}

// Two stores side by side, the second named as the first one's work file
// was named once or as one is named now, or the other way round: every
// change of the one leaves the other as it was. A store of that name used to
// be deleted by a remove.
TEST(StoresSideBySide, AChangeOfOneNeverTouchesTheOther) {
  struct Pair {
    const char* store;
    const char* beside;
  };
  const Pair pairs[] = {
      {"eqns.dat", "tempfile.dat"},  // the old work file of the default store
      {"tempfile.dat", "eqns.dat"},
      {"tempfile.dat", "tempfile.dat.tmp"},
      {"a", "a.tmp"},  // of any other store
      {"a.tmp", "a"},
      {"a.dat", "a.dat.tmp"},
      {"eqns.dat", "eqns.dat.tmp"},
      {"eqns.dat", "eqns.dat.part"},  // files made beside a name to be renamed over it
      {"a", "a.part"},
      {"a", ".a.000000"},  // names of the form work files have now
      {".a.000000", "a"},
      {"eqns.dat", ".eqns.dat.XXXXXX"},
      {"a", "a.piece"},  // a kept piece, too
  };
  const std::vector<std::vector<std::string>> commands = {
      {"remove", "1"}, {"add", "(x)=(y)", "0.5", "4"}, {"clear"}};
  for (const Pair& k : pairs) {
    for (const std::vector<std::string>& args : commands) {
      SCOPED_TRACE(std::string(k.store) + " beside " + k.beside + ": " + args[0]);
      eqtest::TempDir dir;
      write_bytes(dir.file(k.store), records({"A", "B", "C"}));
      write_bytes(dir.file(k.beside), records({"X", "Y"}));
      Ran r = tool(args, dir.file(k.store));
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_NE(read_bytes(dir.file(k.store)), records({"A", "B", "C"}));
      EXPECT_EQ(read_bytes(dir.file(k.beside)), records({"X", "Y"}));
      std::set<std::string> want{k.store, k.beside};
      if (args[0] != "add") {  // a removal keeps what it removed
        want.insert(std::string(k.store) + ".undo");
        EXPECT_EQ(read_bytes(dir.file(std::string(k.store) + ".undo")), records({"A", "B", "C"}));
      }
      EXPECT_EQ(names_in(dir.path), want);
    }
  }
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
  EXPECT_EQ(names_in(dir.path),
            (std::set<std::string>{names[0], names[1], names[0] + ".undo", names[1] + ".undo"}));
}

INSTANTIATE_TEST_SUITE_P(InOneFolder, ParallelRemove,
                         ::testing::Values(TwoStores{"a.dat", "b.dat"},
                                           TwoStores{"eqns.dat", "b.dat"}),
                         [](const ::testing::TestParamInfo<TwoStores>& i) {
                           return std::string(i.param.a[0] == 'e' ? "DefaultAndOther"
                                                                  : "TwoOthers");
                         });

// Whatever stands beside a store under the name its work file had once, or
// under one of the form its work files have now, before a remove: it stays as
// it was, never followed, written through or removed. Beside the store lies
// other/victim, a file someone else cares about.
struct Planted {
  const char* name;
  std::function<void(const std::string& at, const std::string& other)> plant;
};

const std::string victim_bytes = "precious bytes of someone else\n";

// What stands at a name: its kind and what it holds or where it leads.
std::string what_is_at(const std::string& at) {
  const fs::file_status s = fs::symlink_status(at);
  std::string d = std::to_string(static_cast<int>(s.type()));
  if (fs::is_symlink(s)) return d + " to " + fs::read_symlink(at).string();
  if (fs::is_regular_file(s)) return d + " holding " + read_bytes(at);
  if (fs::is_directory(s))
    for (const std::string& n : names_in(at)) d += " " + n;
  return d;
}

class PlantedBesideTheStore : public ::testing::TestWithParam<Planted> {};

TEST_P(PlantedBesideTheStore, StaysAsItWas) {
  const Planted& k = GetParam();
  for (const std::string store : {"eqns.dat", "s.dat"}) {
    const std::string old_work = store == "eqns.dat" ? "tempfile.dat" : store + ".tmp";
    for (const std::string& name : {old_work, "." + store + ".000000", store + ".part"}) {
      SCOPED_TRACE(store + " beside " + name);
      eqtest::TempDir dir;
      const std::string path = dir.file(store);
      const std::string at = dir.file(name);
      const std::string other = dir.file("other");
      const std::string victim = other + "/victim";
      fs::create_directory(other);
      write_bytes(victim, victim_bytes);
      chmod(victim.c_str(), 0600);
      write_bytes(path, records({"A", "B", "C"}));
      chmod(path.c_str(), 0644);
      k.plant(at, other);
      const std::string planted = what_is_at(at);
      const std::set<std::string> before = names_in(dir.path);

      Ran r = tool({"remove", "1"}, path);
      EXPECT_FALSE(r.timed_out);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(read_bytes(path), records({"B", "C"}));
      EXPECT_EQ(what_is_at(at), planted);
      std::set<std::string> want = before;
      want.insert(store + ".undo");
      EXPECT_EQ(read_bytes(path + ".undo"), records({"A", "B", "C"}));
      EXPECT_EQ(names_in(dir.path), want);
      EXPECT_FALSE(fs::is_symlink(path));
      EXPECT_EQ(mode_of(path), 0644u);
      EXPECT_EQ(read_bytes(victim), victim_bytes);
      EXPECT_EQ(mode_of(victim), 0600u);
      EXPECT_EQ(names_in(other), std::set<std::string>{"victim"});
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, PlantedBesideTheStore,
    ::testing::Values(
        Planted{"LinkToAFile", [](const std::string& w,
                                  const std::string& o) { fs::create_symlink(o + "/victim", w); }},
        Planted{"HardLinkToAFile",  // a leftover that is someone's file under a second name
                [](const std::string& w, const std::string& o) {
                  fs::create_hard_link(o + "/victim", w);
                }},
        Planted{"LeftoverFile", [](const std::string& w,
                                   const std::string&) { write_bytes(w, std::string(1000, 'L')); }},
        Planted{
            "DanglingLink",  // must not create the file it points to
            [](const std::string& w, const std::string& o) { fs::create_symlink(o + "/made", w); }},
        Planted{"LinkToAFolder", [](const std::string& w,
                                    const std::string& o) { fs::create_directory_symlink(o, w); }},
        Planted{"Fifo", [](const std::string& w, const std::string&) { mkfifo(w.c_str(), 0600); }},
        Planted{"EmptyFolder",
                [](const std::string& w, const std::string&) { fs::create_directory(w); }},
        Planted{"FolderWithAFile",
                [](const std::string& w, const std::string& o) {
                  fs::create_directory(w);
                  fs::create_hard_link(o + "/victim", w + "/kept");
                }}),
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
  std::set<std::string> want_top = top, want_data = data;
  if (op.args[0] != "add") {  // the removed bytes are kept beside the file behind the links
    const fs::path undo = target + ".undo";
    (undo.parent_path().filename() == "data" ? want_data : want_top)
        .insert(undo.filename().string());
    EXPECT_EQ(read_bytes(undo.string()), records({"A", "B", "C"}));
    EXPECT_EQ(mode_of(undo.string()), 0640u);
  }
  EXPECT_EQ(names_in(dir.path), want_top);
  EXPECT_EQ(names_in(dir.file("data")), want_data);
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
  EXPECT_EQ(read_bytes(m.dir.file("data/eqns.dat.undo")), records({"A", "B"}));
  EXPECT_EQ(names_in(m.dir.file("data")), (std::set<std::string>{"eqns.dat", "eqns.dat.undo"}));
}

// A store that is a symbolic link to nothing: readers see an empty store;
// writers refuse it, naming the link and where it leads, and never make the
// file it points to.
struct DanglingLayout {
  const char* name;
  const char* store;
  std::vector<std::pair<const char*, const char*>> links;  // name -> what it holds
  const char* missing;                                     // where the links lead
};

class DanglingStoreLink : public ::testing::TestWithParam<DanglingLayout> {
 protected:
  eqtest::TempDir dir;
  void SetUp() override {
    fs::create_directory(dir.file("data"));
    for (const auto& [name, to] : GetParam().links) fs::create_symlink(to, dir.file(name));
  }
  // The folders and links as SetUp left them.
  void unchanged() {
    std::set<std::string> top{"data"};
    for (const auto& [name, to] : GetParam().links) {
      top.insert(name);
      ASSERT_TRUE(fs::is_symlink(dir.file(name))) << name;
      EXPECT_EQ(fs::read_symlink(dir.file(name)).string(), to);
    }
    EXPECT_EQ(names_in(dir.path), top);
    EXPECT_EQ(names_in(dir.file("data")), std::set<std::string>{});
  }
};

TEST_P(DanglingStoreLink, IsRefusedByEveryWriter) {
  const DanglingLayout& k = GetParam();
  const std::string path = dir.file(k.store);
  const std::vector<std::vector<std::string>> writers = {
      {"add", "(x)=(y)", "0.5", "4"}, {"remove", "1"}, {"clear"}};
  for (const std::vector<std::string>& args : writers) {
    SCOPED_TRACE(args[0]);
    Ran r = tool(args, path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "eqtool: " + path + " is a symbolic link to " + dir.file(k.missing) +
                         ", which does not exist\n");
    unchanged();
  }
  eq::Store st;  // the reason as eqplot can tell it
  EXPECT_EQ(eq::open_store(st, path), eq::OpenResult::failed);
  EXPECT_EQ(st.link_to, dir.file(k.missing));
  EXPECT_EQ(st.why, "a symbolic link to " + dir.file(k.missing) + ", which does not exist");
  unchanged();
}

TEST_P(DanglingStoreLink, ReadsAsAnEmptyStore) {
  const std::string path = dir.file(GetParam().store);
  Ran l = tool({"list"}, path);
  EXPECT_EQ(l.status, 0);
  EXPECT_EQ(l.out + l.err, "");
  eqtest::TempDir pics;
  Ran r = tool({"render", "-o", pics.file("p.png")}, path);
  EXPECT_EQ(r.status, 0) << r.err;
  unchanged();
}

TEST_P(DanglingStoreLink, EndsTheMenuProgramAsAStoreThatCannotBeMade) {
  eqtest::MenuRun m;
  m.path = dir.file(GetParam().store);
  m.plat.keys("1");
  EXPECT_EQ(m.run(), 0);
  EXPECT_EQ(m.plat.out, "\nData File creation Error");
  unchanged();
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, DanglingStoreLink,
    ::testing::Values(
        DanglingLayout{"IntoAnotherFolder", "s.dat", {{"s.dat", "data/real.dat"}}, "data/real.dat"},
        DanglingLayout{
            "IntoAMissingFolder", "s.dat", {{"s.dat", "data/none/real.dat"}}, "data/none/real.dat"},
        DanglingLayout{"Chain",
                       "s.dat",
                       {{"s.dat", "mid.dat"}, {"mid.dat", "data/real.dat"}},
                       "data/real.dat"},
        DanglingLayout{
            "DefaultName", "eqns.dat", {{"eqns.dat", "data/eqns.dat"}}, "data/eqns.dat"}),
    [](const ::testing::TestParamInfo<DanglingLayout>& i) { return std::string(i.param.name); });

TEST(DanglingStoreLinkForEqplot, EndsItWithTheCreationErrorAndMakesNothing) {
  eqtest::TempDir dir;
  fs::create_directory(dir.file("data"));
  fs::create_symlink("data/eqns.dat", dir.file("eqns.dat"));
  Ran r = eqtest::run_program({EQPLOT_BIN}, dir.path.string(), "", 5000);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\nData File creation Error"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::is_symlink(dir.file("eqns.dat")));
  EXPECT_EQ(names_in(dir.file("data")), std::set<std::string>{});
}

// Under a file size limit a change that would pass it fails as on a full
// disk, and the store is left as it was: no half record, no work file.
TEST(FileSizeLimit, FailsAChangeInsteadOfEndingEqtoolMidRecord) {
  struct Case {
    std::vector<std::string> args;
    int records;  // in the store before: 207 bytes each, against 1024 allowed
    const char* err;
  };
  const Case cases[] = {
      {{"add", "(x)=(y)", "0.5", "4"}, 4, "eqtool: the equation could not be written: not added\n"},
      {{"remove", "1"}, 6, "eqtool: %s.undo cannot be made: nothing removed\n"},  // the first write
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.args[0]);
    eqtest::TempDir dir;
    const std::string path = dir.file("s.dat");
    const std::string before = records(std::vector<std::string>(k.records, "A"));
    write_bytes(path, before);
    Ran r = limited_tool(k.args, path);
    EXPECT_EQ(r.status, 1);
    std::string err = k.err;
    if (const auto at = err.find("%s"); at != std::string::npos) err.replace(at, 2, path);
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(read_bytes(path), before);
    EXPECT_EQ(names_in(dir.path), std::set<std::string>{"s.dat"});
  }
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
  EXPECT_EQ(names_in(dir.path), std::set<std::string>{"eqns.dat"});  // no picture, no work file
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
                      PieceOp{"Remove", {"remove", "1"}, records({"B"}), ""},
                      PieceOp{"Clear", {"clear"}, "", ""}),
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

TEST_F(TrailingPieceInTheMenu, RemoveAll) {
  plat.keys("6k" + esc);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(plat.out, pass("6") + kept_line() + "\nDeleted all EQNS..." + pass(esc));
  EXPECT_EQ(read_bytes(path), "");
  EXPECT_EQ(read_bytes(path + ".piece"), piece);
}

// A store whose name leaves no room for ".piece": Remove all is refused.
TEST_F(TrailingPieceInTheMenu, RemoveAllThatCannotKeepItDeletesNothing) {
  path = dir.file(std::string(250, 'n'));
  write_bytes(path, records({"A", "B"}) + piece);
  plat.keys("6k" + esc);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(plat.out,
            pass("6") + "\nNot deleted: 108 bytes after the last whole record cannot be kept in " +
                path + ".piece" + "\nPress any Key to Continue..." + pass(esc));
  EXPECT_EQ(read_bytes(path), records({"A", "B"}) + piece);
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
