// The SDL2 window: a 640 x 480 streaming texture drawn with a logical size
// and integer scaling (nearest neighbour), so every screen pixel becomes an
// exact square of window pixels. Keys go through keys.h, the mouse and
// touch through pointer.h.
#include "platform/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/screen.h"
#include "platform/keycodes.h"
#include "platform/queue.h"
#include "platform/window/keys.h"
#include "platform/window/pointer.h"

namespace eq {

struct Window {
  SDL_Window* win = nullptr;
  SDL_Renderer* ren = nullptr;
  SDL_Texture* tex = nullptr;
  std::vector<std::uint32_t> argb = std::vector<std::uint32_t>(Screen::width * Screen::height);
  bool drop_text = false;  // the next text event belongs to a key already taken
  bool closing = false;    // a close request was turned into ESC; its SDL_QUIT is not
  PointerState pointer;
  bool pointer_on = false;  // pointer events are queued (else dropped)
};

namespace {

void render(Window& window) {
  SDL_SetRenderDrawColor(window.ren, 0, 0, 0, 255);
  SDL_RenderClear(window.ren);
  SDL_RenderCopy(window.ren, window.tex, nullptr, nullptr);
  SDL_RenderPresent(window.ren);
}

// The largest whole factor by which the screen fits the desktop, at least 1.
int scale_factor() {
  SDL_Rect r;
  if (SDL_GetDisplayUsableBounds(0, &r) != 0) return 1;
  return std::max(1, std::min(r.w / Screen::width, r.h / Screen::height));
}

void free_window(Window* window) {
  if (window->tex) SDL_DestroyTexture(window->tex);
  if (window->ren) SDL_DestroyRenderer(window->ren);
  if (window->win) SDL_DestroyWindow(window->win);
  delete window;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

}  // namespace

void WindowClose::operator()(Window* window) const {
  free_window(window);
}

namespace {

// Starts SDL's video for the display named in the environment; false when
// there is none or it cannot be reached.
bool start_video() {
  // Without a named driver SDL would fall back to an offscreen one and seem
  // to succeed with no display; an explicit SDL_VIDEODRIVER still wins.
  // Only the drivers whose display is named are tried: a client library
  // without its display prints complaints of its own.
  if (!std::getenv("SDL_VIDEODRIVER")) {
    std::string drivers;
    if (std::getenv("DISPLAY")) drivers = "x11";
    if (std::getenv("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
    if (drivers.empty()) return false;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");          // Ctrl+C stays the terminal's
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");  // square pixels, no blur
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");     // a plot is no video
  // A busy X server refuses a connection now and then; a display that is
  // really not there refuses at once, so a few tries cost little.
  int tries = 0;
  while (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (++tries == 4) {
      if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
      return false;
    }
    SDL_Delay(20);
  }
  return true;
}

}  // namespace

bool window_usable() {
  if (!start_video()) return false;
  const bool usable = SDL_GetNumVideoDisplays() > 0;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  return usable;
}

WindowPtr open_window() {
  if (!start_video()) return nullptr;
  WindowPtr window(new Window);
  const int k = scale_factor();
  window->win = SDL_CreateWindow("eqplot", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 Screen::width * k, Screen::height * k, SDL_WINDOW_RESIZABLE);
  if (!window->win) return nullptr;
  SDL_SetWindowMinimumSize(window->win, Screen::width, Screen::height);
  window->ren = SDL_CreateRenderer(window->win, -1, 0);
  if (!window->ren) window->ren = SDL_CreateRenderer(window->win, -1, SDL_RENDERER_SOFTWARE);
  if (!window->ren) return nullptr;
  SDL_RenderSetLogicalSize(window->ren, Screen::width, Screen::height);
  SDL_RenderSetIntegerScale(window->ren, SDL_TRUE);
  window->tex = SDL_CreateTexture(window->ren, SDL_PIXELFORMAT_ARGB8888,
                                  SDL_TEXTUREACCESS_STREAMING, Screen::width, Screen::height);
  if (!window->tex) return nullptr;
  SDL_StartTextInput();
  SDL_RaiseWindow(window->win);
  SDL_UpdateTexture(window->tex, nullptr, window->argb.data(), Screen::width * 4);
  render(*window);
  return window;
}

void show_window(Window& window, const Screen& s) {
  for (std::size_t i = 0; i < window.argb.size(); ++i)
    window.argb[i] = 0xFF000000u | palette[s.px[i] & 15];
  SDL_UpdateTexture(window.tex, nullptr, window.argb.data(), Screen::width * 4);
  render(window);
}

void title_window(Window& window, const std::string& utf8) {
  SDL_SetWindowTitle(window.win, utf8.c_str());
}

void pump_window(Window& window, std::deque<int>& keys) {
  std::deque<int> dropped;
  std::deque<int>& to = window.pointer_on ? keys : dropped;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (pointer_event(window.pointer, e, to)) continue;
    flush_pointer(window.pointer, to);  // whatever comes next follows the moves before it
    switch (e.type) {
      case SDL_KEYDOWN:
        window.drop_text = key_codes(e.key.keysym, keys);
        break;
      case SDL_TEXTINPUT:
        if (window.drop_text)
          window.drop_text = false;
        else
          text_codes(e.text.text, keys);
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          keys.push_back(key::esc);  // closing the window is ESC
          window.closing = true;
        } else if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
          push_pointer(to, Pointer{});  // the pointer left the picture
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                   e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          render(window);
        }
        break;
      case SDL_QUIT:
        if (!window.closing) keys.push_back(key::esc);
        window.closing = false;
        break;
      default:
        break;
    }
  }
  flush_pointer(window.pointer, to);
}

void pointer_window(Window& window, bool on) {
  window.pointer_on = on;
}

void close_window(WindowPtr& window, std::deque<int>& keys) {
  if (!window) return;
  pump_window(*window, keys);
  window.reset();
}

}  // namespace eq
