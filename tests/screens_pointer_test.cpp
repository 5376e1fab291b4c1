// The window's pointer translation, fed SDL events made here: presses,
// releases, notches and moves in screen pixels, the moves of one pump queued
// as one and always before what follows them, and two fingers as a pinch.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "platform/keycodes.h"
#include "platform/queue.h"
#include "platform/window/pointer.h"

namespace {

using eq::Pointer;
using Kind = eq::Pointer::Kind;

SDL_Event motion(int x, int y, std::uint32_t state = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.state = state;
  return e;
}
SDL_Event button(bool down, int x, int y, std::uint8_t b = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.x = x;
  e.button.y = y;
  e.button.button = b;
  return e;
}
SDL_Event wheel(int y, bool flipped = false) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = y;
  e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  return e;
}
SDL_Event finger(std::uint32_t type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

struct Got {
  int code;
  Kind kind;
  int x, y, amount;
  bool operator==(const Got&) const = default;
};
std::vector<Got> drain(std::deque<int>& q) {
  std::vector<Got> v;
  while (!q.empty()) {
    Pointer p;
    const int k = eq::take_input(q, p);
    if (k == eq::key::pointer)
      v.push_back({k, p.kind, p.x, p.y, p.amount});
    else
      v.push_back({k, Kind::move, 0, 0, 0});
  }
  return v;
}
void PrintTo(const Got& g, std::ostream* os) {
  *os << "{" << g.code << " kind " << static_cast<int>(g.kind) << " at " << g.x << "," << g.y
      << " amount " << g.amount << "}";
}

constexpr int P = eq::key::pointer;

TEST(WindowPointer, ScreenPixelsAndWhatLiesOutside) {
  struct Case {
    int v, size, want;
  };
  const Case cases[] = {{0, 640, 0},     {639, 640, 639}, {640, 640, -1}, {-1, 640, -1},
                        {479, 480, 479}, {480, 480, -1},  {-30, 480, -1}};
  for (const Case& k : cases) EXPECT_EQ(eq::screen_pixel(k.v, k.size), k.want) << k.v;
}

// Each event in, with a flush where the pump would reach another event or
// its end; what the queue holds after each step.
TEST(WindowPointer, EventsInTheOrderTheyCameAndMovesMerged) {
  eq::PointerState s;
  std::deque<int> q;
  const auto in = [&](const SDL_Event& e) { EXPECT_TRUE(eq::pointer_event(s, e, q)); };
  in(motion(10, 20));
  in(motion(11, 21));
  in(motion(700, 20));  // off the screen's right
  in(motion(12, 22));
  in(button(true, 12, 22));
  in(motion(40, 30, SDL_BUTTON_LMASK));
  in(motion(50, 35, SDL_BUTTON_LMASK | SDL_BUTTON_RMASK));
  eq::flush_pointer(s, q);  // a key event came
  q.push_back('k');
  in(wheel(2));
  in(wheel(-1, true));
  in(wheel(0));
  in(button(false, 51, 36));
  in(motion(-5, 479));
  eq::flush_pointer(s, q);
  eq::flush_pointer(s, q);  // nothing more held back
  const std::vector<Got> want = {
      {P, Kind::press, 12, 22, 1}, {P, Kind::move, 50, 35, 5},  {'k', Kind::move, 0, 0, 0},
      {P, Kind::wheel, 50, 35, 2}, {P, Kind::wheel, 50, 35, 1}, {P, Kind::release, 51, 36, 1},
      {P, Kind::move, -1, -1, 0},
  };
  // The four moves before the press are one, at the last of them.
  std::vector<Got> got = drain(q);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), (Got{P, Kind::move, 12, 22, 0}));
  got.erase(got.begin());
  EXPECT_EQ(got, want);
  SDL_Event other{};
  other.type = SDL_KEYDOWN;
  EXPECT_FALSE(eq::pointer_event(s, other, q));
}

// Two fingers that move apart zoom in: the scale is their distance's growth
// since the last step, the steps of one pump multiplied, about their middle.
TEST(WindowPointer, TwoFingersPinch) {
  eq::PointerState s;
  std::deque<int> q;
  const auto in = [&](const SDL_Event& e) { EXPECT_TRUE(eq::pointer_event(s, e, q)); };
  in(finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f));
  in(finger(SDL_FINGERMOTION, 7, 0.2f, 0.5f));  // one finger alone: no pinch
  eq::flush_pointer(s, q);
  EXPECT_TRUE(q.empty());
  in(finger(SDL_FINGERDOWN, 9, 0.4f, 0.5f));             // 0.2 apart
  in(finger(SDL_FINGERMOTION, 9, 0.6f, 0.5f));           // 0.4 apart: twice
  in(finger(SDL_FINGERMOTION, 7, 0.0f, 0.5f));           // 0.6 apart: 1.5 times more
  SDL_Event dragged = motion(0, 240, SDL_BUTTON_LMASK);  // SDL's mouse, moved by finger 7
  dragged.motion.which = SDL_TOUCH_MOUSEID;
  in(dragged);  // no drag while two fingers pinch
  eq::flush_pointer(s, q);
  in(finger(SDL_FINGERMOTION, 7, 0.3f, 0.5f));  // 0.3 apart: half
  in(finger(SDL_FINGERUP, 9, 0.6f, 0.5f));
  in(finger(SDL_FINGERMOTION, 7, 0.1f, 0.5f));  // one finger again
  eq::flush_pointer(s, q);
  const std::vector<Got> want = {
      {P, Kind::pinch, 192, 240, 196608},  // the middle, x 0.3 of 640
      {P, Kind::pinch, 288, 240, 32768},
  };
  EXPECT_EQ(drain(q), want);
}

}  // namespace
