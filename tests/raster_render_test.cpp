// eqtool render: the PNG holds exactly one redraw of the figure view (the
// axes, then every stored figure in order), a bad window is reported after
// the blank picture is written, and a syntax error is reported.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "console/graphics.h"
#include "graphics/raster.h"
#include "menu/report.h"
#include "platform/script/script.h"
#include "support/run_program.h"
#include "support/store_files.h"

namespace eq {
namespace {

struct Stored {
  const char* eqn;
  float blur;
  std::int16_t color;
};

// Runs eqtool with the arguments (shell words); out is its standard error.
eqtest::Ran run(const std::string& args) {
  return eqtest::run_shell(std::string(EQTOOL_BIN) + " " + args + " 2>&1 >/dev/null");
}

// The colour codes of a PNG written by render, read back through its RGB.
bool read_codes(const std::string& path, std::vector<std::uint8_t>& codes) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  if (img.width != 640 || img.height != 480) return false;
  img.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) return false;
  codes.assign(640 * 480, 255);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const std::uint32_t c =
        (std::uint32_t{rgb[i * 3]} << 16) | (rgb[i * 3 + 1] << 8) | rgb[i * 3 + 2];
    for (std::size_t k = 0; k < palette.size(); ++k)
      if (palette[k] == c) codes[i] = static_cast<std::uint8_t>(k);
  }
  return true;
}

struct Render : ::testing::Test {
  eqtest::TempDir dir;
  std::string store = dir.file("eqns.dat");
  std::string png = dir.file("out.png");
  void add(const Stored& s) {
    std::string bytes = eqtest::read_bytes(store);
    eqtest::write_bytes(store, bytes + eqtest::record_bytes(s.eqn, s.color, s.blur));
  }
  std::string args(const std::string& camera = "") const {
    return camera + " --file '" + store + "' -o '" + png + "'";
  }
};

TEST_F(Render, ThePictureIsOneRedrawOfTheFigureView) {
  const Stored figs[] = {
      {"((x*x)+(y*y))=(40000)", 200, 12},
      {"(y)=((x*2)+(10))", 0, 10},
      {"(((x*x)+(y*y))%(97))=(0)", 0, 18},  // a damaged colour: its low four bits
  };
  eqtest::write_bytes(store, "");
  for (const Stored& s : figs) add(s);
  struct Case {
    std::string camera;
    std::int32_t sx, sy, ex, ey;
  };
  const Case cases[] = {
      {"", -320, 240, 319, -239},
      {"--camera -20 15 19 -14", -20, 15, 19, -14},
      {"--camera -3200 2400 3199 -2399", -3200, 2400, 3199, -2399},
  };
  for (const Case& k : cases) {
    ScriptPlatform p;
    Ctx c{p};
    plot_figure(c, k.sx, k.sy, k.ex, k.ey, "(y)=(0)", 0, 15);
    plot_figure(c, k.sx, k.sy, k.ex, k.ey, "(x)=(0)", 0, 15);
    for (const Stored& s : figs) plot_figure(c, k.sx, k.sy, k.ex, k.ey, s.eqn, s.blur, s.color);

    const eqtest::Ran r = run("render " + args(k.camera));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "");
    std::vector<std::uint8_t> codes;
    ASSERT_TRUE(read_codes(png, codes));
    EXPECT_TRUE(std::equal(codes.begin(), codes.end(), c.screen.px.begin())) << k.camera;
  }
}

// The blank screen of a window that cannot be drawn is no figure view: no
// picture is written.
TEST_F(Render, ABadWindowWritesNoPictureAndFails) {
  add({"(x)=(y)", 0, 4});
  const eqtest::Ran r = run("render " + args("--camera 10 0 9 -100"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "eqtool: IMAGE Distorted ==> Reset Top Camera's initial position from main MENU\n");
  EXPECT_FALSE(std::filesystem::exists(png));
}

TEST_F(Render, ASyntaxErrorIsReported) {
  add({"(x)=(y)", 0, 4});
  add({"(x)=y", 0, 4});
  const eqtest::Ran r = run("render " + args());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("SYNTAX ERROR : No Brackets Found..."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("(x)=y"), std::string::npos) << r.out;
}

TEST_F(Render, BadArgumentsAreRefused) {
  for (const char* a : {"", "--camera 1 2 3 -o x.png", "--camera 1 2 3 99999999999 -o x.png", "-o",
                        "--bogus -o x.png"}) {
    EXPECT_EQ(run(std::string("render ") + a).status, 2) << a;
  }
}

}  // namespace
}  // namespace eq
