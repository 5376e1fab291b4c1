// A back end for tests: keys and pointer events come from a queue the test fills, console bytes
// are recorded, the clock is virtual (delay advances it, nothing sleeps) and
// the tone is recorded as start, frequency and end on that clock.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/screen.h"
#include "platform/platform.h"

namespace eq {

struct Tone {
  std::uint64_t start_ms;
  std::uint64_t end_ms;  // valid once the tone has stopped
  unsigned hz;
};

class ScriptPlatform final : public Platform {
 public:
  // Queues plain key codes, one per byte.
  void keys(std::string_view bytes);
  // Queues a key without a character: 0, then its extended code.
  void ext(int code);
  // Queues a pointer event over pixel (x, y) of the screen (-1, -1: outside
  // the picture); amount as Pointer has it.
  void pointer(Pointer::Kind kind, int x, int y, std::int32_t amount = 0);
  // Queues a typed line: its bytes, then Enter.
  void type(std::string_view line);

  void clear_text() override;
  void write_text(std::string_view cp437) override;
  // Records the UTF-8 form of the glyphs, as the terminal shows them, so a
  // test sees that no byte of such text was written as a control.
  void write_glyphs(std::string_view cp437) override;
  // Passes over pointer events, which are dropped.
  int read_key() override;
  int read_input(Pointer& p) override;
  void sound(unsigned hz) override;
  void nosound() override;
  void delay(unsigned ms) override;
  bool open_graphics() override;
  void close_graphics() override;
  void present(const Screen& s) override;
  // Records the status line joined; ignored, as in the terminal, while
  // graphics is off.
  void status(const Status& parts) override;
  // The virtual clock, moved on by tick_ms at every reading.
  std::uint64_t now_ms() override;

  std::deque<int> queue;       // keys not read yet
  std::string out;             // every byte written in text mode (glyph runs as UTF-8)
  int clears = 0;              // clear_text calls
  int key_reads = 0;           // read_key calls that returned a key
  int pointer_reads = 0;       // read_input calls that returned a pointer event
  std::uint64_t clock_ms = 0;  // the virtual clock
  std::vector<Tone> tones;
  bool sounding = false;    // the last tone has not stopped yet
  bool graphics_ok = true;  // whether open_graphics succeeds
  bool graphics_open = false;
  int opens = 0;
  int presents = 0;
  Screen shown;                       // the screen as last presented
  std::vector<std::string> statuses;  // every status shown, in order
  std::uint64_t tick_ms = 0;          // how far each now_ms reading moves the clock
};

}  // namespace eq
