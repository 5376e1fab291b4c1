// Palette PNGs through libpng, written to memory; see png.h. Sixteen colours
// fit in four bits a pixel, and a picture of figures is mostly long runs of
// one colour, which zlib's fastest level packs well in little time, with
// run-length matching for a file of the screen. A row the caller says repeats the one above goes
// with the filter "up", which makes it all zeros; every other row goes unfiltered, as filters do
// not help palette codes. libpng reports an error by a longjmp back into encode_png(), so every
// object there with a destructor is made before its setjmp, and the frames the jump crosses hold
// none.
#include "graphics/png.h"

#include <png.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <new>

namespace eq {

namespace {

// Errors end in the setjmp of encode_png(); the caller tells the user, so
// libpng prints nothing itself.
[[noreturn]] void on_error(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp) {}

void on_write(png_structp png, png_bytep data, std::size_t n) {
  auto& out = *static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  bool ok = true;
  try {
    out.insert(out.end(), data, data + n);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) png_error(png, "out of memory");  // outside the handler: the jump leaves no exception
}
void on_flush(png_structp) {}

// Row y of the screen's codes, as they are; no row is said to repeat, so a
// file holds only unfiltered rows.
bool screen_row(const void* ctx, int y, std::uint8_t* codes) {
  const Screen& s = *static_cast<const Screen*>(ctx);
  const std::uint8_t* px = s.px.data() + static_cast<std::size_t>(y) * Screen::width;
  for (int x = 0; x < Screen::width; ++x) codes[x] = px[x] & 15;
  return false;
}

}  // namespace

bool encode_png(int w, int h, const PngRows& rows, PngMatch match, std::vector<std::uint8_t>& out) {
  out.clear();
  std::vector<std::uint8_t> codes, packed;
  try {
    codes.resize(static_cast<std::size_t>(w));
    packed.resize((static_cast<std::size_t>(w) + 1) / 2);  // two pixels a byte, the left one high
  } catch (const std::bad_alloc&) {
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    out.clear();
    return false;
  }
  png_set_write_fn(png, &out, on_write, on_flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 4,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::array<png_color, palette.size()> colours{};
  for (std::size_t i = 0; i < palette.size(); ++i)
    colours[i] =
        png_color{static_cast<png_byte>(palette[i] >> 16), static_cast<png_byte>(palette[i] >> 8),
                  static_cast<png_byte>(palette[i])};
  png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  // Both filters from the start, so that libpng keeps the row above for
  // "up"; each row then picks the one it takes.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE | PNG_FILTER_UP);
  png_set_compression_level(png, 1);
  png_set_compression_strategy(png, match == PngMatch::runs ? Z_RLE : Z_DEFAULT_STRATEGY);
  png_write_info(png, info);
  const std::size_t n = codes.size();
  for (int y = 0; y < h; ++y) {
    const bool same = rows.row(rows.ctx, y, codes.data());
    if (!same) {
      for (std::size_t x = 0; x + 1 < n; x += 2)
        packed[x / 2] = static_cast<png_byte>(codes[x] << 4 | codes[x + 1]);
      if (n % 2 != 0) packed[n / 2] = static_cast<png_byte>(codes[n - 1] << 4);
    }
    // From the second row on, when libpng has kept the row above. The first
    // goes under both filters, where "up" over the zeros before it makes
    // the same bytes as "none", and libpng keeps "none" on a tie.
    if (y > 0) png_set_filter(png, PNG_FILTER_TYPE_BASE, same ? PNG_FILTER_UP : PNG_FILTER_NONE);
    png_write_row(png, packed.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool write_png(const Screen& s, std::FILE* f) {
  std::vector<std::uint8_t> bytes;
  bool ok =
      encode_png(Screen::width, Screen::height, PngRows{screen_row, &s}, PngMatch::runs, bytes) &&
      std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fflush(f) != 0 || std::ferror(f)) ok = false;
  return ok;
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
