// The screen written as a PNG: a 640 x 480 palette image whose every pixel
// reads back as the standard PC colour of its code.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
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
