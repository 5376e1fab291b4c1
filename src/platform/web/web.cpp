// The web back end. The page script (web/page.js) keeps the terminal, the
// canvas, the typed bytes and the audio, and web/pointer.js the pointer over
// the canvas; this side calls them through small JavaScript functions and
// waits on their promises, so the program above stays one blocking loop. A long redraw gives the
// page a turn now and then, at the clock reads its progress makes, so the tab never stops
// answering.
#include "platform/web/web.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "graphics/cp437.h"
#include "graphics/screen.h"
#include "platform/queue.h"
#include "platform/term/decode.h"
#include "platform/term/picture.h"

namespace eq {

namespace {

// clang-format off
EM_JS(void, js_write, (const char* p, int n), {
  eqweb.write(HEAPU8.slice(p, p + n));
});
// Resolves once typed bytes are waiting (1) or after ms (0); ms < 0 waits
// for bytes only. 2: the program is to end (another tab took the store).
EM_ASYNC_JS(int, js_wait_input, (int ms), {
  return await eqweb.waitInput(ms);
});
EM_JS(int, js_stopped, (), {
  return eqweb.stopped() ? 1 : 0;
});
// Typed bytes up to the first pointer event queued after them.
EM_JS(int, js_take_input, (char* buf, int cap), {
  const got = eqweb.takeInput(cap);
  HEAPU8.set(got, buf);
  return got.length;
});
// The pointer event at the front of the page's input, as its kind, x, y and
// amount in out[0..3]; 0 when typed bytes or nothing are at the front.
EM_JS(int, js_take_pointer, (std::int32_t* out), {
  const p = eqweb.takePointer();
  if (!p) return 0;
  HEAP32.set([p.kind, p.x, p.y, p.amount], out >> 2);
  return 1;
});
EM_ASYNC_JS(void, js_sleep, (int ms), {
  await new Promise(done => setTimeout(done, ms));
});
EM_JS(void, js_graphics, (int on), {
  eqweb.graphics(on !== 0);
});
// Lets the page run its queued work (paint, keys, clicks) and comes back.
EM_ASYNC_JS(void, js_turn, (), {
  await eqweb.turn();
});
EM_JS(void, js_present, (const std::uint8_t* rgba, int w, int h), {
  eqweb.present(HEAPU8.subarray(rgba, rgba + 4 * w * h), w, h);
});
// The size in device pixels at which the page shows the screen now.
EM_JS(int, js_room_w, (), {
  return eqweb.room().w;
});
EM_JS(int, js_room_h, (), {
  return eqweb.room().h;
});
EM_JS(void, js_sound, (unsigned hz), {
  eqweb.sound(hz);
});
EM_JS(void, js_nosound, (), {
  eqweb.nosound();
});
EM_JS(void, js_view_status, (const char* p, int n), {
  eqweb.viewStatus(UTF8ToString(p, n));
});
EM_JS(void, js_ended, (int status), {
  eqweb.finish(status);
});
EM_ASYNC_JS(void, js_open_store, (), {
  await eqweb.openStore(FS, IDBFS);
});
// clang-format on

class Web final : public Platform {
 public:
  Web() { dec_.tty = true; }  // xterm.js speaks as a terminal: ESC then a key is Alt+key

  void clear_text() override { put("\x1b[H\x1b[2J"); }
  void write_text(std::string_view cp437) override { put(cp437_to_utf8(cp437)); }
  void write_glyphs(std::string_view cp437) override { put(cp437_glyphs_to_utf8(cp437)); }

  int read_key() override {
    int k = 0;
    while (!take_key(keys_, k)) fill_keys();
    if (js_stopped()) throw EndOfInput{};  // keys typed before the store was taken go too
    turn_at_ = emscripten_get_now();
    return k;
  }
  int read_input(Pointer& p) override {
    while (keys_.empty()) fill_keys();
    if (js_stopped()) throw EndOfInput{};
    turn_at_ = emscripten_get_now();
    return take_input(keys_, p);
  }

  void sound(unsigned hz) override { js_sound(hz); }
  void nosound() override { js_nosound(); }
  void delay(unsigned ms) override {
    js_sleep(static_cast<int>(ms));
    turn_at_ = emscripten_get_now();
  }

  bool open_graphics() override {
    js_graphics(1);
    return true;
  }
  void close_graphics() override { js_graphics(0); }  // the page clears the status with it

  // At a whole factor the page enlarges the screen itself; smaller than the
  // screen (a phone), each shown pixel is lit when any pixel it stands for
  // is, so a line one pixel wide never vanishes.
  void present(const Screen& s) override {
    const int w = js_room_w(), h = js_room_h();
    if (w >= Screen::width && h >= Screen::height) {
      for (std::size_t i = 0; i < s.px.size(); ++i) put_rgba(i, s.px[i]);
      js_present(rgba_.data(), Screen::width, Screen::height);
      return;
    }
    const Placement at = place_picture(std::max(w, 1), std::max(h, 1));
    if (at.w != shrunk_.w || at.h != shrunk_.h) shrunk_ = resample(at.w, at.h);
    row_.resize(static_cast<std::size_t>(at.w));
    for (int y = 0; y < at.h; ++y) {
      if (!same_as_above(shrunk_, y)) resample_row(s, shrunk_, y, row_.data());
      for (int x = 0; x < at.w; ++x)
        put_rgba(static_cast<std::size_t>(y) * static_cast<std::size_t>(at.w) +
                     static_cast<std::size_t>(x),
                 row_[static_cast<std::size_t>(x)]);
    }
    js_present(rgba_.data(), at.w, at.h);
  }

  // The line goes above the canvas, in the page's bar, not over the picture.
  void status(const Status& parts) override {
    const std::string utf8 = cp437_to_utf8(join_status(parts));
    js_view_status(utf8.data(), static_cast<int>(utf8.size()));
  }

  // The walk reads the clock between runs of columns to tell its progress:
  // there the page gets a turn once turn_ms have passed without one, so it
  // paints the progress and takes keys (queued in order for the program).
  std::uint64_t now_ms() override {
    const double now = emscripten_get_now();
    if (now - turn_at_ >= turn_ms) {
      js_turn();
      turn_at_ = emscripten_get_now();
    }
    return static_cast<std::uint64_t>(now);
  }

 private:
  static constexpr double turn_ms = 40;  // a piece of the walk may run on a little past it

  void put_rgba(std::size_t i, std::uint8_t code) {
    const std::uint32_t c = palette[code & 15];
    rgba_[4 * i] = static_cast<std::uint8_t>(c >> 16);
    rgba_[4 * i + 1] = static_cast<std::uint8_t>(c >> 8);
    rgba_[4 * i + 2] = static_cast<std::uint8_t>(c);
    rgba_[4 * i + 3] = 255;
  }

  void put(std::string_view utf8) { js_write(utf8.data(), static_cast<int>(utf8.size())); }

  // Waits for typed bytes and decodes them; a sequence left unfinished gets
  // the decoder's wait for the rest, then counts as it stands. A wait that
  // ran out while nobody read (a redraw) ends the sequence before anything
  // more is taken: the bytes queued since came after its wait, so they are
  // keys of their own (ESC, then a key typed later, is not Alt).
  void fill_keys() {
    const bool waiting = decode_waiting(dec_);
    const double since = emscripten_get_now() - last_byte_ms_;
    if (waiting && since >= decode_wait_ms) {
      decode_timeout(dec_, keys_);
      return;
    }
    const int left = waiting ? static_cast<int>(decode_wait_ms - since) + 1 : -1;
    const int got = js_wait_input(left);
    if (got == 2) throw EndOfInput{};  // the store is another tab's now: end as ESC does
    if (got == 0) {
      decode_timeout(dec_, keys_);
      return;
    }
    // Everything queued is taken at once, so that no sequence is cut by the
    // buffer's end and left held while the program is busy. A pointer event
    // ends a sequence left unfinished before it: the rest of a key's bytes
    // come in one piece from the terminal, so a lone ESC there was a key.
    char buf[4096];
    for (;;) {
      const int n = js_take_input(buf, static_cast<int>(sizeof buf));
      decode(dec_, std::string_view(buf, static_cast<std::size_t>(n)), keys_);
      if (n > 0) last_byte_ms_ = emscripten_get_now();
      if (n == static_cast<int>(sizeof buf)) continue;
      std::int32_t got_p[4];
      if (!js_take_pointer(got_p)) break;
      if (decode_waiting(dec_)) decode_timeout(dec_, keys_);
      push_pointer(
          keys_, Pointer{static_cast<Pointer::Kind>(got_p[0]), static_cast<std::int16_t>(got_p[1]),
                         static_cast<std::int16_t>(got_p[2]), got_p[3]});
    }
  }

  Decoder dec_;
  double last_byte_ms_ = 0;  // when the last bytes were taken
  double turn_at_ = 0;       // when the page last had a turn
  std::deque<int> keys_;
  std::vector<std::uint8_t> rgba_ = std::vector<std::uint8_t>(Screen::width * Screen::height * 4);
  Resample shrunk_;                // the last size below the screen's
  std::vector<std::uint8_t> row_;  // one shown row's colour codes
};

}  // namespace

std::unique_ptr<Platform> open_web() {
  return std::make_unique<Web>();
}

void open_web_store() {
  js_open_store();
}

void web_ended(int status) {
  js_ended(status);
}

}  // namespace eq
