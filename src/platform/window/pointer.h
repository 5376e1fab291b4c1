// Translation of SDL's mouse, wheel and touch events in the window to the
// program's pointer events on the key queue. The window's renderer has a
// logical size of 640 x 480, so SDL hands mouse positions over already in
// screen pixels (its scale and centring undone) and touch positions as
// fractions of the screen; what lies outside it is no pixel.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>

namespace eq {

struct PointerState {
  int x = -1, y = -1;  // the pixel last under the mouse, -1 outside the picture
  // A move or a pinch not queued yet: the events of one pump that follow
  // each other are one, so a busy view draws once for all of them.
  bool moved = false;
  std::uint32_t buttons = 0;
  bool pinching = false;
  std::int64_t scale = 65536;  // the pinches of this pump, multiplied
  int px = -1, py = -1;        // where they are centred
  // The two fingers a pinch follows, in fractions of the screen.
  struct Finger {
    SDL_FingerID id = 0;
    bool down = false;
    float x = 0, y = 0;
  } fingers[2];
};

// The pixel of a position of a direction whose screen is `size` pixels:
// -1 outside it.
int screen_pixel(int v, int size);

// Takes one SDL event of the pointer (mouse, wheel, touch, the mouse leaving
// the window); false when e is none of these.
bool pointer_event(PointerState& s, const SDL_Event& e, std::deque<int>& keys);

// Queues the move or pinch still held back; call it before queuing anything
// else and at the end of a pump.
void flush_pointer(PointerState& s, std::deque<int>& keys);

}  // namespace eq
