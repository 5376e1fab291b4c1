// The window's pointer events; see pointer.h. A mouse button's press and
// release, a wheel's notches and the last position before anything else are
// queued as they come; a run of moves (or of pinch steps) with nothing
// between them is one event, the last position (or the product of the steps).
#include "platform/window/pointer.h"

#include <algorithm>
#include <cmath>

#include "graphics/screen.h"
#include "platform/queue.h"

namespace eq {

namespace {

Pointer at(const PointerState& s, Pointer::Kind kind, std::int32_t amount) {
  return Pointer{kind, static_cast<std::int16_t>(s.x), static_cast<std::int16_t>(s.y), amount};
}

void place(PointerState& s, int x, int y) {
  s.x = screen_pixel(x, Screen::width);
  s.y = screen_pixel(y, Screen::height);
  if (s.x < 0 || s.y < 0) s.x = s.y = -1;
}

// The button bits of SDL's state as Pointer has them: left, middle, right.
std::uint32_t held(std::uint32_t sdl) {
  return (sdl & SDL_BUTTON_LMASK ? 1u : 0u) | (sdl & SDL_BUTTON_MMASK ? 2u : 0u) |
         (sdl & SDL_BUTTON_RMASK ? 4u : 0u);
}

float spread(const PointerState& s) {
  return std::hypot(s.fingers[0].x - s.fingers[1].x, s.fingers[0].y - s.fingers[1].y);
}

PointerState::Finger* finger(PointerState& s, SDL_FingerID id) {
  for (auto& f : s.fingers)
    if (f.down && f.id == id) return &f;
  return nullptr;
}

void touch(PointerState& s, const SDL_TouchFingerEvent& t, std::deque<int>& keys) {
  PointerState::Finger* f = finger(s, t.fingerId);
  if (t.type == SDL_FINGERDOWN && !f) {
    for (auto& g : s.fingers)
      if (!g.down) {
        g = {t.fingerId, true, t.x, t.y};
        break;
      }
    return;
  }
  if (!f) return;
  if (t.type == SDL_FINGERUP) {
    f->down = false;
    return;
  }
  if (!s.fingers[0].down || !s.fingers[1].down) {
    f->x = t.x;
    f->y = t.y;
    return;
  }
  const float before = spread(s);
  f->x = t.x;
  f->y = t.y;
  const float now = spread(s);
  if (before <= 0 || now <= 0) return;
  const auto mid = [](float a, float b, int size) {
    return screen_pixel(static_cast<int>(std::floor((a + b) / 2 * static_cast<float>(size))), size);
  };
  const int px = mid(s.fingers[0].x, s.fingers[1].x, Screen::width);
  const int py = mid(s.fingers[0].y, s.fingers[1].y, Screen::height);
  if (s.moved && !s.pinching) flush_pointer(s, keys);
  const std::int64_t step = std::llround(65536.0 * now / before);
  s.scale = s.pinching ? s.scale * step / 65536 : step;
  s.scale = std::min<std::int64_t>(std::max<std::int64_t>(s.scale, 1), INT32_MAX);
  s.pinching = s.moved = true;
  s.px = px < 0 || py < 0 ? -1 : px;
  s.py = px < 0 || py < 0 ? -1 : py;
}

}  // namespace

int screen_pixel(int v, int size) {
  return v >= 0 && v < size ? v : -1;
}

void flush_pointer(PointerState& s, std::deque<int>& keys) {
  if (!s.moved) return;
  if (s.pinching)
    push_pointer(keys,
                 Pointer{Pointer::Kind::pinch, static_cast<std::int16_t>(s.px),
                         static_cast<std::int16_t>(s.py), static_cast<std::int32_t>(s.scale)});
  else
    push_pointer(keys, at(s, Pointer::Kind::move, static_cast<std::int32_t>(s.buttons)));
  s.moved = s.pinching = false;
  s.scale = 65536;
}

bool pointer_event(PointerState& s, const SDL_Event& e, std::deque<int>& keys) {
  switch (e.type) {
    case SDL_MOUSEMOTION:
      // SDL also moves its mouse with the first finger on the screen; while
      // a second one is down the two are a pinch, and that motion would drag
      // the picture under it.
      if (e.motion.which == SDL_TOUCH_MOUSEID && s.fingers[0].down && s.fingers[1].down)
        return true;
      if (s.pinching) flush_pointer(s, keys);
      place(s, e.motion.x, e.motion.y);
      s.buttons = held(e.motion.state);
      s.moved = true;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      flush_pointer(s, keys);
      place(s, e.button.x, e.button.y);
      push_pointer(
          keys, at(s, e.type == SDL_MOUSEBUTTONDOWN ? Pointer::Kind::press : Pointer::Kind::release,
                   e.button.button));
      return true;
    case SDL_MOUSEWHEEL: {
      flush_pointer(s, keys);
      // A flipped wheel reports the other way round; away from the user is
      // positive either way.
      const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      if (notches != 0) push_pointer(keys, at(s, Pointer::Kind::wheel, notches));
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      touch(s, e.tfinger, keys);
      return true;
    default:
      return false;
  }
}

}  // namespace eq
