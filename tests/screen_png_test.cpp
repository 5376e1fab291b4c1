// The screen written as a PNG: a 640 x 480 palette image whose every pixel
// reads back as the standard PC colour of its code.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The file built in memory is the file written, byte for byte, and a whole
// PNG: one row or many, odd and even widths, grown or not.
TEST(ScreenPng, TheBytesInMemoryAreTheFileWritten) {
  struct Case {
    int width, height, scale;
  };
  const Case cases[] = {{640, 480, 1}, {640, 480, 3}, {1, 1, 1}, {7, 5, 2}, {333, 1, 8}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(c.width) * c.height);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i * 7 / 5 % 16);
    const Picture p{px.data(), c.width, c.height, c.scale};
    std::string bytes;
    ASSERT_TRUE(png_bytes(p, bytes)) << c.width << " x " << c.height << " at " << c.scale;
    const std::string path = temp_path("bytes");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(write_png(p, f));
    std::fclose(f);
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(file, bytes) << c.width << " x " << c.height << " at " << c.scale;
    // A whole file: the signature first, the IEND chunk and its CRC last.
    ASSERT_GE(bytes.size(), 8u + 12u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(bytes.substr(bytes.size() - 12, 8), std::string("\0\0\0\0IEND", 8));
    std::remove(path.c_str());
  }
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
