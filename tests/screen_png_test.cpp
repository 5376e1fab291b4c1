// The screen written as a PNG: a 640 x 480 palette image whose every pixel
// reads back as the standard PC colour of its code.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/png.h"

namespace eq {
namespace {

std::string temp_path(const char* name) {
  return testing::TempDir() + "/" + name + "_" + std::to_string(getpid()) + ".png";
}

TEST(ScreenPng, EveryPixelReadsBackAsItsPaletteColour) {
  Screen s;
  for (int y = 0; y < Screen::height; ++y)
    for (int x = 0; x < Screen::width; ++x) put_pixel(s, x, y, (x / 7 + y * 3) % 16);
  draw_text(s, "\x02 eqplot");
  const std::string path = temp_path("colours");
  ASSERT_TRUE(write_png(s, path));

  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(file.size(), 33u);
  EXPECT_EQ(file[25], 3) << "colour type: a palette image";
  EXPECT_LE(file[24], 8) << "bit depth";

  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&img, path.c_str()));
  EXPECT_EQ(img.width, 640u);
  EXPECT_EQ(img.height, 480u);
  EXPECT_LE(img.colormap_entries, 16u);
  img.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(img));
  ASSERT_TRUE(png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr));
  int wrong = 0;
  for (std::size_t i = 0; i < s.px.size(); ++i) {
    const std::uint32_t want = palette[s.px[i]];
    const std::uint32_t got =
        (std::uint32_t{rgb[i * 3]} << 16) | (rgb[i * 3 + 1] << 8) | rgb[i * 3 + 2];
    wrong += want != got;
  }
  EXPECT_EQ(wrong, 0);
  std::remove(path.c_str());
}

// What a PNG holds as libpng reads it without the simplified API: its
// header, its palette and one colour code per pixel.
struct PaletteImage {
  png_uint_32 width = 0, height = 0;
  int depth = 0, type = 0;
  std::vector<png_color> colours;
  std::vector<std::uint8_t> codes;
};

bool read_palette_png(const std::string& path, PaletteImage& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  out.codes.resize(std::size_t{Screen::width} * Screen::height);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  out.depth = png_get_bit_depth(png, info);
  out.type = png_get_color_type(png, info);
  png_colorp plte = nullptr;
  int n = 0;
  png_get_PLTE(png, info, &plte, &n);
  out.colours.assign(plte, plte + n);
  png_set_packing(png);  // one byte a pixel, whatever the depth
  if (out.width == Screen::width && out.height == Screen::height) {
    for (std::size_t y = 0; y < out.height; ++y)
      png_read_row(png, out.codes.data() + y * Screen::width, nullptr);
    png_read_end(png, nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return true;
}

// Every colour code in every position of a row, and runs of one colour.
TEST(ScreenPng, AFourBitPaletteImageWithTheScreensCodes) {
  Screen s;
  for (int y = 0; y < Screen::height; ++y)
    for (int x = 0; x < Screen::width; ++x)
      put_pixel(s, x, y, y < 240 ? (x + y) % 16 : (x / 40 + y / 30) % 16);
  const std::string path = temp_path("codes");
  ASSERT_TRUE(write_png(s, path));
  PaletteImage img;
  ASSERT_TRUE(read_palette_png(path, img));
  EXPECT_EQ(img.width, 640u);
  EXPECT_EQ(img.height, 480u);
  EXPECT_EQ(img.type, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(img.depth, 4);
  ASSERT_EQ(img.colours.size(), palette.size());
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const png_color& c = img.colours[i];
    EXPECT_EQ((std::uint32_t{c.red} << 16) | (c.green << 8) | c.blue, palette[i]) << "entry " << i;
  }
  EXPECT_TRUE(img.codes == std::vector<std::uint8_t>(s.px.begin(), s.px.end()));
  std::remove(path.c_str());
}

// A picture of codes that encode_png takes a row at a time: row y holds
// code(x, y), and a row that `repeats` says is the one above is handed over
// as such, with the codes buffer left as the row above left it.
struct CodeRows {
  int w = 0;
  bool (*repeats)(int y) = nullptr;
  static int code(int x, int y) { return (x * 7 + y * 3 + x / 5) % 16; }
  int source(int y) const {  // the row whose codes row y shows
    while (y > 0 && repeats(y)) --y;
    return y;
  }
  static bool row(const void* ctx, int y, std::uint8_t* codes) {
    const CodeRows& c = *static_cast<const CodeRows*>(ctx);
    if (y > 0 && c.repeats(y)) return true;
    for (int x = 0; x < c.w; ++x) codes[x] = static_cast<std::uint8_t>(code(x, y));
    return false;
  }
};

// Rows said to repeat decode as the row above, at odd widths (a half byte
// left over) and down to one pixel, and every colour comes back exactly.
TEST(EncodePng, RepeatedRowsDecodeAsTheRowAbove) {
  struct Case {
    const char* name;
    int w, h;
    bool (*repeats)(int y);
    PngMatch match;
  };
  const Case cases[] = {
      {"one pixel", 1, 1, [](int) { return false; }, PngMatch::runs},
      {"one column, all repeat", 1, 9, [](int) { return true; }, PngMatch::any},
      {"odd width, every third new", 7, 10, [](int y) { return y % 3 != 0; }, PngMatch::runs},
      {"none repeat", 33, 5, [](int) { return false; }, PngMatch::any},
      {"grown twice", 1280, 960, [](int y) { return y % 2 == 1; }, PngMatch::any},
      {"one row", 641, 1, [](int) { return true; }, PngMatch::runs},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const CodeRows c{k.w, k.repeats};
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(encode_png(k.w, k.h, PngRows{CodeRows::row, &c}, k.match, bytes));
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&img, bytes.data(), bytes.size()));
    ASSERT_EQ(img.width, static_cast<png_uint_32>(k.w));
    ASSERT_EQ(img.height, static_cast<png_uint_32>(k.h));
    img.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(img));
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr));
    int wrong = 0;
    for (int y = 0; y < k.h; ++y)
      for (int x = 0; x < k.w; ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(k.w) +
                               static_cast<std::size_t>(x)) *
                              3;
        const std::uint32_t got =
            std::uint32_t{rgb[i]} << 16 | std::uint32_t{rgb[i + 1]} << 8 | rgb[i + 2];
        wrong += got != palette[static_cast<std::size_t>(CodeRows::code(x, c.source(y)))];
      }
    EXPECT_EQ(wrong, 0);
  }
}

// The filter byte of each row of a PNG of h rows of row_bytes bytes: its
// IDAT chunks joined and inflated; empty when that fails.
std::vector<int> row_filters(const std::vector<std::uint8_t>& png, std::size_t row_bytes, int h) {
  std::vector<std::uint8_t> idat;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::size_t n = std::size_t{png[at]} << 24 | std::size_t{png[at + 1]} << 16 |
                          std::size_t{png[at + 2]} << 8 | png[at + 3];
    if (std::string(png.begin() + static_cast<long>(at) + 4,
                    png.begin() + static_cast<long>(at) + 8) == "IDAT")
      idat.insert(idat.end(), png.begin() + static_cast<long>(at) + 8,
                  png.begin() + static_cast<long>(at + 8 + n));
    at += n + 12;
  }
  std::vector<std::uint8_t> raw((row_bytes + 1) * static_cast<std::size_t>(h));
  uLongf size = static_cast<uLongf>(raw.size());
  if (uncompress(raw.data(), &size, idat.data(), static_cast<uLong>(idat.size())) != Z_OK ||
      size != raw.size())
    return {};
  std::vector<int> out;
  for (int y = 0; y < h; ++y) out.push_back(raw[static_cast<std::size_t>(y) * (row_bytes + 1)]);
  return out;
}

// A row said to repeat goes with the filter "up" (2), every other unfiltered
// (0); a file of the screen, whose rows are never said to repeat, holds no
// filtered row.
TEST(EncodePng, RepeatedRowsGoUpAndOthersUnfiltered) {
  const CodeRows c{9, [](int y) { return y == 2 || y == 3 || y == 6; }};
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(encode_png(9, 8, PngRows{CodeRows::row, &c}, PngMatch::any, bytes));
  EXPECT_EQ(row_filters(bytes, 5, 8), (std::vector<int>{0, 0, 2, 2, 0, 0, 2, 0}));

  Screen s;  // every row alike
  for (int y = 0; y < Screen::height; ++y)
    for (int x = 0; x < Screen::width; ++x) put_pixel(s, x, y, x % 16);
  const std::string path = temp_path("filters");
  ASSERT_TRUE(write_png(s, path));
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), {});
  std::remove(path.c_str());
  EXPECT_EQ(row_filters(file, Screen::width / 2, Screen::height),
            std::vector<int>(Screen::height, 0));
}

// A row said to repeat costs next to nothing: the same picture of noisy rows
// is far smaller when its repeats are said than when every row comes anew.
TEST(EncodePng, ARepeatedRowCostsNextToNothing) {
  struct Noise {
    bool said;
    static bool row(const void* ctx, int y, std::uint8_t* codes) {
      const bool said = static_cast<const Noise*>(ctx)->said;
      if (said && y > 0) return true;
      std::uint32_t r = 12345;
      for (int x = 0; x < 640; ++x) {
        r = r * 1664525u + 1013904223u;
        codes[x] = static_cast<std::uint8_t>(r >> 28);  // the same noise on every row
      }
      return false;
    }
  };
  const Noise said{true}, anew{false};
  std::vector<std::uint8_t> small, large;
  ASSERT_TRUE(encode_png(640, 480, PngRows{Noise::row, &said}, PngMatch::runs, small));
  ASSERT_TRUE(encode_png(640, 480, PngRows{Noise::row, &anew}, PngMatch::runs, large));
  EXPECT_LT(small.size() * 20, large.size()) << small.size() << " against " << large.size();
}

// In a child process: true when write_png fails under a file size limit
// and leaves no file behind.
bool write_png_past_limit(const Screen& s, const std::string& path) {
  std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
  const rlimit lim{4096, 4096};
  setrlimit(RLIMIT_FSIZE, &lim);
  return !write_png(s, path) && access(path.c_str(), F_OK) != 0;
}

// The file is made, then a write fails (the file size limit): write_png says
// so and removes what it had written.
TEST(ScreenPng, AWriteThatFailsHalfwayLeavesNoFile) {
  const std::string path = temp_path("cut");
  Screen s;
  std::uint32_t r = 12345;
  for (auto& p : s.px) {
    r = r * 1664525u + 1013904223u;
    p = static_cast<std::uint8_t>(r >> 28);  // noise: a picture far above the limit
  }
  EXPECT_EXIT(std::exit(write_png_past_limit(s, path) ? 0 : 1), testing::ExitedWithCode(0), "");
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

// A file that cannot be made fails at once; one cut short while it is written
// (here by a file size limit, in a child process so that the limit ends with
// it) fails and is removed, so no half picture is left.
TEST(ScreenPng, AnUnwritablePathFailsAndLeavesNothing) {
  Screen s;
  EXPECT_FALSE(write_png(s, testing::TempDir() + "/no/such/folder/x.png"));
  const std::string path = temp_path("cut_short");
  std::remove(path.c_str());
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the child
    const rlimit small{100, 100};   // bytes: less than the header and palette of a PNG
    setrlimit(RLIMIT_FSIZE, &small);
    const bool wrote = write_png(s, path);
    const bool left = access(path.c_str(), F_OK) == 0;
    _exit(wrote ? 1 : left ? 2 : 0);
  }
  int st = -1;
  ASSERT_EQ(waitpid(pid, &st, 0), pid);
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_NE(WEXITSTATUS(st), 1) << "the write did not fail";
  EXPECT_NE(WEXITSTATUS(st), 2) << "the cut file was left behind";
  EXPECT_EQ(WEXITSTATUS(st), 0);
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

}  // namespace
}  // namespace eq
