// libFuzzer target: arbitrary bytes read as ordinary arithmetic, in both
// superscript forms, and through the choice between as typed, read and
// refused; the sanitizers catch a read outside the text or a deep descent.
// A bracket form it writes is a fixed point: read again it comes out the
// same, and every character of it takes part, so it is stored as typed.
// Any difference aborts.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "eqn/eval.h"
#include "eqn/infix.h"
#include "eqn/typed.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  // Half of the inputs through the characters arithmetic is made of, so
  // that mutations make texts that read more often.
  if (data[0] & 1) {
    constexpr char alphabet[] = "xy0123456789+-*/%^=()  (x)2x-1\xfd";
    for (char& c : text) c = alphabet[static_cast<unsigned char>(c) % (sizeof alphabet - 1)];
  }
  const auto sup = data[0] & 2 ? eq::Superscripts::utf8 : eq::Superscripts::cp437;
  const eq::Infix r = eq::read_infix(text, sup);
  check(r.stop == eq::Stop::none ? !r.text.empty() : r.text.empty() && r.at <= text.size());
  const eq::Typed t = eq::read_typed(text, sup, eq::as_typed);
  check((t.how == eq::How::refused) == !t.refusal.empty());
  check(t.how == eq::How::refused || t.text.size() <= eq::max_text);
  if (r.stop != eq::Stop::none) return 0;
  const eq::Infix again = eq::read_infix(r.text, sup);
  check(again.stop == eq::Stop::none && again.text == r.text);
  if (t.how == eq::How::read_as) {
    check(t.text == r.text);
    const eq::Typed stored = eq::read_typed(t.text, sup, eq::as_typed);
    check(stored.how == eq::How::as_typed && stored.text == t.text);
  }
  return 0;
}
