// eqtool add - as a script feeds it: what list --json, JSON lines and list's
// own lines give back as the same store byte for byte, bad lines that store
// nothing and say which line and why, and all or nothing when the disk
// refuses part of the records.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/store_files.h"

namespace {

using eqtest::Ran;
using eqtest::read_bytes;
using eqtest::record_bytes;
using eqtest::write_bytes;
using Names = std::vector<std::string>;

class AddInput : public ::testing::Test {
 protected:
  eqtest::TempDir dir;

  Ran eqtool(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), EQTOOL_BIN);
    return eqtest::run_program(args, dir.path.string(), input);
  }
  std::vector<std::string> names() const { return dir.names(); }
};

float bits(std::uint32_t u) {
  return std::bit_cast<float>(u);
}

// A store that is hard to copy: every code page 437 byte from 0x80 up, every
// control byte but NUL, quotes, backslashes, braces and commas that JSON and
// the line form must carry, a text of the full 200 characters, every colour,
// and blurs of every kind list writes (six decimals, the shortest text that
// reads back, NaNs with payloads and sign, the infinities, -0).
std::string awkward_store() {
  std::vector<std::string> texts;
  for (int from = 0x80; from < 0x100; from += 32) {
    std::string t = "(x)=(y)";
    for (int b = from; b < from + 32; ++b) t += static_cast<char>(b);
    texts.push_back(t);
  }
  std::string controls = "(x)=(y)";
  for (int b = 1; b < 0x20; ++b) controls += static_cast<char>(b);
  texts.push_back(controls + "\x7f");
  texts.push_back("(x)=(\"y\\\")\\\\\"");
  texts.push_back("(\\x)=(y),{\"text\": 1}");
  texts.push_back("((x*x)+(y*y))=(400)");
  texts.push_back("(x)=(y)" + std::string(193, '\xdb'));
  const float inf = std::numeric_limits<float>::infinity();
  const float blurs[] = {0.5f,
                         -1.5f,
                         bits(1),           // the least float above 0: 1e-45
                         bits(0x7F7FFFFF),  // the largest
                         -0.0f,
                         123456.789f,
                         1e-7f,
                         bits(0x7FC00000),  // nan
                         bits(0x7FC01234),  // nan(0x1234)
                         bits(0xFFC00001),  // -nan(0x1)
                         inf,
                         -inf,
                         200,
                         0,
                         bits(0x3EAAAAAB),  // 1/3: no six decimals read back
                         3};
  std::string store;
  for (int i = 0; i < 16; ++i)
    store += record_bytes(texts[static_cast<std::size_t>(i) % texts.size()],
                          static_cast<std::int16_t>(i), blurs[i]);
  return store;
}

// list --json's output, one object a line (JSON Lines) without the array's
// brackets and commas, and list's own lines without their numbers: each fed
// to add - gives the listed store again, byte for byte, into a new store
// and after the records of one that has some.
TEST_F(AddInput, EveryListingGivesTheSameStoreBack) {
  const std::string store = awkward_store();
  write_bytes(dir.file("eqns.dat"), store);
  const Ran json = eqtool({"list", "--json"});
  const Ran lines = eqtool({"list"});
  ASSERT_EQ(json.status, 0);
  ASSERT_EQ(lines.status, 0);
  std::string json_lines, words;
  for (std::size_t at = 0; at < json.out.size();) {
    const std::size_t end = json.out.find('\n', at);
    std::string l = json.out.substr(at, end - at);
    at = end + 1;
    if (l == "[" || l == "]") continue;
    if (l.back() == ',') l.pop_back();
    json_lines += l + "\n";
  }
  for (std::size_t at = 0; at < lines.out.size();) {
    const std::size_t end = lines.out.find('\n', at);
    const std::size_t tab = lines.out.find('\t', at);
    words += lines.out.substr(tab + 1, end - tab);
    at = end + 1;
  }
  const std::string one = record_bytes("(x)=(0)", 7, 2);
  const struct {
    const char* form;
    std::string input;
  } forms[] = {{"list --json", json.out}, {"JSON lines", json_lines}, {"list", words}};
  for (const auto& f : forms) {
    SCOPED_TRACE(f.form);
    std::filesystem::remove(dir.file("copy.dat"));
    const Ran r = eqtool({"--file", "copy.dat", "add", "-"}, f.input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(read_bytes(dir.file("copy.dat")) == store) << "not the same store";
    write_bytes(dir.file("copy.dat"), one);
    EXPECT_EQ(eqtool({"--file", "copy.dat", "add", "-"}, f.input).status, 0);
    EXPECT_TRUE(read_bytes(dir.file("copy.dat")) == one + store) << "not after the old records";
  }
  // The warnings of add are told, with their lines.
  const Ran r = eqtool({"--file", "copy.dat", "add", "-"}, json_lines);
  EXPECT_EQ(r.err,
            "eqtool: line 1: drawn in black on black\n"
            "eqtool: line 2: a negative blur draws nothing\n"
            "eqtool: line 8: the blur 'nan' is not a number (NaN): stored, but every point "
            "passes it\n"
            "eqtool: line 9: the blur 'nan(0x1234)' is not a number (NaN): stored, but every "
            "point passes it\n"
            "eqtool: line 10: the blur '-nan(0x1)' is not a number (NaN): stored, but every "
            "point passes it\n"
            "eqtool: line 11: the blur 'inf' is infinite: stored, but every point passes it\n"
            "eqtool: line 12: the blur '-inf' is infinite: stored, but no point passes it\n");
  // An empty listing stores nothing, and still makes the store.
  std::filesystem::remove(dir.file("copy.dat"));
  EXPECT_EQ(eqtool({"--file", "copy.dat", "add", "-"}, "[]\n").status, 0);
  EXPECT_EQ(read_bytes(dir.file("copy.dat")), "");
}

// A record of list --json is a stored record: a drawable text comes back
// byte for byte even where arithmetic would read it otherwise; one that
// cannot be drawn is read as add reads it. The line form is what a person
// types, and is read as arithmetic.
TEST_F(AddInput, AListedRecordIsKeptAsStoredWhereItCanBeDrawn) {
  const std::string old = record_bytes("(x^2)+(y^2)=(100)", 4, 0);
  write_bytes(dir.file("eqns.dat"), old + record_bytes("y=x", 2, 1));
  const Ran json = eqtool({"list", "--json"});
  ASSERT_EQ(json.status, 0);
  const Ran r = eqtool({"--file", "copy.dat", "add", "-"}, json.out);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "eqtool: line 3: Read as (y)=(x)\n");
  EXPECT_TRUE(read_bytes(dir.file("copy.dat")) == old + record_bytes("(y)=(x)", 2, 1));
  std::filesystem::remove(dir.file("copy.dat"));
  const Ran line = eqtool({"--file", "copy.dat", "add", "-"}, "(x^2)+(y^2)=(100) 0 4\n");
  EXPECT_EQ(line.err, "eqtool: line 1: Read as ((x^2)+(y^2))=(100)\n");
  EXPECT_TRUE(read_bytes(dir.file("copy.dat")) == record_bytes("((x^2)+(y^2))=(100)", 4, 0));
}

// What a person writes by hand: colour names in any case, blank lines and
// lines ended by CR LF, blanks around the fields, equations typed as
// arithmetic (with blanks, and a superscript in UTF-8 or in JSON), a JSON
// object whose colour is a name, whose members come in any order, and with
// or without index and name.
TEST_F(AddInput, LinesAsAPersonWritesThem) {
  const std::string input =
      "(x)=(y) 0.5 LtRed\n"
      "\n"
      "  ((x*x)+(y*y))=(100)\t2  yellow  \r\n"
      "{\"colour\": \"WHITE\", \"blur\": 0, \"text\": \"(x)=(\u00e9)\"}\n"
      "{\"index\": 99, \"text\": \"(y)=(1)\", \"blur\": \"1e0\", \"colour\": 3, \"name\": "
      "\"cyan\"}\r\n"
      "   \t\n"
      "{\"text\": \"(y)=(2)\", \"blur\": 1.25E1, \"colour\": 0, \"name\": null}\n"
      "x*x + y*y = 100  2 LtRed\n"
      "x²=y 1 2\n"
      "{\"text\": \"y²=x\", \"blur\": 0, \"colour\": 1}";
  const Ran r = eqtool({"add", "-"}, input);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "eqtool: line 7: drawn in black on black\n"
            "eqtool: line 8: Read as ((x*x)+(y*y))=(100)\n"
            "eqtool: line 9: Read as (x^2)=(y)\n"
            "eqtool: line 10: Read as (y^2)=(x)\n");
  EXPECT_TRUE(read_bytes(dir.file("eqns.dat")) ==
              record_bytes("(x)=(y)", 12, 0.5f) + record_bytes("((x*x)+(y*y))=(100)", 14, 2) +
                  record_bytes("(x)=(\x82)", 15, 0) + record_bytes("(y)=(1)", 3, 1) +
                  record_bytes("(y)=(2)", 0, 12.5f) + record_bytes("((x*x)+(y*y))=(100)", 12, 2) +
                  record_bytes("(x^2)=(y)", 2, 1) + record_bytes("(y^2)=(x)", 1, 0));
}

// Each bad input: the lines that say where and why, nothing stored, no file
// left, status 1. Every bad line is told, up to twenty.
TEST_F(AddInput, ABadLineStoresNothingAndSaysWhichAndWhy) {
  const std::string good = "(x)=(y) 0 1\n";
  const std::string nothing = "eqtool: nothing added\n";
  const std::string example = "; type it e.g. as x^2+y^2=2500 or ((x*x)+(y*y))=(2500)\n";
  std::string many;
  for (int i = 0; i < 25; ++i) many += "(x)=(y) 0\n";
  std::string told;
  for (int i = 1; i <= 20; ++i)
    told += "eqtool: line " + std::to_string(i) + ": expected EQN BLUR COLOUR or a JSON object\n";
  const std::string names_line =
      "Black, Blue, Green, Cyan, Red, Magenta, Brown, LtGray, DkGray, LtBlue, LtGreen, LtCyan, "
      "LtRed, LtMagenta, Yellow, White";
  std::string deep = "{\"text\": ";
  for (int i = 0; i < 70; ++i) deep += "[";
  const struct {
    std::string input;
    std::string err;  // all of standard error
  } cases[] = {
      // lines of words
      {good + "(x)=(y) 0\n", "eqtool: line 2: expected EQN BLUR COLOUR or a JSON object\n"},
      {good + good + "(x)=(y) 0 16\n",
       "eqtool: line 3: the colour '16' is not a code from 0 to 15 or one of " + names_line + "\n"},
      {"(x)=(y) zero 1\n", "eqtool: line 1: the blur 'zero' is not a number\n"},
      {"(x)=(y) 1e 1\n", "eqtool: line 1: the blur '1e' is not a number\n"},
      {"(x)=(y) 0 Pink\n",
       "eqtool: line 1: the colour 'Pink' is not a code from 0 to 15 or one of " + names_line +
           "\n"},
      {"x*x + = 1 0 1\n",
       "eqtool: line 1: This Eqn cannot be drawn: its left side has no brackets" + example},
      {"(x)=(y\x01) 0 1\n",
       "eqtool: line 1: the equation holds the control byte 0x01 at character 7: write it as "
       "\\x01\n"},
      {"(x)=(y\\q) 0 1\n",
       "eqtool: line 1: the backslash at character 7 of the equation starts none of the escapes "
       "\\\\, \\t, \\n, \\xHH\n"},
      {"(x)=(y)\\x00 0 1\n",
       "eqtool: line 1: the equation cannot hold the byte \\x00: it would end the text\n"},
      {std::string("(x)=(y)\0 0 1\n", 13), "eqtool: line 1: the line holds the byte \\x00\n"},
      {"(x)=(y)" + std::string(194, 'z') + " 0 1\n",
       "eqtool: line 1: the equation has 201 characters: at most 200 fit\n"},
      {"x= 0 1\n" + good + "(x) 0 1\n",
       "eqtool: line 1: This Eqn cannot be drawn: its left side has no brackets" + example +
           "eqtool: line 3: This Eqn cannot be drawn: it has no \"=\"" + example},
      {many, told + "eqtool: and 5 more\n"},
      // JSON objects, one a line
      {"{\"text\": \"(x)=(y)\", \"blur\": 0}\n", "eqtool: line 1: \"colour\" is missing\n"},
      {"{\"text\": \"(x)=(y)\", \"colour\": 1}\n", "eqtool: line 1: \"blur\" is missing\n"},
      {"{}\n", "eqtool: line 1: \"text\" is missing\n"},
      {"{\"text\": 1, \"blur\": 0, \"colour\": 1}\n",
       "eqtool: line 1: \"text\" must be a string\n"},
      {"{\"text\": \"(x)=(y)\", \"blur\": null, \"colour\": 1}\n",
       "eqtool: line 1: \"blur\" must be a number or a string\n"},
      {"{\"text\": \"(x)=(y)\", \"blur\": 0, \"colour\": [1]}\n",
       "eqtool: line 1: \"colour\" must be a number or a string\n"},
      {"{\"text\": \"(x)=(y)\", \"blur\": 0, \"colour\": 1.0}\n",
       "eqtool: line 1: the colour '1.0' is not a code from 0 to 15 or one of " + names_line +
           "\n"},
      {"{\"text\": \"(x)=(y)\", \"blur\": 0, \"colour\": -3}\n",
       "eqtool: line 1: the colour '-3' is not a code from 0 to 15 or one of " + names_line + "\n"},
      {"{\"text\": \"(x)=(y)\", \"blur\": 0, \"colour\": 12, \"name\": \"Red\"}\n",
       "eqtool: line 1: \"name\" is \"Red\", but colour 12 is LtRed\n"},
      {"{\"text\": \"(x)=(y)\", \"blur\": 0, \"colour\": 12, \"name\": \"12\"}\n",
       "eqtool: line 1: \"name\" is \"12\", but colour 12 is LtRed\n"},
      {"{\"text\": \"(x)=(y)\", \"blur\": 0, \"colour\": 12, \"name\": 12}\n",
       "eqtool: line 1: \"name\" must be a string or null\n"},
      {"{\"text\": \"(x)=(y)\", \"blur\": 0, \"colour\": 1, \"index\": \"1\"}\n",
       "eqtool: line 1: \"index\" must be a number\n"},
      {"{\"text\": \"(x)=(y)\", \"blur\": 0, \"colour\": 1, \"color\": 1}\n",
       "eqtool: line 1: unknown member \"color\"\n"},
      {"{\"text\": \"(x)=(y)\", \"text\": \"(x)=(y)\", \"blur\": 0, \"colour\": 1}\n",
       "eqtool: line 1: a member named twice\n"},
      {"{\"text\": \"(x)=(\u263a)\", \"blur\": 0, \"colour\": 1}\n",
       "eqtool: line 1: the text holds U+263A, which is no character of code page 437 (write a "
       "control byte as \\u00XX)\n"},
      {"{\"text\": \"(x)=(y)\\u0000\", \"blur\": 0, \"colour\": 1}\n",
       "eqtool: line 1: the equation cannot hold the byte \\x00: it would end the text\n"},
      {"{\"text\": \"(x)=(\xe9)\", \"blur\": 0, \"colour\": 1}\n", "eqtool: line 1: not UTF-8\n"},
      {"{\"text\": \"(x)=(\xc3\xa9\xc0\x80)\", \"blur\": 0, \"colour\": 1}\n",
       "eqtool: line 1: not UTF-8\n"},
      {"{\"text\": \"(x)=(\\ud800)\", \"blur\": 0, \"colour\": 1}\n",
       "eqtool: line 1: a high surrogate without a low one\n"},
      {"{\"text\": \"(x)=(\\q)\", \"blur\": 0, \"colour\": 1}\n",
       "eqtool: line 1: a backslash that starts no JSON escape\n"},
      {"{\"text\": \"(x)=(y)\t\", \"blur\": 0, \"colour\": 1}\n",
       "eqtool: line 1: a control character in a string: write it as \\u00XX\n"},
      {"{\"text\": \"(x)=(y)\", \"blur\": 0, \"colour\": 1},\n",
       "eqtool: line 1: more after the object's closing }\n"},
      {"{\"text\": \"(x)=(y)\", \"blur\": 0, \"colour\": 1\n" + good,
       "eqtool: line 1: an object without its closing }\n"},
      {"{\"text\": \"(x)=(y)\", \"blur\": 0, \"colour\": 1,}\n",
       "eqtool: line 1: expected a member's name in quotes\n"},
      {"{\"text\": \"(x)=(y)\", \"blur\": .5, \"colour\": 1}\n",
       "eqtool: line 1: not a JSON value\n"},
      {"{\"text\": \"(x)=(y)\", \"blur\": 01, \"colour\": 1}\n",
       "eqtool: line 1: expected , or } in an object\n"},
      {deep + "\n", "eqtool: line 1: nested deeper than 64\n"},
      {"{\"text\": \"x+=y\", \"blur\": 0, \"colour\": 1}\n",
       "eqtool: line 1: This Eqn cannot be drawn: its left side has no brackets" + example},
      // list --json's array
      {"[\n  {\"text\": \"(x)=(y)\", \"blur\": 0, \"colour\": 1},\n  3,\n  {\"text\": "
       "\"(x)=(y)\"}\n]\n",
       "eqtool: line 3: expected an object {\"text\": ..., \"blur\": ..., \"colour\": ...}\n"
       "eqtool: line 4: \"blur\" is missing\n"},
      {"[\n  {\"text\": \"(x)=(y)\", \"blur\": 0, \"colour\": 1}\n]\n(x)=(y) 0 1\n",
       "eqtool: line 4: more after the array's closing ]\n"},
      {"[\n  {\"text\": \"(x)=(y)\", \"blur\": 0, \"colour\": 1},\n]\n",
       "eqtool: line 3: not a JSON value\n"},
      {"[\n  {\"text\": \"(x)=(y)\", \"blur\": 0, \"colour\": 1}\n",
       "eqtool: line 3: an array without its closing ]\n"},
  };
  const std::string store = record_bytes("(x)=(1)", 2, 0);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.input.substr(0, 60));
    for (const auto& e : std::filesystem::directory_iterator(dir.path))
      std::filesystem::remove_all(e.path());
    write_bytes(dir.file("eqns.dat"), store);
    const Ran r = eqtool({"add", "-"}, k.input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, k.err + nothing);
    EXPECT_TRUE(read_bytes(dir.file("eqns.dat")) == store) << "the store changed";
    EXPECT_EQ(names(), Names{"eqns.dat"});
  }
  // Refused before the store is opened: no store is made.
  std::filesystem::remove(dir.file("eqns.dat"));
  EXPECT_EQ(eqtool({"add", "-"}, "(x)=(y) 0\n").status, 1);
  EXPECT_EQ(names(), Names{});
}

// Records that the disk takes only a part of are all taken back: under a
// file size limit of 1024 bytes a store of four records (828 bytes) has room
// for none of two more, and keeps its four. A trailing piece is kept in a
// file first, as add keeps one, and the new records start after the last
// whole one.
TEST_F(AddInput, AllOrNothingOnTheDisk) {
  std::string four;
  for (int i = 0; i < 4; ++i) four += record_bytes("(x)=(" + std::to_string(i) + ")", 1, 0);
  write_bytes(dir.file("eqns.dat"), four);
  const Ran r =
      eqtest::run_program({"/bin/sh", "-c", "ulimit -f 2 && exec \"$0\" add -", EQTOOL_BIN},
                          dir.path.string(), "(y)=(1) 0 2\n(y)=(2) 0 3\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "eqtool: the equations could not be written: none added\n");
  EXPECT_TRUE(read_bytes(dir.file("eqns.dat")) == four) << "a part was kept";

  write_bytes(dir.file("eqns.dat"), four + "piece");
  const Ran p = eqtool({"add", "-"}, "(y)=(1) 0 2\n(y)=(2) 0 3\n");
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.err, "eqtool: 5 bytes after the last whole record were kept in eqns.dat.piece\n");
  EXPECT_TRUE(read_bytes(dir.file("eqns.dat")) ==
              four + record_bytes("(y)=(1)", 2, 0) + record_bytes("(y)=(2)", 3, 0));
  EXPECT_EQ(read_bytes(dir.file("eqns.dat.piece")), "piece");
}

}  // namespace
