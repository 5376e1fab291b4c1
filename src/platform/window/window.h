// The graphics screen in an SDL2 window on the user's desktop, with the keys
// pressed there translated to the program's key codes. Opens only when a
// real display (X11 or Wayland) can be reached.
#pragma once

#include <deque>
#include <memory>
#include <string>

namespace eq {

struct Screen;
struct Window;

struct WindowClose {
  void operator()(Window* window) const;
};
using WindowPtr = std::unique_ptr<Window, WindowClose>;

// Whether a window could open: a display can be reached. Opens none.
bool window_usable();

// A window showing a black 640 x 480 screen, scaled by the largest integer
// factor that fits the desktop; null when no display can be opened. The SDL
// video driver tried is x11 then wayland, unless SDL_VIDEODRIVER names one.
WindowPtr open_window();

// Shows the screen's pixels (its text is already drawn into them).
void show_window(Window& window, const Screen& s);

// Sets the window's title (UTF-8).
void title_window(Window& window, const std::string& utf8);

// Moves the keys pressed in the window since the last call to the back of
// keys, as key codes (0 then the extended code for keys without a character),
// and what the mouse or a finger did there, as pointer events among them
// once pointer_window turned them on; closing the window counts as ESC. Also repaints the window
// after it was uncovered or resized. Call it often while waiting for a key: it never blocks.
void pump_window(Window& window, std::deque<int>& keys);

// Whether pump_window queues pointer events; off when the window opens, so
// that a reader who asked for none gets keys alone.
void pointer_window(Window& window, bool on);

// Moves the pending keys into keys, then closes the window.
void close_window(WindowPtr& window, std::deque<int>& keys);

}  // namespace eq
