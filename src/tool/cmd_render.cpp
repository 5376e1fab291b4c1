// eqtool render: one redraw of the figure view (clear, the two axes, every
// stored figure in order) into a 640 x 480 picture, or one of any size drawn
// as on a screen of that size, either grown by a whole factor: a palette PNG,
// a PPM or an SVG. It runs the menu's own redraw over a silent back end: no
// beep, no screen, and messages are kept to be reported on standard error.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "eqn/equation.h"
#include "graphics/picture.h"
#include "graphics/png.h"
#include "graphics/pool.h"
#include "graphics/ppm.h"
#include "graphics/screen.h"
#include "graphics/sheet.h"
#include "graphics/svg.h"
#include "menu/store.h"
#include "menu/view.h"
#include "os/files.h"
#include "os/threads.h"
#include "platform/silent/silent.h"
#include "tool/args.h"
#include "tool/escape.h"
#include "tool/render_threads.h"
#include "tool/tool.h"

namespace eq {

namespace {

enum class Format { none, png, ppm, svg };

struct RenderArgs {
  Camera cam;
  std::string out;
  Format format = Format::none;  // none: chosen by the name of out
  int scale = 1;                 // each pixel drawn as a square this many pixels wide
  int width = Screen::width;     // the screen the window is drawn across
  int height = Screen::height;
};

constexpr const char* render_usage =
    "usage: eqtool [--file F] render [--camera SX SY EX EY] [--size W H] [--scale K]\n"
    "       [--format png|ppm|svg] -o OUT   (OUT.png, OUT.ppm or OUT.svg; - for standard\n"
    "       output; W and H 1 to 8192; K 1 to 8)\n";

// A format by its name or a file name's extension, in any case.
Format format_named(std::string name) {
  for (char& ch : name) ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch;
  return name == "png"   ? Format::png
         : name == "ppm" ? Format::ppm
         : name == "svg" ? Format::svg
                         : Format::none;
}

// The extension of the last part of path after its last dot, "" when none.
std::string extension(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return path.substr(dot + 1);
}

// --camera=SX,SY,EX,EY: the four corners in one argument.
bool camera_list(const std::string& list, Camera& cam, std::string& why) {
  std::int32_t* corner[] = {&cam.startx, &cam.starty, &cam.endx, &cam.endy};
  std::size_t from = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const std::size_t comma = list.find(',', from);
    if ((comma == std::string::npos) != (k == 3)) {
      why = "--camera= needs four whole numbers SX,SY,EX,EY, not '" + escape_text(list) + "'";
      return false;
    }
    const std::string part = list.substr(from, comma == std::string::npos ? comma : comma - from);
    if (!int32_arg(part, *corner[k])) {
      why = "--camera: '" + escape_text(part) + "' is not a 32-bit whole number";
      return false;
    }
    from = comma + 1;
  }
  return true;
}

// Reads render's arguments; on a wrong one, why (naming it) is in why.
bool parse(const Args& a, RenderArgs& r, std::string& why) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].starts_with("--camera=")) {
      if (!camera_list(a[i].substr(9), r.cam, why)) return false;
    } else if (a[i] == "--format" || a[i].starts_with("--format=")) {
      const bool joined = a[i] != "--format";
      if (!joined && ++i == a.size()) {
        why = "--format needs png, ppm or svg";
        return false;
      }
      const std::string name = joined ? a[i].substr(9) : a[i];
      r.format = format_named(name);
      if (r.format == Format::none) {
        why = "--format takes png, ppm or svg, not '" + escape_text(name) + "'";
        return false;
      }
    } else if (a[i] == "--scale" || a[i].starts_with("--scale=")) {
      const bool joined = a[i] != "--scale";
      if (!joined && ++i == a.size()) {
        why = "--scale needs a whole number from 1 to " + std::to_string(max_scale);
        return false;
      }
      const std::string k = joined ? a[i].substr(8) : a[i];
      std::int32_t n = 0;
      if (!int32_arg(k, n) || n < 1 || n > max_scale) {
        why = "--scale takes a whole number from 1 to " + std::to_string(max_scale) + ", not '" +
              escape_text(k) + "'";
        return false;
      }
      r.scale = n;
    } else if (a[i] == "--size") {
      int* side[] = {&r.width, &r.height};
      for (int* v : side) {
        if (++i == a.size()) {
          why = "--size needs two whole numbers W H";
          return false;
        }
        std::int32_t n = 0;
        if (!int32_arg(a[i], n) || n < 1 || n > max_sheet) {
          why = "--size takes whole numbers from 1 to " + std::to_string(max_sheet) + ", not '" +
                escape_text(a[i]) + "'";
          return false;
        }
        *v = n;
      }
    } else if (a[i] == "--camera") {
      std::int32_t* corner[] = {&r.cam.startx, &r.cam.starty, &r.cam.endx, &r.cam.endy};
      for (std::int32_t* v : corner) {
        if (++i == a.size()) {
          why = "--camera needs four whole numbers SX SY EX EY";
          return false;
        }
        if (!int32_arg(a[i], *v)) {
          why = "--camera: '" + escape_text(a[i]) + "' is not a 32-bit whole number";
          return false;
        }
      }
    } else if (a[i] == "-o") {
      if (++i == a.size() || a[i].empty()) {
        why = "-o needs a file name (- for standard output)";
        return false;
      }
      r.out = a[i];
    } else {
      why = "unexpected argument '" + escape_text(a[i]) + "'";
      return false;
    }
  }
  if (r.out.empty()) why = "render needs -o OUT.png";
  return !r.out.empty();
}

// The format of the picture: --format's, else that of out's extension, else
// that of the name a link at out finally leads to; a name that is no
// regular file (a pipe, a terminal, a device) and "-" take PNG, as they did
// before there was a choice. Any other name is refused (Format::none), so a
// picture never lands under a name that says another format.
Format out_format(const RenderArgs& r) {
  if (r.format != Format::none) return r.format;
  if (r.out == "-") return Format::png;
  const std::string ext = extension(r.out);
  if (!ext.empty()) return format_named(ext);
  const OutPlace p = out_place(r.out);
  if (p.kind == OutKind::in_place) return Format::png;
  if (p.kind == OutKind::failed) return Format::none;
  return format_named(extension(p.path));
}

// The file's bytes of the picture in the format; false when they could not
// be made (no memory for them).
bool picture_bytes(const Picture& s, Format format, std::string& bytes) {
  if (format == Format::png) return png_bytes(s, bytes);
  bytes = format == Format::svg ? svg_picture(s) : ppm_picture(s);
  return true;
}

// Writes bytes to the open stream f and flushes it; true when all of them
// were written (errno tells why not).
bool write_bytes(const std::string& bytes, std::FILE* f) {
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fflush(f) == 0 && ok && !std::ferror(f);
}

// The system's reason for a failure, as ": reason", or "" when none was given.
std::string reason(int err) {
  return err == 0 ? "" : std::string(": ") + std::strerror(err);
}

// Writes the picture to out: standard output for "-". A regular file (or a
// new name) gets a new file beside it, renamed over it once complete, so that
// a failed write leaves no file and an older one untouched; through a link,
// the file the link leads to is replaced beside itself and the link stays. A
// pipe, terminal or device is written in place: it cannot be replaced, and it
// is not ours to remove when the write fails. A link that leads nowhere is
// refused: a render run where others can plant links makes no file where one
// points. Returns "" when done, else what to tell the user.
std::string write_out(const Picture& s, Format format, const std::string& out) {
  // Made whole before any file is touched, so that it goes out in one write.
  std::string bytes;
  if (!picture_bytes(s, format, bytes)) {
    return (out == "-" ? "cannot write the picture to standard output"
                       : "cannot write " + escape_text(out)) +
           reason(ENOMEM);
  }
  if (out == "-") {
    if (write_bytes(bytes, stdout)) return "";
    const int err = errno;
    std::clearerr(stdout);  // said here, so not again when the program ends
    return "cannot write the picture to standard output" + reason(err);
  }
  const std::string name = escape_text(out);
  const OutPlace p = out_place(out);
  switch (p.kind) {
    case OutKind::dangling:
      return name + " is a symbolic link to " + escape_text(p.path) +
             ", which does not exist: nothing written";
    case OutKind::failed:
      return "cannot write " + name + reason(p.err);
    case OutKind::in_place: {
      bool regular = false;
      std::FILE* f = open_in_place(p.path, regular);
      if (f == nullptr) {
        if (regular) return name + " became a regular file while it was opened: nothing written";
        return "cannot write " + name + reason(errno);
      }
      bool ok = write_bytes(bytes, f);
      int err = errno;
      if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
      }
      return ok ? "" : "cannot write " + name + reason(err);
    }
    case OutKind::replace:
      break;
  }
  std::string temp;
  std::FILE* f = create_beside(p.path, temp);
  if (f == nullptr) return "cannot write " + name + reason(errno);
  reserve_space(f, bytes.size());
  bool ok = write_bytes(bytes, f);
  int err = errno;
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && std::rename(temp.c_str(), p.path.c_str()) == 0) return "";
  if (ok) err = errno;
  std::remove(temp.c_str());
  return "cannot write " + name + reason(err);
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

// The threads of the walk of r's window over figures figures, unless
// EQPLOT_THREADS says how many.
unsigned walk_threads(const RenderArgs& r, std::uint64_t figures) {
  const char* v = std::getenv("EQPLOT_THREADS");
  if (v != nullptr && *v != '\0') return pool_threads();
  // The window's sides as the walk takes them: wrapping, and 2^32 for 0.
  const Camera& cam = r.cam;
  const std::uint64_t w =
      std::uint64_t{static_cast<std::uint32_t>(cam.endx) - static_cast<std::uint32_t>(cam.startx)} +
      1;
  const std::uint64_t h =
      std::uint64_t{static_cast<std::uint32_t>(cam.starty) - static_cast<std::uint32_t>(cam.endy)} +
      1;
  const std::uint64_t pixels = std::uint64_t(r.width) * std::uint64_t(r.height);
  return render_threads(w * h, pixels, figures, pool_threads());  // w * h wraps only to 0
}

// The records of the open store by its size; a store that does not exist
// holds none. A count a little off only moves the choice of threads.
std::uint64_t stored_records(const Store& st) {
  struct stat s {};
  if (st.f == nullptr || fstat(fileno(st.f), &s) != 0 || s.st_size < 0) return 0;
  return static_cast<std::uint64_t>(s.st_size) / record_size;
}

}  // namespace

int tool_render(const std::string& file, const Args& args, std::optional<Pool>& kept) {
  RenderArgs r;
  if (std::string why; !parse(args, r, why)) return usage_error(why, render_usage);
  const Format format = out_format(r);
  if (format == Format::none) {
    return usage_error("cannot tell the format of '" + escape_text(r.out) +
                           "': name it .png, .ppm or .svg, or give --format",
                       render_usage);
  }
  // Binary picture bytes would only garble a terminal; a person who meant it
  // can still name the terminal with -o.
  if (r.out == "-" && isatty(STDOUT_FILENO) == 1) {
    std::fputs(
        "eqtool: standard output is a terminal: no picture written to it "
        "(redirect it, or name a file with -o)\n",
        stderr);
    return 1;
  }
  if (pool_threads() == 0) {  // EQPLOT_THREADS holds no number of threads
    std::fprintf(stderr, "eqtool: %s\n", bad_threads_message);
    return 2;
  }
  Store st;
  switch (open_store(st, file, Access::read)) {  // no lock: a running eqplot may hold it
    case OpenResult::ok:
      break;
    case OpenResult::in_use:  // readers take no lock, so none keeps them out
    case OpenResult::failed:
      std::fprintf(stderr, "eqtool: cannot open %s\n", escape_text(file).c_str());
      return 1;
    case OpenResult::not_regular:
      std::fprintf(stderr, "eqtool: %s is not a regular file (%s)\n", escape_text(file).c_str(),
                   st.kind.c_str());
      return 1;
  }
  Pool& pool = kept.emplace(walk_threads(r, stored_records(st) + 2));
  SilentPlatform plat;
  // Text from the file is kept escaped, as eqtool prints every such text.
  plat.glyphs = escape_text;
  Ctx c(plat);
  c.pool = &pool;
  eqns ss{};
  // A screen of another size than the menu's is drawn on a sheet of that
  // size: the figures are the redraw's (the two axes, then every stored one),
  // all in one list, which draws as the redraw's batches do. A window that
  // cannot be drawn cannot be on any screen, whatever its size; the redraw
  // below then says so as it does for the menu's screen.
  Sheet sheet;
  bool sized = r.width != Screen::width || r.height != Screen::height;
  if (sized) {
    std::vector<eqns> recs;
    rewind_store(st);
    while (read_record(st, ss)) recs.push_back(ss);
    std::vector<Figure> figs{{"(y)=(0)", 0.0f, 15}, {"(x)=(0)", 0.0f, 15}};
    for (const eqns& e : recs) figs.push_back({e.eqn, e.blur, e.color});
    sheet = make_sheet(r.width, r.height);
    const Drawn d =
        draw_sheet(sheet, &pool, r.cam.startx, r.cam.starty, r.cam.endx, r.cam.endy, figs);
    if (d.fault != Fault::none) {
      std::fprintf(stderr, "eqtool: %s\n", first_fault(st).c_str());
      return 1;
    }
    sized = d.unfit == Unfit::none;
  }
  if (!sized) {
    try {
      redraw(c, r.cam, st, ss);
    } catch (const ProgramEnd&) {
      std::fprintf(stderr, "eqtool: %s\n", first_fault(st).c_str());
      return 1;
    }
  }
  pool.finish();  // the workers leave while the picture is written
  // A window that cannot be drawn says so once per figure; once is enough
  // here. Such a picture is not the figure view, so none is written.
  std::vector<std::string> said;
  for (const std::string& p : plat.printed) {
    std::string m = trimmed(p);
    if (m.empty() || std::find(said.begin(), said.end(), m) != said.end()) continue;
    std::fprintf(stderr, "eqtool: %s\n", m.c_str());
    said.push_back(m);
  }
  if (!said.empty()) return 1;
  const Picture pic = sized ? picture_of(sheet, r.scale) : picture_of(c.screen, r.scale);
  if (const std::string why = write_out(pic, format, r.out); !why.empty()) {
    std::fprintf(stderr, "eqtool: %s\n", why.c_str());
    return 1;
  }
  return 0;
}

}  // namespace eq
