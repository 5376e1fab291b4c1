// eqtool's commands as a script or a person at a terminal meets them: a
// table of command lines per command with the exit status and the first line
// of each stream, colour names, list --json read by a strict JSON parser,
// and render's PNG, PPM and SVG as the same picture, the SVG rasterised by
// rsvg-convert.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "graphics/screen.h"
#include "graphics/svg.h"
#include "support/json.h"
#include "support/pty.h"
#include "support/run_program.h"
#include "support/store_files.h"

namespace {

using eqtest::Ran;
using eqtest::read_bytes;
using eqtest::record_bytes;
using eqtest::write_bytes;
using Names = std::vector<std::string>;

class Commands : public ::testing::Test {
 protected:
  eqtest::TempDir dir;

  Ran eqtool(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), EQTOOL_BIN);
    return eqtest::run_program(args, dir.path.string(), input);
  }
  std::vector<std::string> names() const { return dir.names(); }
};

std::string first_line(const std::string& s) {
  return s.substr(0, s.find('\n'));
}

const std::string all_names =
    "Black, Blue, Green, Cyan, Red, Magenta, Brown, LtGray, DkGray, LtBlue, LtGreen, LtCyan, "
    "LtRed, LtMagenta, Yellow, White";

// Every command, with lines that work and lines that are refused: the status,
// the first line of standard output and of standard error. A usage error
// (status 2) is followed by the command's usage; no refused line leaves a
// file behind.
TEST_F(Commands, EachCommandLineGivesItsStatusAndFirstLines) {
  struct Case {
    std::vector<std::string> args;
    std::string input;  // standard input, a pipe
    int status;
    std::string out;  // first line of standard output
    std::string err;  // first line of standard error
  };
  const std::string store = record_bytes("(x)=(y)", 12, 0.5f);
  const std::string unknown_format = "': name it .png, .ppm or .svg, or give --format";
  const Case cases[] = {
      // eval: a point on the line, or X Y lines from a pipe, which is told nothing.
      {{"eval", "((x*y)+(7))", "3", "4"}, "", 0, "19", ""},
      {{"eval", "(x)"}, "5 6\n-2 0\n", 0, "5", ""},
      {{"eval", "(x)", "a", "b"}, "", 2, "", "eqtool: eval: \"a\" is not a 32-bit integer"},
      {{"eval", "(x)", "1", "b"}, "", 2, "", "eqtool: eval: \"b\" is not a 32-bit integer"},
      {{"eval", "(x)", "1", "2147483648"},
       "",
       2,
       "",
       "eqtool: eval: \"2147483648\" is not a 32-bit integer"},
      {{"eval", "(x)", "\x1b[2J", "1"},
       "",
       2,
       "",
       "eqtool: eval: \"\\x1b[2J\" is not a 32-bit integer"},
      {{"eval", "(x)", "1"}, "", 2, "", "eqtool: eval needs Y after X \"1\""},
      {{"eval", "(x)", "1", "2", "3"}, "", 2, "", "eqtool: eval: unexpected argument \"3\""},
      {{"eval"}, "", 2, "", "eqtool: eval needs TEXT"},
      {{"eval", "x*x"}, "", 1, "", "eqtool: SYNTAX ERROR : No Brackets Found..."},
      {{"eval", "x*x", "1", "2"}, "", 1, "", "eqtool: SYNTAX ERROR : No Brackets Found..."},
      {{"eval", "(x)"}, "1\n", 2, "", "eqtool: line 1: expected X Y"},
      // test
      {{"test", "(x)=(y)", "2", "2", "0"}, "", 0, "1", ""},
      {{"test", "(x)=(y)", "0"}, "1 2\n3 3\n", 0, "0", ""},
      {{"test"}, "", 2, "", "eqtool: test needs EQN and BLUR"},
      {{"test", "(x)=(y)"}, "", 2, "", "eqtool: test needs BLUR after EQN"},
      {{"test", "(x)=(y)", "1", "2"},
       "",
       2,
       "",
       "eqtool: test needs X Y BLUR or BLUR after EQN, not \"1\" \"2\""},
      {{"test", "(x)=(y)", "1", "2", "3", "4"},
       "",
       2,
       "",
       "eqtool: test: unexpected argument \"4\""},
      {{"test", "(x)=(y)", "a", "2", "0"},
       "",
       2,
       "",
       "eqtool: test: \"a\" is not a 32-bit integer"},
      {{"test", "(x)=(y)", "1", "2", "z"},
       "",
       2,
       "",
       "eqtool: test: the blur \"z\" is not a number"},
      {{"test", "(x)=(y)", "1e"}, "", 2, "", "eqtool: test: the blur \"1e\" is not a number"},
      {{"test", "x=y", "0"}, "", 1, "", "eqtool: SYNTAX ERROR : No Brackets Found..."},
      // list
      {{"list"}, "", 0, "1\t(x)=(y)\t0.500000\t12", ""},
      {{"list", "--names"}, "", 0, "1\t(x)=(y)\t0.500000\tLtRed", ""},
      {{"list", "--json"}, "", 0, "[", ""},
      {{"--json", "list"}, "", 2, "", "eqtool: unknown option '--json'"},
      {{"list", "--names", "--names"}, "", 0, "1\t(x)=(y)\t0.500000\tLtRed", ""},
      {{"list", "--names", "--json"}, "", 2, "", "eqtool: list takes --names or --json, not both"},
      {{"list", "--name"}, "", 2, "", "eqtool: unexpected argument '--name'"},
      // add: a colour by its code or its name in any case
      {{"add", "(x)=(0)", "0", "LtRed"}, "", 0, "", ""},
      {{"add", "(x)=(0)", "0", "ltmagenta"}, "", 0, "", ""},
      {{"add", "(x)=(0)", "0", "WHITE"}, "", 0, "", ""},
      {{"add", "(x)=(0)", "0", "15"}, "", 0, "", ""},
      {{"add", "(x)=(0)", "0", "Lt Red"},
       "",
       1,
       "",
       "eqtool: the colour 'Lt\\x20Red' is not a code from 0 to 15 or one of " + all_names},
      {{"add", "(x)=(0)", "0", "16"},
       "",
       1,
       "",
       "eqtool: the colour '16' is not a code from 0 to 15 or one of " + all_names},
      {{"add", "(x)=(0)", "0", "LtRe"},
       "",
       1,
       "",
       "eqtool: the colour 'LtRe' is not a code from 0 to 15 or one of " + all_names},
      // render: the format from the name, or --format
      {{"render", "-o", "p.svg"}, "", 0, "", ""},
      {{"render", "-o", "p.PPM"}, "", 0, "", ""},
      {{"render", "--camera=-20,15,19,-14", "-o", "p.png"}, "", 0, "", ""},
      {{"render", "-o", "p.gif", "--format", "png"}, "", 0, "", ""},
      {{"render", "--format=svg", "-o", "-"},
       "",
       0,
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
       ""},
      {{"render", "--format=ppm", "-o", "-"}, "", 0, "P6", ""},
      {{"render", "-o", "p.gif"},
       "",
       2,
       "",
       "eqtool: cannot tell the format of 'p.gif" + unknown_format},
      {{"render", "-o", "picture"},
       "",
       2,
       "",
       "eqtool: cannot tell the format of 'picture" + unknown_format},
      {{"render", "-o", "d.svg/p"},
       "",
       2,
       "",
       "eqtool: cannot tell the format of 'd.svg/p" + unknown_format},
      {{"render", "--format", "jpeg", "-o", "p.png"},
       "",
       2,
       "",
       "eqtool: --format takes png, ppm or svg, not 'jpeg'"},
      {{"render", "-o", "p.png", "--format"}, "", 2, "", "eqtool: --format needs png, ppm or svg"},
      {{"render", "--camera=1,2,3", "-o", "p.png"},
       "",
       2,
       "",
       "eqtool: --camera= needs four whole numbers SX,SY,EX,EY, not '1,2,3'"},
      {{"render", "--camera=1,2,3,4,5", "-o", "p.png"},
       "",
       2,
       "",
       "eqtool: --camera= needs four whole numbers SX,SY,EX,EY, not '1,2,3,4,5'"},
      {{"render", "--camera=1,2,x,4", "-o", "p.png"},
       "",
       2,
       "",
       "eqtool: --camera: 'x' is not a 32-bit whole number"},
      {{"render", "--camera=1,,3,4", "-o", "p.png"},
       "",
       2,
       "",
       "eqtool: --camera: '' is not a 32-bit whole number"},
      {{"render", "--camera=", "-o", "p.png"},
       "",
       2,
       "",
       "eqtool: --camera= needs four whole numbers SX,SY,EX,EY, not ''"},
      {{"render", "--scale", "8", "-o", "p.png"}, "", 0, "", ""},
      {{"render", "--scale=1", "-o", "p.ppm"}, "", 0, "", ""},
      {{"render", "-o", "p.png", "--scale"},
       "",
       2,
       "",
       "eqtool: --scale needs a whole number from 1 to 8"},
      {{"render", "--scale", "0", "-o", "p.png"},
       "",
       2,
       "",
       "eqtool: --scale takes a whole number from 1 to 8, not '0'"},
      {{"render", "--scale=9", "-o", "p.png"},
       "",
       2,
       "",
       "eqtool: --scale takes a whole number from 1 to 8, not '9'"},
      {{"render", "--scale=2.5", "-o", "p.png"},
       "",
       2,
       "",
       "eqtool: --scale takes a whole number from 1 to 8, not '2.5'"},
      {{"render", "--scale=", "-o", "p.png"},
       "",
       2,
       "",
       "eqtool: --scale takes a whole number from 1 to 8, not ''"},
      {{"render", "--size", "1", "8192", "-o", "p.png"}, "", 0, "", ""},
      {{"render", "--size", "0", "480", "-o", "p.png"},
       "",
       2,
       "",
       "eqtool: --size takes whole numbers from 1 to 8192, not '0'"},
      {{"render", "--size", "640", "8193", "-o", "p.png"},
       "",
       2,
       "",
       "eqtool: --size takes whole numbers from 1 to 8192, not '8193'"},
      {{"render", "--size", "wide", "480", "-o", "p.png"},
       "",
       2,
       "",
       "eqtool: --size takes whole numbers from 1 to 8192, not 'wide'"},
      {{"render", "--size", "640", "-1", "-o", "p.png"},
       "",
       2,
       "",
       "eqtool: --size takes whole numbers from 1 to 8192, not '-1'"},
      {{"render", "-o", "p.png", "--size", "640"},
       "",
       2,
       "",
       "eqtool: --size needs two whole numbers W H"},
      // add -: lines from standard input
      {{"add", "-"}, "(x)=(0) 0 Red\n", 0, "", ""},
      {{"add", "-"},
       "(x)=(0) 0 Rose\n",
       1,
       "",
       "eqtool: line 1: the colour 'Rose' is not a code from 0 to 15 or one of " + all_names},
      {{"add", "-", "-"}, "", 2, "", "eqtool: unexpected argument '-'"},
      // edit
      {{"edit", "1", "(x)=(0)", "0", "LtRed"}, "", 0, "", ""},
      {{"edit", "1", "x*x=y", "0", "1"}, "", 0, "", "eqtool: Read as (x*x)=(y)"},
      {{"edit", "2", "(x)=(0)", "0", "1"}, "", 1, "", "eqtool: there is no equation 2"},
      {{"edit", "1", "(x)=(0)", "0"}, "", 2, "", "eqtool: edit needs N EQN BLUR COLOUR"},
      {{"edit", "1", "(x)=(0)", "0", "1", "5"}, "", 2, "", "eqtool: unexpected argument '5'"},
      {{"edit", "1", "x=", "0", "1"},
       "",
       1,
       "",
       "eqtool: This Eqn cannot be drawn: its left side has no brackets; type it e.g. as "
       "x^2+y^2=2500 or ((x*x)+(y*y))=(2500)"},
      {{"edit", "1", "(x)=(0)", "z", "1"}, "", 1, "", "eqtool: the blur 'z' is not a number"},
      {{"edit", "1", "(x)=(0)", "0", "Rose"},
       "",
       1,
       "",
       "eqtool: the colour 'Rose' is not a code from 0 to 15 or one of " + all_names},
      // explain
      {{"explain"}, "", 2, "", "eqtool: explain needs EQN"},
  };
  for (const Case& k : cases) {
    std::string line;
    for (const std::string& a : k.args) line += a + " ";
    SCOPED_TRACE(line);
    for (const auto& e : std::filesystem::directory_iterator(dir.path))
      std::filesystem::remove_all(e.path());
    write_bytes(dir.file("eqns.dat"), store);
    const Ran r = eqtool(k.args, k.input);
    EXPECT_EQ(r.status, k.status);
    EXPECT_EQ(first_line(r.out), k.out);
    EXPECT_EQ(first_line(r.err), k.err);
    if (k.status == 2 && k.input.empty()) {  // a bad line of input is no usage error
      EXPECT_NE(r.err.find("\nusage: eqtool"), std::string::npos) << r.err;
    }
    if (k.status != 0) {
      EXPECT_EQ(names(), Names{"eqns.dat"});
      EXPECT_EQ(read_bytes(dir.file("eqns.dat")), store);
    }
  }
}

// Each name the menu shows a colour with stores that colour's code, in any
// case; list --names gives the menu's spelling back.
TEST_F(Commands, ColourNamesStoreTheirCodes) {
  const char* menu[16] = {"Black", "Blue",      "Green",  "Cyan",   "Red",     "Magenta",
                          "Brown", "LtGray",    "DkGray", "LtBlue", "LtGreen", "LtCyan",
                          "LtRed", "LtMagenta", "Yellow", "White"};
  std::string want_store, want_list;
  for (int code = 0; code < 16; ++code) {
    std::string lower = menu[code], upper = menu[code];
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& name : {std::string(menu[code]), lower, upper}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(eqtool({"add", "(x)=(" + std::to_string(code) + ")", "0", name}).status, 0);
      want_store +=
          record_bytes("(x)=(" + std::to_string(code) + ")", static_cast<std::int16_t>(code), 0);
      const std::size_t n = want_store.size() / 207;
      want_list += std::to_string(n) + "\t(x)=(" + std::to_string(code) + ")\t0.000000\t" +
                   menu[code] + "\n";
    }
  }
  EXPECT_EQ(read_bytes(dir.file("eqns.dat")), want_store);
  const Ran l = eqtool({"list", "--names"});
  EXPECT_EQ(l.status, 0);
  EXPECT_EQ(l.out, want_list);
}

// A store as list --json shows it, read by a strict JSON parser: one object
// a record with its index, its text read as code page 437, its blur (a
// number, or a string for NaN and the infinities), its colour and its name
// (null for a code the menu has no name for).
TEST_F(Commands, ListJsonIsJsonOfEveryRecord) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Rec {
    std::string bytes;  // the stored text
    std::int16_t colour;
    float blur;
    std::string text;       // what JSON gives back, as UTF-8
    std::string blur_json;  // the blur as written
    bool blur_number;
    const char* name;  // nullptr: null
  };
  const Rec recs[] = {
      {"(x)=(y)", 4, 0.5f, "(x)=(y)", "0.500000", true, "Red"},
      {"(\x82)=(\xe3\xdb)", 12, 200, "(\u00e9)=(\u03c0\u2588)", "200.000000", true, "LtRed"},
      {"(\"x\\)=(\x01\x1f\x7f\t)", 0, -1.5f, "(\"x\\)=(\x01\x1f\x7f\t)", "-1.500000", true,
       "Black"},
      {"(x)=(1)", -3, std::bit_cast<float>(std::uint32_t{1}), "(x)=(1)", "1e-45", true, nullptr},
      {"(x)=(2)", 300, nan, "(x)=(2)", "nan", false, nullptr},
      {"(x)=(3)", 15, inf, "(x)=(3)", "inf", false, "White"},
      {"(x)=(4)", 14, -inf, "(x)=(4)", "-inf", false, "Yellow"},
  };
  std::string store;
  for (const Rec& r : recs) store += record_bytes(r.bytes, r.colour, r.blur);
  write_bytes(dir.file("eqns.dat"), store);
  const Ran l = eqtool({"list", "--json"});
  ASSERT_EQ(l.status, 0) << l.err;
  eqtest::Json j;
  std::string why;
  ASSERT_TRUE(eqtest::parse_json(l.out, j, why)) << why << "\n" << l.out;
  ASSERT_EQ(j.kind, eqtest::Json::Kind::array);
  ASSERT_EQ(j.items.size(), std::size(recs));
  for (std::size_t i = 0; i < j.items.size(); ++i) {
    SCOPED_TRACE(i);
    const Rec& r = recs[i];
    const eqtest::Json& o = j.items[i];
    ASSERT_EQ(o.kind, eqtest::Json::Kind::object);
    EXPECT_EQ(o.keys, (Names{"index", "text", "blur", "colour", "name"}));
    EXPECT_EQ(o.at.at("index").kind, eqtest::Json::Kind::number);
    EXPECT_EQ(o.at.at("index").text, std::to_string(i + 1));
    EXPECT_EQ(o.at.at("text").kind, eqtest::Json::Kind::string);
    EXPECT_EQ(o.at.at("text").text, r.text);
    const eqtest::Json& blur = o.at.at("blur");
    EXPECT_EQ(blur.kind, r.blur_number ? eqtest::Json::Kind::number : eqtest::Json::Kind::string);
    EXPECT_EQ(blur.text, r.blur_json);
    EXPECT_EQ(o.at.at("colour").text, std::to_string(r.colour));
    if (r.name == nullptr) {
      EXPECT_EQ(o.at.at("name").kind, eqtest::Json::Kind::null);
    } else {
      EXPECT_EQ(o.at.at("name").kind, eqtest::Json::Kind::string);
      EXPECT_EQ(o.at.at("name").text, r.name);
    }
  }
  // An empty store, and a missing one, are an empty array.
  write_bytes(dir.file("eqns.dat"), "");
  EXPECT_EQ(eqtool({"list", "--json"}).out, "[]\n");
  EXPECT_EQ(eqtool({"list", "--json", "--file", "none.dat"}).out, "[]\n");
}

// The RGB pixels of a PNG file, row by row, or empty when it cannot be read
// as a picture of w x h pixels.
std::vector<std::uint8_t> png_rgb(const std::string& path, unsigned w = 640, unsigned h = 480) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return {};
  img.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(img));
  const bool ok = png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr) != 0;
  if (!ok || img.width != w || img.height != h) return {};
  return rgb;
}

// The pixels that differ between two pictures of the same size.
long differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  long n = 0;
  for (std::size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3)
    n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
  return n;
}

// The PPM and the SVG of a render are the PNG's picture, pixel for pixel:
// the SVG as rsvg-convert rasterises it at 1:1. Stores of lines, filled
// blocks (a camera of few points, each many pixels), every colour and a
// figure that lights whole areas.
TEST_F(Commands, PpmAndSvgAreThePngsPicturePixelForPixel) {
  ASSERT_EQ(std::system("command -v rsvg-convert >/dev/null"), 0)
      << "rsvg-convert is missing: run scripts/setup";
  std::string every_colour;
  for (int c = 0; c < 16; ++c)
    every_colour += record_bytes("(((x*" + std::to_string(c + 2) + ")+(y))%(17))=(0)",
                                 static_cast<std::int16_t>(c), 0);
  const struct {
    const char* why;
    std::string store;
    std::vector<std::string> camera;
  } cases[] = {
      {"lines and a circle",
       record_bytes("((x*x)+(y*y))=(10000)", 12, 100) + record_bytes("(y)=(x)", 14, 0),
       {}},
      {"blocks of a small window",
       record_bytes("((x*x)+(y*y))=(100)", 10, 20),
       {"--camera=-20,15,19,-14"}},
      {"every colour", every_colour, {"--camera=-33,25,31,-22"}},
      {"whole areas", record_bytes("((x*y)%(7))=(0)", 9, 2) + record_bytes("(x)=(y)", 0, 30), {}},
      {"an empty store", "", {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.why);
    write_bytes(dir.file("eqns.dat"), k.store);
    for (const char* out : {"p.png", "p.ppm", "p.svg"}) {
      std::vector<std::string> args = {"render", "-o", out};
      args.insert(args.end(), k.camera.begin(), k.camera.end());
      const Ran r = eqtool(args);
      ASSERT_EQ(r.status, 0) << r.err;
    }
    const std::vector<std::uint8_t> png = png_rgb(dir.file("p.png"));
    ASSERT_EQ(png.size(), 640u * 480u * 3u);
    const std::string ppm = read_bytes(dir.file("p.ppm"));
    const std::string head = "P6\n640 480\n255\n";
    ASSERT_EQ(ppm.substr(0, head.size()), head);
    EXPECT_EQ(ppm.size(), head.size() + png.size());
    EXPECT_EQ(differing(png, std::vector<std::uint8_t>(ppm.begin() + static_cast<long>(head.size()),
                                                       ppm.end())),
              0);
    const Ran raster = eqtest::run_shell("rsvg-convert '" + dir.file("p.svg") + "' -o '" +
                                         dir.file("svg.png") + "' && echo ok");
    ASSERT_EQ(raster.out, "ok\n");
    const std::vector<std::uint8_t> svg = png_rgb(dir.file("svg.png"));
    ASSERT_EQ(svg.size(), png.size());
    EXPECT_EQ(differing(png, svg), 0);
  }
}

// The pixels of a picture grown k times that are not the pixel (x / k, y / k)
// of the one at 1:1; both RGB, the small one 640 x 480.
long not_grown(const std::vector<std::uint8_t>& one, const std::vector<std::uint8_t>& big, int k) {
  long n = 0;
  const auto w = static_cast<std::size_t>(640 * k);
  for (std::size_t y = 0; y < 480u * static_cast<std::size_t>(k); ++y)
    for (std::size_t x = 0; x < w; ++x) {
      const std::size_t a =
          3 * ((y / static_cast<std::size_t>(k)) * 640 + x / static_cast<std::size_t>(k));
      const std::size_t b = 3 * (y * w + x);
      n += one[a] != big[b] || one[a + 1] != big[b + 1] || one[a + 2] != big[b + 2];
    }
  return n;
}

// render --scale K is the picture at 1:1 with each pixel a square of K x K,
// in every format (the SVG as rsvg-convert rasterises it at 1:1), over a
// picture with runs of one pixel, filled blocks and every colour.
TEST_F(Commands, ScaleGrowsEachPixelToASquare) {
  ASSERT_EQ(std::system("command -v rsvg-convert >/dev/null"), 0)
      << "rsvg-convert is missing: run scripts/setup";
  std::string store = record_bytes("((x*x)+(y*y))=(100)", 10, 20);
  for (int c = 0; c < 16; ++c)
    store += record_bytes("(((x*" + std::to_string(c + 2) + ")+(y))%(41))=(0)",
                          static_cast<std::int16_t>(c), 0);
  write_bytes(dir.file("eqns.dat"), store);
  const std::vector<std::string> camera = {"--camera=-100,70,99,-79"};
  auto render = [&](const std::string& out, int k) {
    std::vector<std::string> args = {"render", camera[0], "-o", out};
    if (k != 0) args.insert(args.end(), {"--scale", std::to_string(k)});
    return eqtool(args);
  };
  ASSERT_EQ(render("one.png", 0).status, 0);
  const std::vector<std::uint8_t> one = png_rgb(dir.file("one.png"));
  ASSERT_EQ(one.size(), 640u * 480u * 3u);
  for (const int k : {1, 2, 3, 8}) {
    SCOPED_TRACE(k);
    const auto w = static_cast<unsigned>(640 * k), h = static_cast<unsigned>(480 * k);
    for (const char* out : {"k.png", "k.ppm", "k.svg"}) {
      const Ran r = render(out, k);
      ASSERT_EQ(r.status, 0) << r.err;
    }
    EXPECT_EQ(not_grown(one, png_rgb(dir.file("k.png"), w, h), k), 0);
    const std::string ppm = read_bytes(dir.file("k.ppm"));
    const std::string head = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    ASSERT_EQ(ppm.substr(0, head.size()), head);
    ASSERT_EQ(ppm.size(), head.size() + std::size_t{w} * h * 3);
    EXPECT_EQ(
        not_grown(
            one, std::vector<std::uint8_t>(ppm.begin() + static_cast<long>(head.size()), ppm.end()),
            k),
        0);
    const Ran raster = eqtest::run_shell("rsvg-convert '" + dir.file("k.svg") + "' -o '" +
                                         dir.file("svg.png") + "' && echo ok");
    ASSERT_EQ(raster.out, "ok\n");
    EXPECT_EQ(not_grown(one, png_rgb(dir.file("svg.png"), w, h), k), 0);
  }
  // --scale=K is --scale K.
  ASSERT_EQ(eqtool({"render", camera[0], "--scale=3", "-o", "j.svg"}).status, 0);
  ASSERT_EQ(render("k.svg", 3).status, 0);
  EXPECT_TRUE(read_bytes(dir.file("j.svg")) == read_bytes(dir.file("k.svg")));
}

// render --size W H is the window drawn on a screen of W x H (the sheet of
// the rasteriser, held to the literal walk in its own tests), in every
// format and grown by --scale: the same colours in the PNG, the PPM and the
// SVG as rsvg-convert rasterises it, each pixel a square of K x K.
TEST_F(Commands, SizeDrawsOnAScreenOfThatSize) {
  ASSERT_EQ(std::system("command -v rsvg-convert >/dev/null"), 0)
      << "rsvg-convert is missing: run scripts/setup";
  write_bytes(dir.file("eqns.dat"), record_bytes("((x*x)+(y*y))=(900)", 12, 40) +
                                        record_bytes("(((x*3)+(y))%(17))=(0)", 10, 0));
  const std::vector<std::string> camera = {"--camera=-50,40,49,-39"};
  auto render = [&](const std::string& out, int w, int h, int k) {
    return eqtool({"render", camera[0], "--size", std::to_string(w), std::to_string(h), "--scale",
                   std::to_string(k), "-o", out});
  };
  struct Case {
    int w, h, k;
  } cases[] = {{97, 203, 1}, {700, 130, 2}, {1, 1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " x" + std::to_string(c.k));
    const auto w = static_cast<unsigned>(c.w * c.k), h = static_cast<unsigned>(c.h * c.k);
    ASSERT_EQ(render("one.png", c.w, c.h, 1).status, 0);
    const std::vector<std::uint8_t> one =
        png_rgb(dir.file("one.png"), static_cast<unsigned>(c.w), static_cast<unsigned>(c.h));
    ASSERT_EQ(one.size(), std::size_t{3} * static_cast<unsigned>(c.w * c.h));
    for (const char* out : {"k.png", "k.ppm", "k.svg"}) {
      const Ran r = render(out, c.w, c.h, c.k);
      ASSERT_EQ(r.status, 0) << r.err;
    }
    // Each pixel of one against its square in a picture k times as large.
    auto not_grown_to = [&](const std::vector<std::uint8_t>& big) {
      if (big.size() != std::size_t{3} * w * h) return std::size_t{1};
      std::size_t n = 0;
      for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) {
          const std::size_t a =
              3 * ((y / static_cast<std::size_t>(c.k)) * static_cast<std::size_t>(c.w) +
                   x / static_cast<std::size_t>(c.k));
          const std::size_t b = 3 * (y * w + x);
          n += one[a] != big[b] || one[a + 1] != big[b + 1] || one[a + 2] != big[b + 2];
        }
      return n;
    };
    EXPECT_EQ(not_grown_to(png_rgb(dir.file("k.png"), w, h)), 0u);
    const std::string ppm = read_bytes(dir.file("k.ppm"));
    const std::string head = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    ASSERT_EQ(ppm.substr(0, head.size()), head);
    EXPECT_EQ(not_grown_to(std::vector<std::uint8_t>(ppm.begin() + static_cast<long>(head.size()),
                                                     ppm.end())),
              0u);
    const Ran raster = eqtest::run_shell("rsvg-convert '" + dir.file("k.svg") + "' -o '" +
                                         dir.file("svg.png") + "' && echo ok");
    ASSERT_EQ(raster.out, "ok\n");
    EXPECT_EQ(not_grown_to(png_rgb(dir.file("svg.png"), w, h)), 0u);
  }
  // The screen's own size is the picture without --size; another differs.
  ASSERT_EQ(eqtool({"render", camera[0], "-o", "plain.png"}).status, 0);
  ASSERT_EQ(render("same.png", 640, 480, 1).status, 0);
  EXPECT_TRUE(read_bytes(dir.file("plain.png")) == read_bytes(dir.file("same.png")));
  ASSERT_EQ(render("other.png", 640, 479, 1).status, 0);
  EXPECT_EQ(png_rgb(dir.file("other.png"), 640, 479).size(), std::size_t{640} * 479 * 3);
  // A window that cannot be drawn and a syntax error are told as without
  // --size, and write no picture.
  for (const std::string& cam :
       {std::string("--camera=5,0,4,0"), std::string("--camera=5,0,0,-9")}) {
    const Ran plain = eqtool({"render", cam, "-o", "bad.png"});
    const Ran sized = eqtool({"render", cam, "--size", "33", "44", "-o", "bad2.png"});
    EXPECT_EQ(sized.status, plain.status);
    EXPECT_EQ(sized.err, plain.err);
    EXPECT_NE(plain.status, 0);
  }
  write_bytes(dir.file("eqns.dat"), record_bytes("(x)=(1)", 1, 0) + record_bytes("x=1", 2, 0));
  const Ran plain = eqtool({"render", "-o", "bad.png"});
  const Ran sized = eqtool({"render", "--size", "33", "44", "-o", "bad3.png"});
  EXPECT_EQ(sized.status, 1);
  EXPECT_EQ(sized.err, plain.err);
  EXPECT_FALSE(std::filesystem::exists(dir.file("bad3.png")));
}

// The two ways of giving the camera draw the same picture.
TEST_F(Commands, CameraInOneArgumentIsTheCameraInFour) {
  write_bytes(dir.file("eqns.dat"), record_bytes("((x*x)+(y*y))=(400)", 11, 30));
  const Ran four = eqtool({"render", "--camera", "-30", "20", "29", "-19", "-o", "-"});
  const Ran one = eqtool({"render", "--camera=-30,20,29,-19", "-o", "-"});
  const Ran none = eqtool({"render", "-o", "-"});
  ASSERT_EQ(four.status, 0);
  ASSERT_EQ(one.status, 0);
  EXPECT_TRUE(four.out == one.out);
  EXPECT_FALSE(four.out == none.out);
}

// Paints the rectangles of an SVG of svg_picture onto a screen of colour
// codes, counting how often each pixel is painted; false when a line of the
// document is none of the ones svg_picture writes.
bool paint_svg(const std::string& svg, std::vector<int>& code, std::vector<int>& times) {
  code.assign(640 * 480, -1);
  times.assign(640 * 480, 0);
  std::size_t from = 0;
  int line = 0, colour = -1;
  bool ground = false, ended = false;
  while (from < svg.size()) {
    const std::size_t end = svg.find('\n', from);
    if (end == std::string::npos) return false;
    const std::string l = svg.substr(from, end - from);
    from = end + 1;
    ++line;
    unsigned rgb = 0;
    int x = 0, y = 0, w = 0, h = 0, n = 0;
    if (line <= 2) continue;  // the XML declaration and the svg element
    if (ended) return false;
    if (l == "<rect width=\"640\" height=\"480\" fill=\"#000000\"/>") {
      if (ground || line != 3) return false;
      ground = true;
    } else if (std::sscanf(l.c_str(), "<g fill=\"#%6X\">%n", &rgb, &n) == 1 &&
               static_cast<std::size_t>(n) == l.size() && colour < 0) {
      const auto at = std::find(eq::palette.begin(), eq::palette.end(), rgb);
      if (at == eq::palette.end() || at == eq::palette.begin()) return false;
      colour = static_cast<int>(at - eq::palette.begin());
    } else if (l == "</g>" && colour >= 0) {
      colour = -1;
    } else if (l == "</svg>" && colour < 0) {
      ended = true;
    } else if (std::sscanf(l.c_str(), "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"/>%n", &x,
                           &y, &w, &h, &n) == 4 &&
               static_cast<std::size_t>(n) == l.size() && colour >= 0) {
      if (x < 0 || y < 0 || w < 1 || h < 1 || x + w > 640 || y + h > 480) return false;
      for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) {
          code[static_cast<std::size_t>(yy * 640 + xx)] = colour;
          ++times[static_cast<std::size_t>(yy * 640 + xx)];
        }
    } else {
      return false;
    }
  }
  return ground && ended;
}

// svg_picture over screens made to test its merging of runs: random noise,
// runs that repeat the row above in start and width but not colour, runs
// one pixel shorter or longer than the one above, a full screen of one
// colour and an empty one. Every lit pixel lies in one rectangle of its own
// colour, and no black pixel in any.
TEST(Svg, EveryLitPixelLiesInOneRectangleOfItsColour) {
  std::mt19937 rng(7);
  std::vector<eq::Screen> screens(6);
  for (auto& p : screens[0].px) p = static_cast<std::uint8_t>(rng() % 16);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const auto i = static_cast<std::size_t>(y * 640 + x);
      screens[1].px[i] = static_cast<std::uint8_t>(((x / 8) + y) % 3 == 0 ? 0 : 1 + (y % 2));
      screens[2].px[i] = static_cast<std::uint8_t>(x >= 100 && x < 140 + (y % 3) ? 5 : 0);
      screens[3].px[i] = static_cast<std::uint8_t>(x % 2 == y % 2 ? 15 : 0);
    }
  for (auto& p : screens[4].px) p = 9;
  for (std::size_t s = 0; s < screens.size(); ++s) {
    SCOPED_TRACE(s);
    const std::string svg = eq::svg_picture(screens[s]);
    std::vector<int> code, times;
    ASSERT_TRUE(paint_svg(svg, code, times));
    long wrong = 0;
    for (std::size_t i = 0; i < code.size(); ++i) {
      const int want = screens[s].px[i] & 15;
      wrong += want == 0 ? times[i] != 0 : times[i] != 1 || code[i] != want;
    }
    EXPECT_EQ(wrong, 0);
  }
  // A run that repeats the one above grows it: a filled block is one rectangle.
  auto rects = [](const std::string& svg) {
    long n = 0;
    for (std::size_t at = svg.find("<rect "); at != std::string::npos;
         at = svg.find("<rect ", at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(rects(eq::svg_picture(screens[4])), 2);            // the ground and the block
  EXPECT_EQ(rects(eq::svg_picture(screens[5])), 1);            // the ground alone
  EXPECT_EQ(rects(eq::svg_picture(screens[2])), 1 + 3 * 160);  // widths 40, 41, 42 in turn
}

// At a terminal: eval and test without a point say that they read X Y lines
// before they wait for them, add - says that it reads equations, and render
// refuses to write a picture's bytes
// to the terminal as standard output.
TEST_F(Commands, AtATerminal) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{EQTOOL_BIN, "eval", "(x*y)"},
        std::vector<std::string>{EQTOOL_BIN, "test", "(x)=(y)", "0"}}) {
    SCOPED_TRACE(args[1]);
    eqtest::Pty t(args, eqtest::eqplot_start(dir.path.string()));
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.wait_for("eqtool: " + args[1] +
                           ": reading X Y lines from standard input (Ctrl+D ends)\r\n"));
    t.send("3 3\n");
    ASSERT_TRUE(t.wait_for(args[1] == "eval" ? "9\r\n" : "1\r\n"));
    t.send("\x04");
    EXPECT_EQ(t.finish(), 0);
  }
  {
    // add - says so too, and stores what was typed once the input ends.
    eqtest::Pty t({EQTOOL_BIN, "add", "-"}, eqtest::eqplot_start(dir.path.string()));
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.wait_for(
        "eqtool: add: reading EQN BLUR COLOUR lines from standard input (Ctrl+D ends)\r\n"));
    t.send("(x)=(y) 0.5 LtRed\n");
    t.send("\x04");
    EXPECT_EQ(t.finish(), 0);
    EXPECT_TRUE(read_bytes(dir.file("eqns.dat")) == record_bytes("(x)=(y)", 12, 0.5f));
  }
  write_bytes(dir.file("eqns.dat"), record_bytes("(x)=(y)", 4, 0));
  eqtest::Pty t({EQTOOL_BIN, "render", "-o", "-"}, eqtest::eqplot_start(dir.path.string()));
  ASSERT_TRUE(t.started());
  EXPECT_EQ(t.finish(), 1);
  EXPECT_EQ(t.out(),
            "eqtool: standard output is a terminal: no picture written to it (redirect it, or "
            "name a file with -o)\r\n");
  EXPECT_EQ(names(), Names{"eqns.dat"});
}

}  // namespace
