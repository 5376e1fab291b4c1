// The test back end; see script.h.
#include "platform/script/script.h"

#include "graphics/cp437.h"
#include "platform/queue.h"

namespace eq {

void ScriptPlatform::keys(std::string_view bytes) {
  // Through unsigned char, since a signed char would turn bytes from 0x80 up into negative codes.
  for (char ch : bytes) queue.push_back(static_cast<unsigned char>(ch));
}

void ScriptPlatform::ext(int code) {
  // The reader gets the two codes from two separate reads, so one such key adds 2 to key_reads.
  queue.push_back(0);
  queue.push_back(code);
}

void ScriptPlatform::pointer(Pointer::Kind kind, int x, int y, std::int32_t amount) {
  push_pointer(queue,
               Pointer{kind, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), amount});
}

void ScriptPlatform::type(std::string_view line) {
  keys(line);
  queue.push_back(13);
}

// The test sees a clear as a form feed in the transcript, so that what each
// menu pass printed can be told apart.
void ScriptPlatform::clear_text() {
  ++clears;
  out.push_back('\f');
}

void ScriptPlatform::write_text(std::string_view cp437) {
  out.append(cp437);
}

void ScriptPlatform::write_glyphs(std::string_view cp437) {
  out.append(cp437_glyphs_to_utf8(cp437));
}

int ScriptPlatform::read_key() {
  int k = 0;
  // Pointer events left alone in the queue are used up before this throws.
  if (!take_key(queue, k)) throw EndOfInput{};
  ++key_reads;
  return k;
}

int ScriptPlatform::read_input(Pointer& p) {
  // take_input needs a queue that is not empty.
  if (queue.empty()) throw EndOfInput{};
  const int k = take_input(queue, p);
  if (k == key::pointer)
    ++pointer_reads;
  else
    ++key_reads;
  return k;
}

void ScriptPlatform::sound(unsigned hz) {
  // Ends a running tone first, while it is still the last entry: sound(440) at 0, delay(50),
  // sound(880) records 440 from 0 to 50.
  nosound();
  tones.push_back({clock_ms, clock_ms, hz});
  sounding = true;
}

void ScriptPlatform::nosound() {
  // Without this a second nosound would move the recorded end, and one before any tone would touch
  // an empty vector.
  if (!sounding) return;
  tones.back().end_ms = clock_ms;
  sounding = false;
}

void ScriptPlatform::delay(unsigned ms) {
  clock_ms += ms;
}

bool ScriptPlatform::open_graphics() {
  if (!graphics_ok) return false;
  graphics_open = true;
  ++opens;
  return true;
}

void ScriptPlatform::close_graphics() {
  graphics_open = false;
}

void ScriptPlatform::present(const Screen& s) {
  ++presents;
  shown = s;
}

void ScriptPlatform::status(const Status& parts) {
  if (graphics_open) statuses.push_back(join_status(parts));
}

std::uint64_t ScriptPlatform::now_ms() {
  // Moves before it reads: from 0 with tick_ms 5, the first reading is 5.
  clock_ms += tick_ms;
  return clock_ms;
}

}  // namespace eq
