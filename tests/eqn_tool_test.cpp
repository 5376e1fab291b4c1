// eqtool eval and test, run as a program: values at one point and at points
// read from standard input, the syntax errors' messages, and the exit
// status of bad arguments.
#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"

namespace {

// Runs eqtool with the arguments (shell words), input on its standard input;
// out is its standard output and standard error together.
eqtest::Ran tool(const std::string& args, const std::string& input = "") {
  return eqtest::run_shell("printf '" + input + "' | " + std::string(EQTOOL_BIN) + " " + args +
                           " 2>&1");
}

TEST(EqnTool, Commands) {
  struct Case {
    const char* args;
    const char* input;
    int status;
    const char* out;
  };
  const Case cases[] = {
      {"eval '((x+1)*(y-2))' 3 5", "", 0, "12\n"},
      {"eval '(x^y)' 2 31", "", 0, "-2147483648\n"},
      {"eval '(x*y)' -4 0", "", 0, "-4\n"},
      {"eval '(x-y)' -2147483648 1", "", 0, "2147483647\n"},
      {"eval '((x*x)+(y*y))'", "3 4\\n\\n-7 2\\n  0 0  \\n", 0, "25\n53\n0\n"},
      {"test '(x)=(y)' 3 4 0.99", "", 0, "0\n"},
      {"test '(x)=(y)' 3 4 1", "", 0, "1\n"},
      {"test '(y)=(0)' 5 -2147483648 0", "", 0, "1\n"},
      {"test '(5)=(3)' 0 0 nan", "", 0, "1\n"},
      {"test '(5)=(3)' 0 0 -inf", "", 0, "0\n"},
      {"test '(5)=(3)' 0 0 1e400", "", 0, "1\n"},  // read as the menu reads it: inf
      {"test '(5)=(3)' 0 0 0x1p1", "", 0, "1\n"},
      {"test '(5)=(3)' 0 0 1.9999999", "", 0, "0\n"},
      {"test '(x)=(y)' 0", "1 1\\n1 2\\n", 0, "1\n0\n"},
      {"eval 'x+1' 1 2", "", 1, "eqtool: SYNTAX ERROR : No Brackets Found...\n"},
      {"test '(x)' 1 2 0", "", 1, "eqtool: SYNTAX ERROR : No Brackets Found...\n"},
      {"test '(x)(x)(x)(x)(x)(x)(x)(x)(x)(x)(x)=' 0 0 0", "", 1,
       "eqtool: Sorry It is very Complex (Too Many Brackets...);)\n"},
      {"eval '(x)' 1", "", 2,
       "eqtool: eval needs Y after X \"1\"\nusage: eqtool eval TEXT [X Y]\n"},
      {"eval '(x)' 2147483648 0", "", 2,
       "eqtool: eval: \"2147483648\" is not a 32-bit integer\nusage: eqtool eval TEXT [X Y]\n"},
      {"eval", "", 2, "eqtool: eval needs TEXT\nusage: eqtool eval TEXT [X Y]\n"},
      {"test '(x)=(y)' 1 2 abc", "", 2,
       "eqtool: test: the blur \"abc\" is not a number\nusage: eqtool test EQN [X Y] BLUR\n"},
      {"test '(x)=(y)' 1 2", "", 2,
       "eqtool: test needs X Y BLUR or BLUR after EQN, not \"1\" \"2\"\n"
       "usage: eqtool test EQN [X Y] BLUR\n"},
      {"eval '(x)'", "1 2\\n1 a\\n", 2, "1\neqtool: line 2: expected X Y\n"},
      {"eval '(x)'", "1 2 3\\n", 2, "eqtool: line 1: expected X Y\n"},
      // The lines as read: a last one without a line feed, a carriage return
      // before the line feed, tabs, vertical tabs and form feeds between the
      // words, and blank lines counted but skipped.
      {"eval '(x+y)'", "3 4", 0, "7\n"},
      {"eval '(x+y)'", "1 2\\r\\n\\t3\\v4\\f\\n", 0, "3\n7\n"},
      {"eval '(x)'", "\\n \\t\\n1\\n", 2, "eqtool: line 3: expected X Y\n"},
      {"eval '(x)'", "5 6\\n\\n\\n7 8", 0, "5\n7\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.args);
    const eqtest::Ran r = tool(k.args, k.input);
    EXPECT_EQ(r.status, k.status);
    EXPECT_EQ(r.out, k.out);
  }
}

}  // namespace
