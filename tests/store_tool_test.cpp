// eqtool list/add/remove/clear run as a program: output, exit status, the
// store's bytes, refusals, and the lock shared with the menu program.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "menu/store.h"
#include "support/run_program.h"
#include "support/store_files.h"

namespace {

using eqtest::read_bytes;
using eqtest::record_bytes;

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
      {"add 'a b' 1 1", 1, "one word"},
      {"add '(x)=(y)' 1 16", 1, "0 to 15"},
      {"add '(x)=(y)' 1 -1", 1, "0 to 15"},
      {"add '(x)=(y)' 1 red", 1, "0 to 15"},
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
// store_trust_test.cpp).
TEST_F(StoreTool, AStoreHeldByAnotherProgramIsLeftAlone) {
  eq::Store held;
  ASSERT_EQ(eq::open_store(held, path), eq::OpenResult::ok);
  for (const char* args : {"add x 1 1", "remove 1", "clear"}) {
    eqtest::Ran r = tool(args);
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_NE(r.out.find("in use"), std::string::npos) << r.out;
  }
  EXPECT_EQ(read_bytes(path), "");
}

}  // namespace
