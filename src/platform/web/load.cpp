// The check of a file the page is asked to load as the store: whole 207-byte
// records whose texts the figure view can draw and whose colours are codes.
// The page calls it before anything is replaced, and shows its answer.
#include <emscripten.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "eqn/check.h"

namespace {

constexpr std::size_t record_size = 207;
constexpr std::size_t text_size = 201;

// What is wrong with the store in b[0, n), or nothing when all of it loads.
std::string store_problem(const unsigned char* b, std::size_t n) {
  const std::size_t whole = n / record_size;
  for (std::size_t k = 0; k < whole; ++k) {
    const unsigned char* r = b + k * record_size;
    char where[96];
    std::snprintf(where, sizeof where, "record %zu (bytes %zu to %zu): ", k + 1, k * record_size,
                  k * record_size + record_size - 1);
    const void* nul = std::memchr(r, 0, text_size);
    if (nul == nullptr) return std::string(where) + "its text has no end within 201 bytes";
    const auto color = static_cast<std::int16_t>(static_cast<std::uint16_t>(r[201] | r[202] << 8));
    if (color < 0 || color > 15) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "its colour %d is not a code from 0 to 15", int{color});
      return where + std::string(buf);
    }
    const std::string_view text(
        reinterpret_cast<const char*>(r),
        static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - r));
    const eq::EqnCheck c = eq::check_equation(text);
    if (c.fault != eq::Fault::none) return where + eq::refusal_line(c);
  }
  if (n % record_size != 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "its last %zu bytes (from byte %zu) are a piece shorter than a record of 207",
                  n % record_size, whole * record_size);
    return buf;
  }
  return {};
}

}  // namespace

// For the page: the problem with the n bytes at b as text into out (cap
// bytes with its NUL), and its length; 0 when the file loads as it is.
extern "C" EMSCRIPTEN_KEEPALIVE int eqweb_store_problem(const unsigned char* b, int n, char* out,
                                                        int cap) {
  const std::string why = store_problem(b, static_cast<std::size_t>(n));
  const std::size_t len = std::min(why.size(), static_cast<std::size_t>(cap - 1));
  std::memcpy(out, why.data(), len);
  out[len] = '\0';
  return static_cast<int>(len);
}
