// The equation store on real files: the record's bytes, Open, Append, Read in
// order, Remove one through a new work file, Remove all, and the lock.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "menu/store.h"
#include "os/files.h"
#include "support/store_files.h"

namespace {

using eq::eqns;
using eq::Store;
using eqtest::read_bytes;
using eqtest::record_bytes;
using eqtest::write_bytes;

eqns make(const char* text, std::int16_t color, float blur) {
  eqns e{};
  std::strncpy(e.eqn, text, sizeof e.eqn - 1);
  e.color = color;
  e.blur = blur;
  return e;
}

// Every text that Read in order yields from the current position.
std::vector<std::string> read_rest(Store& st) {
  std::vector<std::string> v;
  eqns e{};
  while (eq::read_record(st, e)) v.emplace_back(e.eqn, strnlen(e.eqn, sizeof e.eqn));
  return v;
}

std::vector<std::string> read_all(Store& st) {
  eq::rewind_store(st);
  return read_rest(st);
}

class StoreFile : public ::testing::Test {
 protected:
  eqtest::TempDir dir;
  std::string path = dir.file("eqns.dat");
  Store st;

  // The names in the store's folder: no work file stays behind a remove.
  std::set<std::string> names() const {
    std::set<std::string> n;
    for (const auto& e : std::filesystem::directory_iterator(dir.path))
      n.insert(e.path().filename().string());
    return n;
  }

  void open() { ASSERT_EQ(eq::open_store(st, path), eq::OpenResult::ok); }
  // A store of the given texts, colour 1, blur 0.
  void fill(std::vector<const char*> texts) {
    std::string b;
    for (const char* t : texts) b += record_bytes(t, 1, 0.0f);
    write_bytes(path, b);
    open();
  }
};

TEST(StoreRecord, PackedBytesAreLittleEndianAtFixedOffsets) {
  eqns e{};
  std::memset(e.eqn, 'z', sizeof e.eqn);  // leftovers after the NUL are written as they are
  std::strcpy(e.eqn, "(x)=(y)");
  e.color = 4;
  e.blur = 0.5f;
  unsigned char b[eq::record_size];
  eq::pack_record(e, b);
  std::string got(reinterpret_cast<char*>(b), sizeof b);
  EXPECT_EQ(got, record_bytes("(x)=(y)", 4, 0.5f, 'z'));
  EXPECT_EQ(got.substr(201), std::string("\x04\x00\x00\x00\x00\x3f", 6));
}

TEST(StoreRecord, UnpackOfAShortPieceOverwritesOnlyTheBytesRead) {
  std::string full = record_bytes("(y)=(1)", -2, -1.0f);  // color fe ff, blur 00 00 80 bf
  struct Case {
    std::size_t n;
    std::int16_t color;
    std::uint32_t blur_bits;
  };
  // Before: color 0x1111, blur bits 0x22222222.
  const Case cases[] = {
      {0, 0x1111, 0x22222222}, {201, 0x1111, 0x22222222}, {202, 0x11fe, 0x22222222},
      {203, -2, 0x22222222},   {205, -2, 0x22220000},     {206, -2, 0x22800000},
      {207, -2, 0xbf800000},
  };
  for (const Case& k : cases) {
    eqns e{};
    std::memset(e.eqn, 'q', sizeof e.eqn);
    e.color = 0x1111;
    e.blur = std::bit_cast<float>(std::uint32_t{0x22222222});
    eq::unpack_record(reinterpret_cast<const unsigned char*>(full.data()), k.n, e);
    SCOPED_TRACE(k.n);
    EXPECT_EQ(e.color, k.color);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(e.blur), k.blur_bits);
    EXPECT_EQ(e.eqn[0], k.n > 0 ? '(' : 'q');
  }
}

TEST(StoreRecord, RoundTripKeepsEveryBitOfTheFloat) {
  std::string b = record_bytes("x", 15, 0.0f);
  const unsigned char nan_bits[4] = {0x01, 0x00, 0xc0, 0x7f};  // a NaN with a payload
  std::memcpy(b.data() + 203, nan_bits, 4);
  eqns e{};
  eq::unpack_record(reinterpret_cast<const unsigned char*>(b.data()), b.size(), e);
  unsigned char out[eq::record_size];
  eq::pack_record(e, out);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), sizeof out), b);
}

TEST_F(StoreFile, OpenCreatesAnEmptyFileAndLeavesAnExistingOneAlone) {
  open();
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(read_bytes(path), "");
  eq::close_store(st);

  std::string odd = record_bytes("(x)=(1)", 3, 2.0f) + "tail";
  write_bytes(path, odd);
  open();
  eq::close_store(st);
  EXPECT_EQ(read_bytes(path), odd);
}

TEST_F(StoreFile, OpenFailsInAFolderThatIsNotThereAndSaysWhy) {
  EXPECT_EQ(eq::open_store(st, dir.file("no/such/eqns.dat")), eq::OpenResult::failed);
  EXPECT_EQ(st.why, "No such file or directory");
  EXPECT_EQ(st.link_to, "");
}

TEST_F(StoreFile, AppendWritesTheRecordToDiskAtTheEnd) {
  fill({"(a)=(a)", "(b)=(b)"});
  eq::rewind_store(st);
  eqns e{};
  ASSERT_TRUE(eq::read_record(st, e));  // positioned after the first record
  eqns n = make("(x)=(y)", 4, 0.5f);
  ASSERT_TRUE(eq::append_record(st, n));
  // On disk already, before any close.
  EXPECT_EQ(read_bytes(path), record_bytes("(a)=(a)", 1, 0.0f) + record_bytes("(b)=(b)", 1, 0.0f) +
                                  record_bytes("(x)=(y)", 4, 0.5f));
  EXPECT_EQ(read_all(st), (std::vector<std::string>{"(a)=(a)", "(b)=(b)", "(x)=(y)"}));
}

TEST_F(StoreFile, ReadInOrderStopsBeforeATrailingShortPiece) {
  write_bytes(path,
              record_bytes("(a)=(a)", 1, 0.0f) + record_bytes("(b)=(b)", 2, 1.0f).substr(0, 100));
  open();
  eq::rewind_store(st);
  eqns e{};
  ASSERT_TRUE(eq::read_record(st, e));
  EXPECT_STREQ(e.eqn, "(a)=(a)");
  EXPECT_FALSE(eq::read_record(st, e));  // the piece lands in e but is no record
  EXPECT_STREQ(e.eqn, "(b)=(b)");
  EXPECT_FALSE(eq::read_record(st, e));
}

TEST_F(StoreFile, AppendAfterAShortPieceStartsOnARecordBoundary) {
  write_bytes(path, record_bytes("(a)=(a)", 1, 0.0f) + std::string(50, 'j'));
  open();
  ASSERT_TRUE(eq::append_record(st, make("(b)=(b)", 2, 1.0f)));
  EXPECT_EQ(read_bytes(path), record_bytes("(a)=(a)", 1, 0.0f) + record_bytes("(b)=(b)", 2, 1.0f));
}

// Remove one of A, B, C after reading up to the record to remove.
struct RemoveCase {
  int index;
  std::vector<std::string> left;
  std::vector<std::string> next;  // what the following reads yield
};

class StoreRemove : public StoreFile, public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(StoreRemove, LeavesTheOthersInOrderAndReadsOnAfterTheGap) {
  const RemoveCase& k = GetParam();
  fill({"A", "B", "C"});
  eq::rewind_store(st);
  eqns e{};
  for (int i = 0; i <= k.index; ++i) ASSERT_TRUE(eq::read_record(st, e));
  ASSERT_EQ(eq::remove_one(st, e), eq::RemoveResult::ok);
  EXPECT_EQ(read_rest(st), k.next);
  EXPECT_EQ(read_all(st), k.left);
  EXPECT_EQ(names(), (std::set<std::string>{"eqns.dat", "eqns.dat.undo"}));
  std::string want;
  for (const std::string& t : k.left) want += record_bytes(t, 1, 0.0f);
  EXPECT_EQ(read_bytes(path), want);
}

INSTANTIATE_TEST_SUITE_P(FirstMiddleLast, StoreRemove,
                         ::testing::Values(RemoveCase{0, {"B", "C"}, {"B", "C"}},
                                           RemoveCase{1, {"A", "C"}, {"C"}},
                                           RemoveCase{2, {"A", "B"}, {}}));

TEST_F(StoreFile, RemovingTheOnlyRecordLeavesAnEmptyFile) {
  fill({"A"});
  eq::rewind_store(st);
  eqns e{};
  ASSERT_TRUE(eq::read_record(st, e));
  ASSERT_EQ(eq::remove_one(st, e), eq::RemoveResult::ok);
  EXPECT_EQ(read_bytes(path), "");
  EXPECT_TRUE(read_rest(st).empty());
}

TEST_F(StoreFile, RemoveOneTakesOnlyTheCopyAtThePosition) {
  fill({"A", "D", "D", "B"});
  eq::rewind_store(st);
  eqns e{};
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(eq::read_record(st, e));  // the second D
  ASSERT_EQ(eq::remove_one(st, e), eq::RemoveResult::ok);
  EXPECT_EQ(read_rest(st), (std::vector<std::string>{"B"}));
  EXPECT_EQ(read_all(st), (std::vector<std::string>{"A", "D", "B"}));
}

// The rewritten file holds whole records only: the piece moves to a file of
// its own, and files left under old or new work files' names stay as they were.
TEST_F(StoreFile, RemoveOneKeepsATrailingPieceApartAndLeavesLeftoversAlone) {
  const std::string leftovers[] = {"tempfile.dat", "eqns.dat.tmp", ".eqns.dat.000000"};
  for (const std::string& n : leftovers) write_bytes(dir.file(n), n + std::string(1000, 'L'));
  write_bytes(path, record_bytes("A", 1, 0.0f) + record_bytes("B", 1, 0.0f) + "short");
  open();
  eq::rewind_store(st);
  eqns e{};
  ASSERT_TRUE(eq::read_record(st, e));
  ASSERT_EQ(eq::remove_one(st, e), eq::RemoveResult::ok);
  EXPECT_EQ(read_bytes(path), record_bytes("B", 1, 0.0f));
  for (const std::string& n : leftovers)
    EXPECT_EQ(read_bytes(dir.file(n)), n + std::string(1000, 'L'));
  EXPECT_EQ(names(), (std::set<std::string>{"eqns.dat", "eqns.dat.piece", "eqns.dat.undo",
                                            "tempfile.dat", "eqns.dat.tmp", ".eqns.dat.000000"}));
  EXPECT_EQ(read_bytes(path + ".piece"), "short");
  EXPECT_EQ(st.piece.bytes, 5);
  EXPECT_TRUE(st.piece.kept);
}

TEST_F(StoreFile, TheRewrittenFileKeepsItsPermissions) {
  namespace fs = std::filesystem;
  fill({"A", "B"});
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  eq::rewind_store(st);
  eqns e{};
  ASSERT_TRUE(eq::read_record(st, e));
  ASSERT_EQ(eq::remove_one(st, e), eq::RemoveResult::ok);
  EXPECT_EQ(fs::status(path).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A store so deep in folders that no name longer than its own fits beside it.
TEST_F(StoreFile, NoWorkFileMeansNothingIsRemoved) {
  path = eqtest::deep_name(dir, "eqns.dat", 4);
  fill({"A", "B"});
  std::string before = read_bytes(path);
  eq::rewind_store(st);
  eqns e{};
  ASSERT_TRUE(eq::read_record(st, e));
  EXPECT_EQ(eq::remove_one(st, e), eq::RemoveResult::no_temp);
  EXPECT_EQ(st.temp_path, eq::work_file(path));  // the names it could not make
  EXPECT_EQ(read_bytes(path), before);
  EXPECT_EQ(read_rest(st), (std::vector<std::string>{"B"}));  // the listing can go on
}

TEST_F(StoreFile, RemoveAllEmptiesTheFileAndKeepsItOpen) {
  fill({"A", "B"});
  EXPECT_EQ(eq::remove_all(st), eq::ClearResult::ok);
  EXPECT_EQ(read_bytes(path), "");
  EXPECT_TRUE(read_all(st).empty());
  ASSERT_TRUE(eq::append_record(st, make("C", 2, 0.0f)));
  EXPECT_EQ(read_all(st), (std::vector<std::string>{"C"}));
  EXPECT_EQ(eq::remove_all(st), eq::ClearResult::ok);  // on an empty store too
  EXPECT_EQ(read_bytes(path), "");
}

// The lock is held from open to close, also across the file's replacement by
// Remove one and its emptying by Remove all.
TEST_F(StoreFile, ASecondOpenIsRefusedWhileTheStoreIsOpen) {
  fill({"A", "B"});
  Store other;
  EXPECT_EQ(eq::open_store(other, path), eq::OpenResult::in_use);

  eq::rewind_store(st);
  eqns e{};
  ASSERT_TRUE(eq::read_record(st, e));
  ASSERT_EQ(eq::remove_one(st, e), eq::RemoveResult::ok);
  EXPECT_EQ(eq::open_store(other, path), eq::OpenResult::in_use);

  ASSERT_EQ(eq::remove_all(st), eq::ClearResult::ok);
  EXPECT_EQ(eq::open_store(other, path), eq::OpenResult::in_use);

  eq::close_store(st);
  EXPECT_EQ(eq::open_store(other, path), eq::OpenResult::ok);
}

}  // namespace

// Room reserved ahead of a write is not part of the file: its size is what
// was written, whether the room is more than that, less, or none.
TEST(ReserveSpace, TheFileHoldsWhatWasWrittenAndNoMore) {
  struct Case {
    std::size_t reserved, written;
  };
  const Case cases[] = {{0, 10}, {10, 10}, {4096, 10}, {1 << 20, 5000}, {3, 5000}};
  eqtest::TempDir dir;
  for (const Case& c : cases) {
    std::string temp;
    std::FILE* f = eq::create_beside(dir.file("out.png"), temp);
    ASSERT_NE(f, nullptr);
    eq::reserve_space(f, c.reserved);
    EXPECT_EQ(std::filesystem::file_size(temp), 0u) << "reserved " << c.reserved;
    const std::string bytes(c.written, 'p');
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    EXPECT_EQ(eqtest::read_bytes(temp), bytes) << "reserved " << c.reserved;
    std::remove(temp.c_str());
  }
}

// Files made beside one name while the earlier ones are still there: each
// gets a name of its own, of the pattern's form with six letters or digits
// for its X's, so none waits on or replaces another.
TEST(CreateBeside, EachNewFileHasAFreshNameOfThePattern) {
  eqtest::TempDir dir;
  const std::string path = dir.file("out.png");
  const std::string pattern = eq::beside_pattern(path);
  const std::string stem = pattern.substr(0, pattern.size() - 6);
  std::set<std::string> names;
  std::vector<std::FILE*> open;
  for (int i = 0; i < 50; ++i) {
    std::string temp;
    std::FILE* f = eq::create_beside(path, temp);
    ASSERT_NE(f, nullptr) << "file " << i;
    open.push_back(f);
    ASSERT_EQ(temp.size(), pattern.size()) << temp;
    EXPECT_EQ(temp.substr(0, stem.size()), stem);
    for (char ch : temp.substr(stem.size()))
      EXPECT_TRUE((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))
          << temp;
    names.insert(temp);
  }
  EXPECT_EQ(names.size(), 50u);
  for (std::FILE* f : open) std::fclose(f);
}
