// See random_stores.h. Each figure is made of small random numbers within a
// shape of its kind; a random tree is drawn from the test generator and kept
// only when it compiles and reads both x and y, since one free of either is
// decided from one line and a constant one passes everywhere or nowhere.
#include "random_stores.h"

#include <array>
#include <string_view>

#include "eqn/equation.h"
#include "stock_figures.h"
#include "support/gen_eqn.h"

namespace eq::stock {

namespace {

std::string num(Gen& g, std::int64_t lo, std::int64_t hi) {
  return std::to_string(gen_int(g, lo, hi));
}

std::string conic(Gen& g) {
  const std::string a = num(g, 1, 9), b = num(g, 1, 9), c = num(g, 0, 5);
  const char* sign = gen_int(g, 0, 1) ? "+" : "-";
  const char* mix = gen_int(g, 0, 1) ? "+" : "-";
  return "(((" + a + "*(x*x))" + sign + "(" + b + "*(y*y)))" + mix + "(" + c + "*(x*y)))=(" +
         num(g, 1000, 4000000) + ")";
}

std::string remainder(Gen& g) {
  const std::string m = num(g, 2, 120), n = num(g, 2, 120), r = num(g, 0, 3);
  switch (gen_int(g, 0, 3)) {
    case 0:
      return "(((x*x)+(y*y))%(" + m + "))=(" + r + ")";
    case 1:
      return "((x%(" + m + "))+(y%(" + n + ")))=(" + r + ")";
    case 2:
      return "((x*y)%(" + m + "))=(" + r + ")";
    default:
      return "((((x*x)*x)-(y*y))%(" + m + "))=(" + r + ")";
  }
}

std::string cubic(Gen& g) {
  const std::string a = num(g, 1, 9), d = num(g, 100, 5000), c = num(g, 0, 100000000);
  switch (gen_int(g, 0, 3)) {
    case 0:
      return "(y)=(((x*x)*x)/(" + d + "))";
    case 1:
      return "(((x*x)*x)-((" + a + "*(y*y))*y))=(" + c + ")";
    case 2:
      return "((y*(x*x))+((y*y)*y))=(" + c + ")";
    default:
      return "((((x*x)*x)/(" + d + "))-(y*y))=(" + num(g, 0, 10000) + ")";
  }
}

std::string division(Gen& g) {
  const std::string a = num(g, 2, 300), b = num(g, 2, 300), c = num(g, 0, 5000);
  switch (gen_int(g, 0, 3)) {
    case 0:
      return "((x*x)/(y))=(" + c + ")";
    case 1:
      return "((x/(" + a + "))*(y/(" + b + ")))=(" + c + ")";
    case 2:
      return "(y)=((x*x)/(" + num(g, 100, 100000) + "))";
    default:
      return "((x*y)/((x+y)+(" + a + ")))=(" + c + ")";
  }
}

bool reads_x_and_y(std::string_view s) {
  return s.find_first_of("xX") != s.npos && s.find_first_of("yY") != s.npos;
}

std::string tree(Gen& g) {
  for (;;) {
    std::string s = gen_equation(g);
    Equation e;
    if (s.size() <= max_text && s.find('\0') == s.npos && reads_x_and_y(s) &&
        compile_equation(s, 0, e) == Fault::none)
      return s;
  }
}

RandomStore make_store(Kind k) {
  Gen g(0x5eed0000u + static_cast<unsigned>(k));
  RandomStore st;
  for (int i = 0; i < 8; ++i) {
    switch (k) {
      case Kind::conics:
        st.texts.push_back(conic(g));
        break;
      case Kind::remainders:
        st.texts.push_back(remainder(g));
        break;
      case Kind::cubics:
        st.texts.push_back(cubic(g));
        break;
      case Kind::divisions:
        st.texts.push_back(division(g));
        break;
      case Kind::trees:
        st.texts.push_back(tree(g));
        break;
    }
  }
  st.figs = {figures[0], figures[1]};
  for (std::size_t i = 0; i < st.texts.size(); ++i) {
    // A remainder passes everywhere once the blur reaches its divisor, and
    // hides every figure before it: its blur stays small.
    const std::int64_t most = k == Kind::remainders ? 1 : 200;
    st.figs.push_back({st.texts[i].c_str(), static_cast<float>(gen_int(g, 0, most)),
                       static_cast<std::int16_t>(i % 15 + 1)});
  }
  return st;
}

}  // namespace

const char* kind_name(Kind k) {
  constexpr std::array<const char*, 5> names{"conics", "remainders", "cubics", "divisions",
                                             "trees"};
  return names[static_cast<std::size_t>(k)];
}

const RandomStore& random_store(Kind k) {
  static const std::array<RandomStore, 5> stores{
      make_store(Kind::conics), make_store(Kind::remainders), make_store(Kind::cubics),
      make_store(Kind::divisions), make_store(Kind::trees)};
  return stores[static_cast<std::size_t>(k)];
}

}  // namespace eq::stock
