// The speaker through SDL's disk audio driver, which writes the samples to a
// file in real time: the beeper's pattern (500 ms silence, 500 ms at 2000 Hz)
// is found there by counting zero crossings. The test changes the tone when
// the file holds so many samples, not after so long a sleep, so a busy
// machine moves no edge. Without audio it stays quiet.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/speaker.h"

namespace eq {
namespace {

using namespace std::chrono_literals;

constexpr double rate = 48000;

std::vector<std::int16_t> read_samples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> out(bytes.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<std::int16_t>(
        static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return out;
}

// Waits until the file holds n samples or more (the driver writes them as
// the device plays them), for at most 20 s.
bool wait_for_samples(const std::string& path, double n) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  do {
    std::error_code err;
    const std::uintmax_t bytes = std::filesystem::file_size(path, err);
    if (!err && static_cast<double>(bytes / 2) >= n) return true;
    std::this_thread::sleep_for(1ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

TEST(Speaker, SilenceThenATwoKilohertzTone) {
  char path[] = "/tmp/eqscreens-audio-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path, 1);
  {
    SpeakerPtr s = open_speaker();
    ASSERT_NE(s, nullptr);
    // The beeper: delay 500, sound 2000, delay 500, nosound; then a tenth of
    // a second more to see the silence after.
    ASSERT_TRUE(wait_for_samples(path, rate / 2));
    speaker_on(*s, 2000);
    ASSERT_TRUE(wait_for_samples(path, rate));
    speaker_off(*s);
    ASSERT_TRUE(wait_for_samples(path, rate * 11 / 10));
  }
  const auto samples = read_samples(path);
  unlink(path);
  ASSERT_GT(samples.size(), rate);

  std::size_t first = 0;
  while (first < samples.size() && samples[first] == 0) ++first;
  std::size_t last = samples.size();
  while (last > first && samples[last - 1] == 0) --last;
  ASSERT_LT(first, last) << "no tone at all";
  // The device runs in buffers of about 11 ms, and the file is written a few
  // buffers at a time, so edges move by a few buffers.
  EXPECT_NEAR(first / rate, 0.5, 0.08);
  const double length = static_cast<double>(last - first) / rate;
  EXPECT_NEAR(length, 0.5, 0.08);

  int crossings = 0;
  bool square = true;
  for (std::size_t i = first; i < last; ++i) {
    square = square && samples[i] != 0 && std::abs(samples[i]) == std::abs(samples[first]);
    if (i > first && (samples[i] < 0) != (samples[i - 1] < 0)) ++crossings;
  }
  EXPECT_TRUE(square) << "a square wave has two levels and no silence inside";
  EXPECT_NEAR(crossings / 2.0 / length, 2000.0, 20.0);
  for (std::size_t i = last; i < samples.size(); ++i) ASSERT_EQ(samples[i], 0) << "after nosound";
}

TEST(Speaker, WithoutAnAudioDeviceNothingOpensAndNothingIsPrinted) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::fflush(stderr);
  char path[] = "/tmp/eqscreens-stderr-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const int saved = dup(2);
  dup2(fd, 2);
  SpeakerPtr s = open_speaker();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  const off_t printed = lseek(fd, 0, SEEK_END);
  close(fd);
  unlink(path);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(printed, 0);
}

}  // namespace
}  // namespace eq
