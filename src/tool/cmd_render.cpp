// eqtool render: one redraw of the figure view (clear, the two axes, every
// stored figure in order) into a 640 x 480 palette PNG. It runs the menu's
// own redraw over a silent back end: no beep, no screen, and messages are
// kept to be reported on standard error.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "eqn/equation.h"
#include "graphics/png.h"
#include "graphics/pool.h"
#include "menu/store.h"
#include "menu/view.h"
#include "platform/silent/silent.h"
#include "tool/escape.h"
#include "tool/tool.h"

namespace eq {

namespace {

struct RenderArgs {
  Camera cam;
  std::string file = "eqns.dat";
  std::string out;
};

bool int32_arg(const std::string& s, std::int32_t& v) {
  if (s.empty()) return false;
  errno = 0;
  char* e = nullptr;
  long long n = std::strtoll(s.c_str(), &e, 10);
  if (errno != 0 || *e != '\0' || n < INT32_MIN || n > INT32_MAX) return false;
  v = static_cast<std::int32_t>(n);
  return true;
}

bool parse(const Args& a, RenderArgs& r) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] == "--camera") {
      if (i + 4 >= a.size()) return false;
      if (!int32_arg(a[i + 1], r.cam.startx) || !int32_arg(a[i + 2], r.cam.starty) ||
          !int32_arg(a[i + 3], r.cam.endx) || !int32_arg(a[i + 4], r.cam.endy))
        return false;
      i += 4;
    } else if (a[i] == "--file" && i + 1 < a.size()) {
      r.file = a[++i];
    } else if (a[i] == "-o" && i + 1 < a.size()) {
      r.out = a[++i];
    } else {
      return false;
    }
  }
  return !r.out.empty();
}

// A printed message as one line: without the blanks and line feeds around it.
std::string trimmed(const std::string& s) {
  const char* blanks = " \t\r\n";
  std::size_t b = s.find_first_not_of(blanks);
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

// The first stored equation with a syntax error, as "N: TEXT: message".
std::string first_fault(Store& st) {
  eqns ss{};
  rewind_store(st);
  for (long n = 1; read_record(st, ss); ++n) {
    const std::string text(ss.eqn, strnlen(ss.eqn, eqn_size));
    Equation e;
    Fault f = compile_equation(text, ss.blur, e);
    if (f != Fault::none)
      return "equation " + std::to_string(n) + " (" + escape_text(text) +
             "): " + std::string(fault_message(f));
  }
  return "a syntax error";
}

}  // namespace

int tool_render(const Args& args) {
  RenderArgs r;
  if (!parse(args, r)) {
    std::fputs("usage: eqtool render [--camera SX SY EX EY] [--file F] -o OUT.png\n", stderr);
    return 2;
  }
  Store st;
  switch (open_store(st, r.file, Access::read)) {  // no lock: a running eqplot may hold it
    case OpenResult::ok:
      break;
    case OpenResult::in_use:  // readers take no lock, so none keeps them out
    case OpenResult::failed:
      std::fprintf(stderr, "eqtool: cannot open %s\n", r.file.c_str());
      return 1;
    case OpenResult::not_regular:
      std::fprintf(stderr, "eqtool: %s is not a regular file (%s)\n", r.file.c_str(),
                   st.kind.c_str());
      return 1;
  }
  SilentPlatform plat;
  // Text from the file is kept escaped, as eqtool prints every such text.
  plat.glyphs = escape_text;
  Pool pool;
  Ctx c(plat);
  c.pool = &pool;
  eqns ss{};
  try {
    redraw(c, r.cam, st, ss);
  } catch (const ProgramEnd&) {
    std::fprintf(stderr, "eqtool: %s\n", first_fault(st).c_str());
    return 1;
  }
  if (!write_png(c.screen, r.out)) {
    std::fprintf(stderr, "eqtool: cannot write %s\n", r.out.c_str());
    return 1;
  }
  // A window that cannot be drawn says so once per figure; once is enough here.
  std::vector<std::string> said;
  for (const std::string& p : plat.printed) {
    std::string m = trimmed(p);
    if (m.empty() || std::find(said.begin(), said.end(), m) != said.end()) continue;
    std::fprintf(stderr, "eqtool: %s\n", m.c_str());
    said.push_back(m);
  }
  return said.empty() ? 0 : 1;
}

}  // namespace eq
