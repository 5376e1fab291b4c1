// The terminal back end: one key queue filled by the decoder from standard
// input (and, while graphics is on, by a second source such as a window),
// console text as UTF-8 on standard output, the bell for the speaker.
// Relies on tty.h for the terminal's mode and its restoration.
#include "platform/term/term.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <thread>

#include "graphics/screen.h"
#include "platform/term/cp437.h"
#include "platform/term/decode.h"
#include "platform/term/tty.h"

namespace eq {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int pump_slice_ms = 10;  // how often a second key source is polled while waiting

struct TermState {
  int in_fd = 0;
  int out_fd = 1;
  TtyInfo tty;
  Decoder dec;
  std::deque<int> keys;  // the one key queue
  bool ended = false;    // standard input has ended: no key will come from it again
  Clock::time_point last_byte{};
  // A second key source, polled between waits; it never blocks.
  std::function<void(std::deque<int>&)> pump;
};

void put(TermState& t, std::string_view s) {
  write_all(t.out_fd, s.data(), s.size());
}

int ms_since(Clock::time_point t0) {
  const auto d = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0);
  return static_cast<int>(std::min<long long>(d.count(), 1'000'000));
}

void end_input(TermState& t) {
  t.ended = true;
  decode_timeout(t.dec, t.keys);  // a last lone ESC is still the ESC key
}

// One step of waiting for keys: reads what standard input has (blocking when
// nothing else needs the time), ends a held sequence after its wait, and
// polls the second key source. Each step either reads or waits.
void fill_keys(TermState& t) {
  const bool waiting = decode_waiting(t.dec);
  int timeout = -1;
  if (waiting) timeout = std::max(0, decode_wait_ms - ms_since(t.last_byte));
  if (t.pump) timeout = timeout < 0 ? pump_slice_ms : std::min(timeout, pump_slice_ms);

  pollfd p{t.in_fd, POLLIN, 0};
  const int r = poll(&p, 1, timeout);
  if (t.pump) t.pump(t.keys);
  if (r < 0) {
    if (errno != EINTR) end_input(t);
    return;
  }
  if (r == 0) {
    if (waiting && ms_since(t.last_byte) >= decode_wait_ms) decode_timeout(t.dec, t.keys);
    return;
  }
  char buf[4096];
  const ssize_t n = read(t.in_fd, buf, sizeof buf);
  if (n > 0) {
    decode(t.dec, std::string_view(buf, static_cast<std::size_t>(n)), t.keys);
    t.last_byte = Clock::now();
    return;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  end_input(t);  // end of file, a hang-up, or an error: no more input either way
}

class Term final : public Platform {
 public:
  Term(int in_fd, int out_fd) {
    st_.in_fd = in_fd;
    st_.out_fd = out_fd;
    st_.tty = open_tty(in_fd, out_fd);
    st_.dec.tty = st_.tty.keys;
  }
  ~Term() override { close_tty(); }
  Term(const Term&) = delete;
  Term& operator=(const Term&) = delete;

  void clear_text() override { put(st_, "\x1b[H\x1b[2J"); }

  void write_text(std::string_view cp437) override { put(st_, cp437_to_utf8(cp437)); }

  int read_key() override {
    for (;;) {
      if (!st_.keys.empty()) {
        const int k = st_.keys.front();
        st_.keys.pop_front();
        return k;
      }
      if (st_.ended) throw EndOfInput{};
      fill_keys(st_);
    }
  }

  // The terminal has no tone: the bell rings once when the tone starts.
  void sound(unsigned) override {
    if (st_.tty.screen) put(st_, "\a");
  }
  void nosound() override {}

  void delay(unsigned ms) override {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
      const auto left = until - Clock::now();
      if (!st_.pump) {
        std::this_thread::sleep_for(left);
        continue;
      }
      std::this_thread::sleep_for(
          std::min<Clock::duration>(left, std::chrono::milliseconds(pump_slice_ms)));
      st_.pump(st_.keys);
    }
  }

  // No picture in the terminal yet: graphics cannot start.
  bool open_graphics() override { return false; }
  void close_graphics() override {}
  void present(const Screen&) override {}

 private:
  TermState st_;
};

}  // namespace

std::unique_ptr<Platform> open_term(int in_fd, int out_fd) {
  return std::make_unique<Term>(in_fd, out_fd);
}

std::unique_ptr<Platform> open_term() {
  return open_term(STDIN_FILENO, STDOUT_FILENO);
}

}  // namespace eq
