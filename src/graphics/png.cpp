// The screen as a palette PNG; see png.h. libpng's simplified API reports
// errors through its result, so no longjmp crosses this code.
#include "graphics/png.h"

#include <png.h>

#include <array>
#include <cstdio>

namespace eq {

bool write_png(const Screen& s, std::FILE* f) {
  std::array<std::uint8_t, 16 * 3> map{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    map[i * 3] = static_cast<std::uint8_t>(palette[i] >> 16);
    map[i * 3 + 1] = static_cast<std::uint8_t>(palette[i] >> 8);
    map[i * 3 + 2] = static_cast<std::uint8_t>(palette[i]);
  }
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = Screen::width;
  img.height = Screen::height;
  img.format = PNG_FORMAT_RGB_COLORMAP;  // one byte per pixel: its colour code
  img.colormap_entries = static_cast<png_uint_32>(palette.size());
  int ok = png_image_write_to_stdio(&img, f, 0, s.px.data(), Screen::width, map.data());
  if (std::fflush(f) != 0 || std::ferror(f)) ok = 0;
  if (!ok) png_image_free(&img);
  return ok != 0;
}

bool write_png(const Screen& s, const std::string& path) {
  // "e": the file's descriptor is closed on exec, so no child process of
  // the program inherits it.
  std::FILE* f = std::fopen(path.c_str(), "wbe");
  if (f == nullptr) return false;
  bool ok = write_png(s, f);
  if (std::fclose(f) != 0) ok = false;
  if (!ok) std::remove(path.c_str());  // no half-written picture left behind
  return ok;
}

}  // namespace eq
