// The screen as a palette PNG; see png.h. Sixteen colours fit in four bits a
// pixel, and a picture of figures is mostly long runs of one colour, which
// zlib's fastest level with run-length matching packs well in little time.
// The file is built in memory and handed over in one write: libpng's own
// writes come a chunk header, a palette entry or a CRC at a time, and on an
// unbuffered stream each was a system call of its own. libpng reports an
// error by a longjmp back into encode(), whose frame and the ones it crosses
// hold only values without destructors: the buffers belong to its caller.
#include "graphics/png.h"

#include <png.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace eq {

namespace {

// Errors end in the setjmp of encode(); the caller tells the user, so
// libpng prints nothing itself.
[[noreturn]] void on_error(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp) {}

// libpng's output: appended to the string its io pointer names. A failure to
// grow it is an error like any other, and no exception crosses libpng's C
// frames.
void on_write(png_structp png, png_bytep data, std::size_t n) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  bool grown = true;
  try {
    out->append(reinterpret_cast<const char*>(data), n);
  } catch (const std::bad_alloc&) {
    grown = false;
  }
  if (!grown) png_longjmp(png, 1);  // outside the handler: no exception is left open
}
void on_flush(png_structp) {}

// The buffers of a row: the bytes given to libpng, and the row's colour
// codes as written (scaled, with a 0 beside an odd last pixel).
struct Rows {
  std::vector<png_byte> packed;
  std::vector<std::uint8_t> wide;
};

bool encode(std::string& file, const Picture& p, Rows& rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &file, on_write, on_flush);
  const int w = p.width * p.scale, h = p.height * p.scale;
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 4,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::array<png_color, palette.size()> colours{};
  for (std::size_t i = 0; i < palette.size(); ++i)
    colours[i] =
        png_color{static_cast<png_byte>(palette[i] >> 16), static_cast<png_byte>(palette[i] >> 8),
                  static_cast<png_byte>(palette[i])};
  png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);  // filters do not help palette codes
  png_set_compression_level(png, 1);
  png_set_compression_strategy(png, Z_RLE);
  png_write_info(png, info);
  // Two pixels a byte, the left one high; an odd last one has 0 beside it.
  std::vector<png_byte>& row = rows.packed;
  std::vector<std::uint8_t>& wide = rows.wide;
  for (int y = 0; y < p.height; ++y) {
    // A row of the screen's own width is packed straight from the screen.
    const std::uint8_t* c = p.px + static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width);
    if (p.scale != 1 || p.width % 2 != 0) {
      picture_row(p, y, wide);
      wide.push_back(0);  // beside an odd last pixel
      c = wide.data();
    }
    // Plain pointers: a byte stored through the vectors' own would make the
    // compiler load their ends again at every byte.
    png_byte* out = row.data();
    const std::size_t n = row.size();
    for (std::size_t i = 0; i < n; ++i)
      out[i] = static_cast<png_byte>(((c[2 * i] & 15) << 4) | (c[2 * i + 1] & 15));
    for (int k = 0; k < p.scale; ++k) png_write_row(png, row.data());  // its rows are alike
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool png_bytes(const Picture& p, std::string& out) {
  const std::size_t w = static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.scale);
  Rows rows;
  rows.packed.resize((w + 1) / 2);
  rows.wide.reserve(w + 1);
  out.clear();
  return encode(out, p, rows);
}

bool write_png(const Picture& p, std::FILE* f) {
  std::string bytes;
  bool ok = png_bytes(p, bytes) && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fflush(f) != 0 || std::ferror(f)) ok = false;
  return ok;
}

bool write_png(const Screen& s, std::FILE* f) {
  return write_png(picture_of(s), f);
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
