// The key queue a back end keeps: key codes 0 to 255 as they are read, and
// each pointer event as key::pointer followed by its four fields, so that
// keys and pointer events come out in the order they went in. Only whole
// entries are taken from the front.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/keycodes.h"
#include "platform/platform.h"

namespace eq {

inline void push_pointer(std::deque<int>& q, const Pointer& p) {
  q.push_back(key::pointer);
  q.push_back(static_cast<int>(p.kind));
  q.push_back(p.x);
  q.push_back(p.y);
  q.push_back(p.amount);
}

// Takes the next entry off the front of q, which is not empty: a key code,
// or key::pointer with the event in p.
inline int take_input(std::deque<int>& q, Pointer& p) {
  const int k = q.front();
  q.pop_front();
  if (k != key::pointer) return k;
  p.kind = static_cast<Pointer::Kind>(q.front());
  q.pop_front();
  p.x = static_cast<std::int16_t>(q.front());
  q.pop_front();
  p.y = static_cast<std::int16_t>(q.front());
  q.pop_front();
  p.amount = q.front();
  q.pop_front();
  return k;
}

// Takes the next key off q, passing over pointer events; false when q holds
// no key.
inline bool take_key(std::deque<int>& q, int& k) {
  Pointer p;
  while (!q.empty())
    if ((k = take_input(q, p)) != key::pointer) return true;
  return false;
}

}  // namespace eq
