// libFuzzer target: arbitrary bytes as an equation text, explained and given
// its hint line, as eqtool and the menu do; the sanitizers catch a read
// outside the text. For texts of the characters that matter, what explain
// says takes no part is taken at its word: those characters made into "."
// (which only ends a number) must give both sides the same values at a few
// points, zeros among them. Any difference aborts.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "eqn/equation.h"
#include "eqn/explain.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

std::size_t number_at(std::string_view s, std::size_t& i) {
  std::size_t n = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9')
    n = n * 10 + static_cast<std::size_t>(s[i++] - '0');
  return n;
}

// The text with every character that a "no part" line names made into ".".
// Those lines read '"PIECE" at A' or '"PIECE" at A-B', positions from 1.
std::string without_no_part(const std::string& text, const std::string& explained) {
  std::string out = text;
  constexpr std::string_view head = "  no part: ";
  for (std::size_t at = explained.find(head); at != std::string::npos;
       at = explained.find(head, at + 1)) {
    const std::string_view line(explained.data() + at + head.size(),
                                explained.find('\n', at) - at - head.size());
    for (std::size_t i = 0; i < line.size();) {
      const std::size_t close = line.find('"', i + 1);  // the pieces hold no '"'
      check(line[i] == '"' && close != std::string_view::npos);
      check(line.substr(close, 5) == "\" at ");
      const std::string_view piece = line.substr(i + 1, close - i - 1);
      i = close + 5;
      const std::size_t from = number_at(line, i);
      std::size_t to = from;
      if (i < line.size() && line[i] == '-') to = number_at(line, ++i);
      check(from >= 1 && from <= to && to <= text.size());
      check(piece == std::string_view(text).substr(from - 1, to - from + 1));
      for (std::size_t k = from - 1; k < to; ++k) out[k] = '.';
      if (i < line.size()) {
        check(line.substr(i, 2) == ", ");
        i += 2;
      }
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The text as it may come: maybe with a NUL inside.
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool readable = data[0] & 1;
  // Half of the inputs read their bytes through an alphabet of the
  // characters that matter, so that mutations make texts with pairs more often.
  if (readable) {
    constexpr char alphabet[] = "((()))xyXY0123456789+-*/%^=.(x)(y)1sin,0";
    for (char& c : text) c = alphabet[static_cast<unsigned char>(c) % (sizeof alphabet - 1)];
  }
  const eq::Explained e = eq::explain_equation(text, eq::as_typed);
  check(!e.text.empty() && e.text.back() == '\n');
  const std::string h = eq::hint_line(text, eq::as_typed);
  check(h.empty() || h.rfind("Hint: ", 0) == 0);
  if (!readable || !e.drawable) return 0;

  const std::string plain = without_no_part(text, e.text);
  const eq::SideTexts a = eq::split_equation(text), b = eq::split_equation(plain);
  for (const auto& [was, now] : {std::pair{a.left, b.left}, std::pair{a.right, b.right}}) {
    eq::Side sa, sb;
    check(eq::compile_side(was, sa) == eq::Fault::none);
    check(eq::compile_side(now, sb) == eq::Fault::none);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{3, 4}, std::pair{-5, 0}, std::pair{0, 7},
                               std::pair{2147483647, -2}})
      check(eq::run_side(sa, x, y) == eq::run_side(sb, x, y));
  }
  return 0;
}
