// eqtool list/add/remove/clear run as a program: output, exit status, the
// store's bytes, refusals, and the lock shared with the menu program, waited
// for with --wait.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "menu/store.h"
#include "support/run_program.h"
#include "support/store_files.h"

namespace {

using eqtest::read_bytes;
using eqtest::record_bytes;
using eqtest::write_bytes;

class StoreTool : public ::testing::Test {
 protected:
  eqtest::TempDir dir;
  std::string path = dir.file("eqns.dat");

  // Runs eqtool with the arguments (shell words) and --file of this test.
  eqtest::Ran tool(const std::string& args) {
    return eqtest::run_shell(std::string(EQTOOL_BIN) + " " + args + " --file '" + path + "' 2>&1");
  }
};

TEST_F(StoreTool, AddListRemoveAndClear) {
  EXPECT_EQ(tool("add '(x)=(y)' 0.5 4").status, 0);
  EXPECT_EQ(tool("add '((x*x)+(y*y))=(100)' 25 9").status, 0);
  EXPECT_EQ(tool("add '(y)=(1)' -1 0").status, 0);
  EXPECT_EQ(read_bytes(path), record_bytes("(x)=(y)", 4, 0.5f) +
                                  record_bytes("((x*x)+(y*y))=(100)", 9, 25.0f) +
                                  record_bytes("(y)=(1)", 0, -1.0f));
  eqtest::Ran l = tool("list");
  EXPECT_EQ(l.status, 0);
  EXPECT_EQ(l.out,
            "1\t(x)=(y)\t0.500000\t4\n2\t((x*x)+(y*y))=(100)\t25.000000\t9\n"
            "3\t(y)=(1)\t-1.000000\t0\n");

  EXPECT_EQ(tool("remove 2").status, 0);
  EXPECT_EQ(read_bytes(path), record_bytes("(x)=(y)", 4, 0.5f) + record_bytes("(y)=(1)", 0, -1.0f));
  EXPECT_EQ(tool("clear").status, 0);
  EXPECT_EQ(read_bytes(path), "");
  EXPECT_EQ(tool("list").out, "");
}

TEST_F(StoreTool, RefusalsAndBadArguments) {
  struct Case {
    const char* args;
    int status;
    const char* says;
  };
  const std::string w201 = "(x)=(" + std::string(195, '1') + ")";
  const Case cases[] = {
      {"add 'a b' 1 1", 1, "type it e.g. as x^2+y^2=2500"},
      {"add '(x)=(y)' 1 16", 1, "0 to 15"},
      {"add '(x)=(y)' 1 -1", 1, "0 to 15"},
      {"add '(x)=(y)' 1 reddish", 1, "0 to 15 or one of Black, Blue"},
      {"add '(x)=(y)' 1.5z 1", 1, "not a number"},
      {"remove 1", 1, "no equation 1"},
      {"remove 0", 2, "not an equation number"},
      {"remove x", 2, "not an equation number"},
      {"add x 1", 2, "usage"},
      {"list extra", 2, "usage"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.args);
    eqtest::Ran r = tool(k.args);
    EXPECT_EQ(r.status, k.status);
    EXPECT_NE(r.out.find(k.says), std::string::npos) << r.out;
  }
  eqtest::Ran r = tool("add '" + w201 + "' 1 1");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("at most 200"), std::string::npos);
  EXPECT_EQ(read_bytes(path), "");
  EXPECT_EQ(tool("add '" + w201.substr(0, 5) + w201.substr(6) + "' 1 1").status, 0);
}

// Writers exclude each other; list only reads and is let in (see
// store_trust_test.cpp). A wait that runs out ends as no wait does.
TEST_F(StoreTool, AStoreHeldByAnotherProgramIsLeftAlone) {
  eq::Store held;
  ASSERT_EQ(eq::open_store(held, path), eq::OpenResult::ok);
  for (const char* wait : {"", "--wait=0 ", "--wait=0.3 "}) {
    for (const char* args : {"add '(x)=(y)' 1 1", "remove 1", "clear"}) {
      const std::string line = wait + std::string(args);
      eqtest::Ran r = tool(line);
      EXPECT_EQ(r.status, 1) << line;
      EXPECT_EQ(r.out, "eqtool: " + path + " is in use by another eqplot or eqtool\n") << line;
    }
  }
  EXPECT_EQ(read_bytes(path), "");
}

// eqtool with the arguments and --file of this test, on a thread of its own.
std::thread tool_on_thread(const std::string& path, std::vector<std::string> args,
                           eqtest::Ran& ran) {
  args.insert(args.begin(), EQTOOL_BIN);
  args.insert(args.end(), {"--file", path});
  return std::thread([args, &ran] { ran = eqtest::run_program(args, "", "", 60000); });
}

// A writer that waits gets in once the holder lets go.
TEST_F(StoreTool, AWaitingWriterGetsInWhenTheHolderLetsGo) {
  for (const char* wait : {"--wait", "--wait=30"}) {
    SCOPED_TRACE(wait);
    write_bytes(path, "");
    auto held = std::make_unique<eq::Store>();
    ASSERT_EQ(eq::open_store(*held, path), eq::OpenResult::ok);
    eqtest::Ran r;
    std::thread t = tool_on_thread(path, {wait, "add", "(x)=(y)", "0.5", "4"}, r);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // time to start waiting
    held.reset();
    t.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_bytes(path), record_bytes("(x)=(y)", 4, 0.5f));
  }
}

// Many writers at once, each waiting for the others (those without --wait
// were refused "in use" by the hundreds): every one is stored, in some order.
TEST_F(StoreTool, ParallelWaitingAddsAreAllStored) {
  constexpr int writers = 40;
  std::vector<eqtest::Ran> ran(writers);
  std::vector<std::thread> threads;
  for (int i = 0; i < writers; ++i) {
    const std::string text = "(x)=(" + std::to_string(i) + ")";
    // Half wait as long as it takes, half with a limit, the option before
    // or after the command.
    std::vector<std::string> args = {"add", text, "0", "1"};
    if (i % 2 == 0) {
      args.insert(args.begin(), "--wait");
    } else {
      args.push_back("--wait=60");
    }
    threads.push_back(tool_on_thread(path, args, ran[i]));
  }
  for (std::thread& t : threads) t.join();
  std::set<std::string> want, got;
  for (int i = 0; i < writers; ++i) {
    EXPECT_EQ(ran[i].status, 0) << ran[i].err;
    want.insert(record_bytes("(x)=(" + std::to_string(i) + ")", 1, 0.0f));
  }
  const std::string b = read_bytes(path);
  ASSERT_EQ(b.size(), writers * eq::record_size);
  for (std::size_t at = 0; at < b.size(); at += eq::record_size)
    got.insert(b.substr(at, eq::record_size));
  EXPECT_EQ(got, want);
}

// Waiting writers that replace the store (each remove renames a new file
// over it) while others wait for its lock: a waiter that wins the lock of a
// file replaced meanwhile tries the new one, so every change is made.
TEST_F(StoreTool, ParallelWaitingRemovesAndAddsAllHappen) {
  constexpr int each = 20;
  std::set<std::string> known;
  std::string b;
  for (int i = 0; i < each; ++i) {
    b += record_bytes("(y)=(" + std::to_string(i) + ")", 1, 0.0f);
    known.insert(record_bytes("(y)=(" + std::to_string(i) + ")", 1, 0.0f));
    known.insert(record_bytes("(x)=(" + std::to_string(i) + ")", 1, 0.0f));
  }
  write_bytes(path, b);
  std::vector<eqtest::Ran> ran(2 * each);
  std::vector<std::thread> threads;
  for (int i = 0; i < each; ++i) {
    threads.push_back(tool_on_thread(path, {"--wait", "remove", "1"}, ran[2 * i]));
    threads.push_back(tool_on_thread(
        path, {"--wait=60", "add", "(x)=(" + std::to_string(i) + ")", "0", "1"}, ran[2 * i + 1]));
  }
  for (std::thread& t : threads) t.join();
  for (const eqtest::Ran& r : ran) EXPECT_EQ(r.status, 0) << r.err;
  b = read_bytes(path);
  ASSERT_EQ(b.size(), each * eq::record_size);
  for (std::size_t at = 0; at < b.size(); at += eq::record_size)
    EXPECT_TRUE(known.contains(b.substr(at, eq::record_size))) << at;
}

}  // namespace
