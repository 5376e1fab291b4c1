// The SDL2 window: a 640 x 480 streaming texture drawn with a logical size
// and integer scaling (nearest neighbour), so every screen pixel becomes an
// exact square of window pixels. Keys go through keys.h.
#include "platform/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/screen.h"
#include "platform/keycodes.h"
#include "platform/window/keys.h"

namespace eq {

struct Window {
  SDL_Window* win = nullptr;
  SDL_Renderer* ren = nullptr;
  SDL_Texture* tex = nullptr;
  std::vector<std::uint32_t> argb = std::vector<std::uint32_t>(Screen::width * Screen::height);
  bool drop_text = false;  // the next text event belongs to a key already taken
  bool closing = false;    // a close request was turned into ESC; its SDL_QUIT is not
};

namespace {

void render(Window& w) {
  SDL_SetRenderDrawColor(w.ren, 0, 0, 0, 255);
  SDL_RenderClear(w.ren);
  SDL_RenderCopy(w.ren, w.tex, nullptr, nullptr);
  SDL_RenderPresent(w.ren);
}

// The largest whole factor by which the screen fits the desktop, at least 1.
int scale_factor() {
  SDL_Rect r;
  if (SDL_GetDisplayUsableBounds(0, &r) != 0) return 1;
  return std::max(1, std::min(r.w / Screen::width, r.h / Screen::height));
}

void free_window(Window* w) {
  if (w->tex) SDL_DestroyTexture(w->tex);
  if (w->ren) SDL_DestroyRenderer(w->ren);
  if (w->win) SDL_DestroyWindow(w->win);
  delete w;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

}  // namespace

void WindowClose::operator()(Window* w) const {
  free_window(w);
}

WindowPtr open_window() {
  // Without a named driver SDL would fall back to an offscreen one and seem
  // to succeed with no display; an explicit SDL_VIDEODRIVER still wins.
  // Only the drivers whose display is named are tried: a client library
  // without its display prints complaints of its own.
  if (!std::getenv("SDL_VIDEODRIVER")) {
    std::string drivers;
    if (std::getenv("DISPLAY")) drivers = "x11";
    if (std::getenv("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
    if (drivers.empty()) return nullptr;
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
      return nullptr;
    }
    SDL_Delay(20);
  }
  WindowPtr w(new Window);
  const int k = scale_factor();
  w->win = SDL_CreateWindow("eqplot", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            Screen::width * k, Screen::height * k, SDL_WINDOW_RESIZABLE);
  if (!w->win) return nullptr;
  SDL_SetWindowMinimumSize(w->win, Screen::width, Screen::height);
  w->ren = SDL_CreateRenderer(w->win, -1, 0);
  if (!w->ren) w->ren = SDL_CreateRenderer(w->win, -1, SDL_RENDERER_SOFTWARE);
  if (!w->ren) return nullptr;
  SDL_RenderSetLogicalSize(w->ren, Screen::width, Screen::height);
  SDL_RenderSetIntegerScale(w->ren, SDL_TRUE);
  w->tex = SDL_CreateTexture(w->ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                             Screen::width, Screen::height);
  if (!w->tex) return nullptr;
  SDL_StartTextInput();
  SDL_RaiseWindow(w->win);
  SDL_UpdateTexture(w->tex, nullptr, w->argb.data(), Screen::width * 4);
  render(*w);
  return w;
}

void show_window(Window& w, const Screen& s) {
  for (std::size_t i = 0; i < w.argb.size(); ++i) w.argb[i] = 0xFF000000u | palette[s.px[i] & 15];
  SDL_UpdateTexture(w.tex, nullptr, w.argb.data(), Screen::width * 4);
  render(w);
}

void pump_window(Window& w, std::deque<int>& keys) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_KEYDOWN:
        w.drop_text = key_codes(e.key.keysym, keys);
        break;
      case SDL_TEXTINPUT:
        if (w.drop_text)
          w.drop_text = false;
        else
          text_codes(e.text.text, keys);
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          keys.push_back(key::esc);  // closing the window is ESC
          w.closing = true;
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                   e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          render(w);
        }
        break;
      case SDL_QUIT:
        if (!w.closing) keys.push_back(key::esc);
        w.closing = false;
        break;
      default:
        break;
    }
  }
}

void close_window(WindowPtr& w, std::deque<int>& keys) {
  if (!w) return;
  pump_window(*w, keys);
  w.reset();
}

}  // namespace eq
