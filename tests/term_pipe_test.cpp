// The terminal back end when standard input and output are pipes, as when a
// script drives the program: keys in order, the end of input, no terminal
// settings or control sequences, console text as UTF-8, and output that waits
// for a full non-blocking pipe to drain.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "platform/term/term.h"
#include "platform/term/tty.h"

namespace eq {
namespace {

struct Pipe {
  int r = -1, w = -1;
  Pipe() {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    r = fds[0];
    w = fds[1];
  }
  ~Pipe() {
    if (r >= 0) close(r);
    close_write();
  }
  void close_write() {
    if (w >= 0) close(w);
    w = -1;
  }
  void send(std::string_view s) const {
    ASSERT_EQ(write(w, s.data(), s.size()), ssize_t(s.size()));
  }
  // What has been written so far, without waiting for more.
  std::string drain() const {
    std::string out;
    char buf[4096];
    pollfd p{r, POLLIN, 0};
    while (poll(&p, 1, 0) == 1) {
      const ssize_t n = read(r, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
};

struct TermPipe : ::testing::Test {
  Pipe in, out;
  std::unique_ptr<Platform> term = open_term(in.r, out.w);

  std::vector<int> keys_until_end() {
    std::vector<int> k;
    try {
      for (;;) k.push_back(term->read_key());
    } catch (const EndOfInput&) {
    }
    return k;
  }
};

TEST_F(TermPipe, ReadsKeysInOrderThenEndsForGood) {
  in.send("1ab\n\x1b[A\x1b[3~\x1b");
  in.close_write();
  EXPECT_EQ(keys_until_end(), (std::vector<int>{'1', 'a', 'b', 13, 0, 72, 0, 83, 27}));
  // Every later read ends at once too: nothing waits or loops on a closed pipe.
  for (int i = 0; i < 3; ++i) EXPECT_THROW(term->read_key(), EndOfInput);
}

TEST_F(TermPipe, AScriptsEscFollowedByALetterIsEscThenTheLetter) {
  in.send("\x1bn\x1b\x31");
  in.close_write();
  EXPECT_EQ(keys_until_end(), (std::vector<int>{27, 'n', 27, '1'}));
}

TEST_F(TermPipe, ALoneEscIsReadAfterAShortWaitWhileTheWriterStaysOpen) {
  in.send("\x1b");
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(term->read_key(), 27);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(40));
  in.send("x");
  EXPECT_EQ(term->read_key(), 'x');
}

TEST_F(TermPipe, EmptyInputEndsAtTheFirstRead) {
  in.close_write();
  EXPECT_THROW(term->read_key(), EndOfInput);
}

TEST_F(TermPipe, WritesUtf8AndNoTerminalControlOfItsOwn) {
  term->write_text("\x02 Menu\t\xb0\xb1\xb2\n\x1b[2J");
  EXPECT_EQ(out.drain(), "\u263B Menu\t\u2591\u2592\u2593\n\u2190[2J");
  setenv("SDL_AUDIODRIVER", "eq_no_such_driver", 1);  // no audio device either
  term->sound(2000);                                  // and no bell into a pipe
  term->nosound();
  EXPECT_EQ(out.drain(), "");
  term->clear_text();
  EXPECT_EQ(out.drain(), "\x1b[H\x1b[2J");
}

// Typed answers come through the console's line editor over these keys.
TEST_F(TermPipe, AnswersAreReadAndEchoedLineByLine) {
  Ctx c(*term);
  in.send("(x)=(y) 12\r\n\n-7\n");
  in.close_write();
  std::string w;
  std::int32_t a = 0, b = 0;
  scan_word(c, w);
  EXPECT_TRUE(scan_int(c, a));
  EXPECT_TRUE(scan_int(c, b));
  EXPECT_EQ(w, "(x)=(y)");
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, -7);
  EXPECT_EQ(out.drain(), "(x)=(y) 12\n\n-7\n");
  EXPECT_THROW(scan_word(c, w), EndOfInput);
}

TEST_F(TermPipe, DelayReallyWaits) {
  const auto t0 = std::chrono::steady_clock::now();
  term->delay(30);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(30));
}

// With no display and no terminal there is nothing to show pixels on.
TEST_F(TermPipe, GraphicsDoesNotStartWithoutATerminalOrADisplay) {
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) unsetenv(v);
  EXPECT_FALSE(term->open_graphics());
  term->close_graphics();
  EXPECT_EQ(out.drain(), "");
}

// Output that is non-blocking (as a terminal can be left by another program
// on it) and full waits for the reader: a reader that takes its time still
// gets every byte, in order.
TEST(WriteAll, WaitsWhileANonBlockingOutputIsFull) {
  Pipe p;
  ASSERT_EQ(fcntl(p.w, F_SETFL, fcntl(p.w, F_GETFL) | O_NONBLOCK), 0);
  std::string bytes(1 << 20, 0);  // many times what a pipe holds
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  std::string got;
  std::thread reader([&] {
    char buf[4096];
    for (ssize_t n; (n = read(p.r, buf, sizeof buf)) > 0;) {
      got.append(buf, static_cast<std::size_t>(n));
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  EXPECT_TRUE(write_all(p.w, bytes.data(), bytes.size()));
  p.close_write();
  reader.join();
  EXPECT_EQ(got.size(), bytes.size());
  EXPECT_TRUE(got == bytes) << "the bytes arrive as written";
}

}  // namespace
}  // namespace eq
