// main1 and draw_figures; see raster.h. Here a window is checked and sized,
// the figures are compiled (or taken from the cache), and the walk of
// stripes.h draws them.
#include "graphics/raster.h"

#include <bit>
#include <string_view>
#include <utility>
#include <vector>

#include "eqn/wrap.h"
#include "graphics/pool.h"
#include "graphics/stripes.h"

namespace eq {

namespace {

// Figures the cache keeps beyond those of the last two redraws (about 300 KB):
// texts edited away or drawn once are given up then, while a store of any
// length is compiled only once.
constexpr std::size_t max_compiled = 256;

// endx - startx + 1 (or starty - endy + 1), wrapping modulo 2^32.
std::int32_t wrap_width(std::int32_t lo, std::int32_t hi) {
  return wrap_add(wrap_sub(hi, lo), 1);
}

// The length of the text in a field of `cap` bytes that need not hold a NUL.
std::size_t field_len(const char* s, std::size_t cap) {
  std::size_t n = 0;
  while (n < cap && s[n] != '\0') ++n;
  return n;
}

RasterCache::Compiled& compile_into(RasterCache::Compiled& k, std::string_view text, float blur) {
  k.fault = compile_equation(text, blur, k.e);
  return k;
}

// The compiled figure of text and blur, compiled now unless the cache has it,
// marked as used by the current generation. The cache does not move its
// entries, so what it gives stays put while more are added.
const RasterCache::Compiled& compiled(RasterCache& cache, std::string_view text, float blur) {
  std::string key(text);
  const auto bits = std::bit_cast<std::uint32_t>(blur);
  for (int i = 0; i < 4; ++i) key.push_back(static_cast<char>(bits >> (8 * i)));
  const auto [at, fresh] = cache.figs.try_emplace(std::move(key));
  RasterCache::Compiled& c = at->second;
  if (fresh) {
    compile_into(c, text, blur);
    ++cache.compiles;
  }
  if (fresh || c.used != cache.generation) {  // a fresh entry's 0 may be the generation
    c.used = cache.generation;
    ++cache.used_now;
  }
  return c;
}

}  // namespace

Unfit size_window(int scrw, int scrh, std::int32_t startx, std::int32_t starty, std::int32_t endx,
                  std::int32_t endy, Sized& out) {
  const float scrptsx = static_cast<float>(scrw);
  const float scrptsy = static_cast<float>(scrh);
  const std::int32_t width = wrap_width(startx, endx);
  const std::int32_t height = wrap_width(endy, starty);
  const float spaceptsx = static_cast<float>(width);
  const float spaceptsy = static_cast<float>(height);
  if (spaceptsx == 0 || spaceptsy == 0) return Unfit::distorted;
  const float ratiox = scrptsx / spaceptsx;
  const float ratioy = scrptsy / spaceptsy;
  if (ratiox < 0 || ratioy < 0) return Unfit::inverted;
  out = {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), ratiox, ratioy};
  return Unfit::none;
}

void next_generation(RasterCache& cache) {
  const std::size_t kept = cache.used_now;  // the redraw that ends now is kept whole
  ++cache.generation;  // wraps after 2^32 redraws: a figure then taken for a recent one is kept
                       // longer
  cache.used_now = 0;
  if (cache.figs.size() - kept > max_compiled)
    std::erase_if(cache.figs, [&](const auto& e) { return e.second.used != cache.generation - 1; });
}

Drawn main1(const Canvas& canvas, std::int32_t startx, std::int32_t starty, std::int32_t endx,
            std::int32_t endy, const char* eqn, float blurerror, std::int16_t color) {
  Sized s;
  if (const Unfit u = size_window(Screen::width, Screen::height, startx, starty, endx, endy, s);
      u != Unfit::none)
    return Drawn{0, Fault::none, u, 1};
  Equation e;
  const Fault f = compile_equation(std::string_view(eqn, field_len(eqn, 201)), blurerror, e);
  if (f != Fault::none) return Drawn{0, f, Unfit::none, 0};
  const Drawable fig{&e, static_cast<std::uint8_t>(color & 15)};
  walk_window(canvas, &fig, 1, false, startx, starty, s.width, s.height, s.ratiox, s.ratioy);
  return Drawn{1, Fault::none, Unfit::none, 0};
}

Drawn draw_figures(const Canvas& canvas, std::int32_t startx, std::int32_t starty,
                   std::int32_t endx, std::int32_t endy, std::span<const Figure> figs, bool clear) {
  Sized s;
  if (const Unfit u = size_window(Screen::width, Screen::height, startx, starty, endx, endy, s);
      u != Unfit::none) {
    if (clear) clear_screen(canvas.screen);
    return Drawn{0, Fault::none, u, figs.size()};
  }
  // Sleeping workers wake while the figures compile.
  if (on_pool(canvas, s.width, s.height, figs.size(), clear)) canvas.pool->wake();
  // Compiled up to the first figure that does not compile: the ones before it
  // are drawn together, and its fault is what stops the list.
  std::vector<RasterCache::Compiled> local(canvas.cache ? 0 : figs.size());
  std::vector<Drawable> ready;
  ready.reserve(figs.size());
  Fault fault = Fault::none;
  for (std::size_t i = 0; i < figs.size(); ++i) {
    const Figure& f = figs[i];
    const std::string_view text(f.eqn, field_len(f.eqn, 201));
    const RasterCache::Compiled& c =
        canvas.cache ? compiled(*canvas.cache, text, f.blur) : compile_into(local[i], text, f.blur);
    if (c.fault != Fault::none) {
      fault = c.fault;
      break;
    }
    ready.push_back({&c.e, static_cast<std::uint8_t>(f.color & 15)});
  }
  if (clear) clear_text(canvas.screen);
  if (!ready.empty() || clear)
    walk_window(canvas, ready.data(), ready.size(), clear, startx, starty, s.width, s.height,
                s.ratiox, s.ratioy);
  return Drawn{ready.size(), fault, Unfit::none, 0};
}

}  // namespace eq
