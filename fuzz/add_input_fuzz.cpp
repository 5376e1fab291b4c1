// libFuzzer target: arbitrary bytes as the standard input of eqtool add -,
// half of them built from the characters of JSON and of equation lines; the
// sanitizers catch a read outside the input or a deep descent. Every record
// it makes, listed as list --json lists it and read back, is the same
// record: the two forms are each other's inverse. Any difference aborts.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tool/add_input.h"
#include "tool/blur.h"
#include "tool/json.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

bool same(const eq::eqns& a, const eq::eqns& b) {
  unsigned char x[eq::record_size], y[eq::record_size];
  eq::pack_record(a, x);
  eq::pack_record(b, y);
  return std::memcmp(x, y, eq::record_size) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) {
    constexpr char alphabet[] =
        "{}[],:\"\\ \n\t(x)=(y)0123456789.e-+nainf{\"text\": \"blur\": \"colour\": \"name\": "
        "\"index\": \\u00e9 LtRed null\xc3\xa9\xe2\x96\x88";
    for (char& c : text) c = alphabet[static_cast<unsigned char>(c) % (sizeof alphabet - 1)];
  }
  const eq::AddInput in = eq::read_add_input(text);
  if (!in.refused.empty()) return 0;
  for (const eq::eqns& r : in.recs) {
    check(std::memchr(r.eqn, '\0', eq::eqn_size) != nullptr);
    check(r.color >= 0 && r.color <= 15);
    const std::string blur = eq::blur_text(r.blur);
    const std::string line = "{\"text\": " + eq::json_text(std::string(r.eqn)) + ", \"blur\": \"" +
                             blur + "\", \"colour\": " + std::to_string(r.color) + "}";
    const eq::AddInput back = eq::read_add_input(line);
    check(back.refused.empty() && back.recs.size() == 1);
    // A signalling NaN comes back quiet, as list writes it.
    eq::eqns want = r;
    if (std::isnan(want.blur))
      want.blur = std::bit_cast<float>(std::bit_cast<std::uint32_t>(want.blur) | 0x400000u);
    check(same(back.recs[0], want));
  }
  return 0;
}
