// The figure view (pan and zoom keys, one full redraw per key, and the
// pointer's drag, zoom and readout), the camera dialog and the camera reset.
// Camera arithmetic wraps in 32 bits.
#include "menu/view.h"

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "console/graphics.h"
#include "eqn/wrap.h"
#include "graphics/probe.h"
#include "graphics/raster.h"
#include "menu/menu.h"
#include "menu/pointer.h"
#include "menu/report.h"
#include "platform/keycodes.h"

namespace eq {

namespace {

// T(e + 3m/4): the exact value truncated toward zero, then wrapped. Sums of
// two 32-bit values times small factors fit in 64 bits.
std::int32_t quarter_step(std::int32_t e, std::int64_t three_m) {
  std::int64_t v = (4 * std::int64_t{e} + three_m) / 4;  // '/' truncates toward zero
  return to_s(static_cast<std::uint32_t>(v));            // keeps the low 32 bits
}

void pan(Camera& cam, std::int32_t dx, std::int32_t dy) {
  cam.startx = wrap_add(cam.startx, dx);
  cam.endx = wrap_add(cam.endx, dx);
  cam.starty = wrap_add(cam.starty, dy);
  cam.endy = wrap_add(cam.endy, dy);
}

// Zooms out (out = true: the window grows) or in, x edges by m and y edges
// by three quarters of m.
void zoom(Camera& cam, bool out) {
  std::int32_t m = cam.moveby;
  std::int64_t q3 = 3 * std::int64_t{m};
  if (out) {
    cam.startx = wrap_sub(cam.startx, m);
    cam.endx = wrap_add(cam.endx, m);
    cam.starty = quarter_step(cam.starty, q3);
    cam.endy = quarter_step(cam.endy, -q3);
  } else {
    cam.startx = wrap_add(cam.startx, m);
    cam.endx = wrap_sub(cam.endx, m);
    cam.starty = quarter_step(cam.starty, -q3);
    cam.endy = quarter_step(cam.endy, q3);
  }
}

constexpr std::uint64_t busy_after_ms = 500;  // a redraw this long shows its progress
constexpr std::uint64_t busy_every_ms = 100;  // and updates it this often

// The camera's corners and step, the status line's camera part.
std::string camera_text(const Camera& cam) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%ld,%ld)-(%ld,%ld) step %ld", long{cam.startx}, long{cam.starty},
                long{cam.endx}, long{cam.endy}, long{cam.moveby});
  return buf;
}

// A redraw's progress as the status line shows it: how far the walk of the
// batch of figures from `first` on has come, once the redraw has taken long
// enough to be worth telling.
struct Busy {
  Ctx& ctx;
  std::string camera;
  std::uint64_t start;
  std::uint64_t last = 0;  // when progress was last shown; 0: not yet
  std::size_t first = 0;   // the batch's first record, counted from 1
  std::size_t count = 0;   // records in the batch
  bool more = false;       // more batches came before or may follow
};

void tell_busy(void* ctx, std::uint64_t done, std::uint64_t total) {
  Busy& b = *static_cast<Busy*>(ctx);
  const std::uint64_t now = now_ms(b.ctx);
  if (now - b.start < busy_after_ms || (b.last != 0 && now - b.last < busy_every_ms)) return;
  b.last = now;
  char buf[96];
  const auto percent = static_cast<unsigned long long>(total == 0 ? 100 : done * 100 / total);
  if (b.more)
    std::snprintf(buf, sizeof buf, "drawing figures %zu to %zu, %llu%%", b.first,
                  b.first + b.count - 1, percent);
  else
    std::snprintf(buf, sizeof buf, "drawing %llu%%", percent);
  show_status(b.ctx, Status{b.camera, {}, buf});
}

}  // namespace

Status view_status(const Camera& cam) {
  Status s{camera_text(cam), {"arrows/Home/End/PgUp/PgDn pan", "+ - zoom", "ESC menu"}, {}};
  // Nothing is drawn in such a window, and its message is gone with the
  // next picture: the line keeps telling why, and the key that mends it.
  Sized z{};
  switch (size_window(cam.startx, cam.starty, cam.endx, cam.endy, z)) {
    case Unfit::inverted:
      s.note = "window inverted: - widens it";
      break;
    case Unfit::distorted:
      s.note = "window empty: - widens it";
      break;
    case Unfit::none:
      break;
  }
  return s;
}

void redraw(Ctx& ctx, const Camera& cam, Store& st, eqns& ss, std::vector<eqns>* kept) {
  // The records are read a batch at a time and each batch is drawn in one go,
  // which the screen cannot tell from drawing them one by one as they come.
  constexpr std::size_t batch = 64;
  Busy busy{ctx, camera_text(cam), now_ms(ctx)};
  const Progress progress{tell_busy, &busy};
  std::vector<eqns> recs;
  recs.reserve(batch);
  std::vector<Figure> figs{{"(y)=(0)", 0.0f, 15}, {"(x)=(0)", 0.0f, 15}};
  figs.reserve(batch + 2);
  if (ctx.raster) next_generation(*ctx.raster);  // the figures of the last redraw stay compiled
  rewind_store(st);
  if (kept) kept->clear();
  bool clear = true, more = true;
  while (more) {
    recs.clear();
    while (recs.size() < batch && (more = read_record(st, ss))) recs.push_back(ss);
    for (const eqns& r : recs) figs.push_back({r.eqn, r.blur, r.color});
    if (kept) kept->insert(kept->end(), recs.begin(), recs.end());
    busy.first += busy.count + (clear ? 1 : 0);
    busy.count = recs.size();
    busy.more = busy.more || more;
    if (clear || !figs.empty())
      plot_figures(ctx, cam.startx, cam.starty, cam.endx, cam.endy, figs, clear, &progress);
    figs.clear();
    clear = false;
  }
  show_status(ctx, view_status(cam));
}

bool camera_key(Camera& cam, int code) {
  std::int32_t m = cam.moveby;
  switch (code) {
    case key::enter:
      break;
    case '4':
    case key::left:
      pan(cam, wrap_neg(m), 0);
      break;
    case '6':
    case key::right:
      pan(cam, m, 0);
      break;
    case '8':
    case key::up:
      pan(cam, 0, m);
      break;
    case '2':
    case key::down:
      pan(cam, 0, wrap_neg(m));
      break;
    case '7':
    case key::home:
      pan(cam, wrap_neg(m), m);
      break;
    case '9':
    case key::pgup:
      pan(cam, m, m);
      break;
    case '3':
    case key::pgdn:
      pan(cam, m, wrap_neg(m));
      break;
    case '1':
    case key::end:
      pan(cam, wrap_neg(m), wrap_neg(m));
      break;
    case '-':
      zoom(cam, true);
      break;
    case '+':
      zoom(cam, false);
      break;
    default:
      return false;
  }
  return true;
}

namespace {

// The pointer in the view: the drag under way, and what the readout needs
// of the last redraw.
struct Hand {
  bool drawn = false;            // a picture is on the screen (before it the pointer does nothing)
  bool held = false;             // a button is down: moves drag the picture
  Camera from;                   // the camera when the drag began or a key last moved it
  int fx = 0, fy = 0;            // the pixel the drag holds
  int x = -1, y = -1;            // where the pointer was last seen
  std::vector<eqns> recs;        // the records of the last redraw
  std::vector<Equation> figs;    // the axes and recs compiled, made at the first readout
  int shownx = -1, showny = -1;  // the pixel whose readout the status line shows
};

bool same_window(const Camera& a, const Camera& b) {
  return a.startx == b.startx && a.starty == b.starty && a.endx == b.endx && a.endy == b.endy;
}

// The length of the text in a record's field, which need not hold a NUL.
std::string_view field_text(const char* s) {
  std::size_t n = 0;
  while (n < eqn_size && s[n] != '\0') ++n;
  return {s, n};
}

// Shows what lies under pixel (x, y), or the camera's usual status when the
// pointer is off the picture.
void hover(Ctx& ctx, const Camera& cam, Hand& h, int x, int y) {
  if (x == h.shownx && y == h.showny) return;
  h.shownx = x;
  h.showny = y;
  if (x < 0 || y < 0) {
    show_status(ctx, view_status(cam));
    return;
  }
  Sized s{};
  if (size_window(cam.startx, cam.starty, cam.endx, cam.endy, s) != Unfit::none) return;
  static constexpr const char* axes[] = {"(y)=(0)", "(x)=(0)"};
  if (h.figs.empty()) {
    h.figs.resize(2 + h.recs.size());
    for (std::size_t i = 0; i < h.figs.size(); ++i) {
      const bool axis = i < 2;
      const std::string_view text = axis ? axes[i] : field_text(h.recs[i - 2].eqn);
      if (compile_equation(text, axis ? 0.0f : h.recs[i - 2].blur, h.figs[i]) != Fault::none) {
        h.figs.resize(i);  // a redraw would have stopped here
        break;
      }
    }
  }
  const Probe r = probe_pixel(cam.startx, cam.starty, cam.endx, cam.endy, h.figs, x, y);
  const std::size_t named = r.lit >= 0 ? static_cast<std::size_t>(r.lit) : h.figs.size() - 1;
  const bool axis = named < 2;
  show_status(ctx, Status{camera_text(cam),
                          {},
                          {},
                          readout(r, axis ? axes[named] : field_text(h.recs[named - 2].eqn),
                                  axis ? 0.0f : h.recs[named - 2].blur)});
}

// A new picture for a camera the pointer changed.
void pointer_redraw(Ctx& ctx, const Camera& cam, Store& st, eqns& ss, Hand& h) {
  redraw(ctx, cam, st, ss, &h.recs);
  h.figs.clear();
  h.shownx = h.showny = -1;
}

// One pointer event of the view: a drag keeps the world point it holds
// under the pointer; the wheel and a pinch zoom about the point under it;
// resting or moving with no button down tells what lies under it.
void pointer_event(Ctx& ctx, Camera& cam, Store& st, eqns& ss, Hand& h, const Pointer& p) {
  const bool on = p.x >= 0 && p.y >= 0;
  h.x = p.x;
  h.y = p.y;
  switch (p.kind) {
    case Pointer::Kind::press:
      if (!on) return;
      h.held = true;
      h.from = cam;
      h.fx = p.x;
      h.fy = p.y;
      return;
    case Pointer::Kind::release:
      h.held = false;
      hover(ctx, cam, h, p.x, p.y);
      return;
    case Pointer::Kind::move:
      if (!h.held) {
        hover(ctx, cam, h, p.x, p.y);
        return;
      }
      if (on) {
        const Camera next = dragged(h.from, h.fx, h.fy, p.x, p.y);
        if (same_window(next, cam)) return;
        cam = next;
        pointer_redraw(ctx, cam, st, ss, h);
      }
      return;
    case Pointer::Kind::wheel:
    case Pointer::Kind::pinch: {
      if (!on) return;
      const Camera next = p.kind == Pointer::Kind::wheel ? wheeled(cam, p.x, p.y, p.amount)
                                                         : pinched(cam, p.x, p.y, p.amount);
      if (same_window(next, cam)) return;
      cam = next;
      pointer_redraw(ctx, cam, st, ss, h);
      h.from = cam;  // a drag goes on from the zoomed picture
      h.fx = p.x;
      h.fy = p.y;
      if (!h.held) hover(ctx, cam, h, p.x, p.y);
      return;
    }
  }
}

}  // namespace

void figure_view(Ctx& ctx, Camera& cam, Store& st, eqns& ss, char& ch) {
  if (detect(ctx) == 0) end_program(0);
  show_status(ctx, view_status(cam));
  print(ctx, "\n\n\n\n\n\n\n\n\n\n\n\n\t\t\t\tPress Enter Key to display");
  Hand h;
  for (;;) {
    Pointer p;
    int k = get_input(ctx, p);
    if (k == key::pointer) {
      if (h.drawn) pointer_event(ctx, cam, st, ss, h, p);
      continue;
    }
    if (k == key::esc) break;                // ESC only as the first code of a key
    if (k == key::extended) k = getch(ctx);  // an extended key counts by its second code
    ch = static_cast<char>(k);
    rewind_store(st);
    if (camera_key(cam, k)) {
      pointer_redraw(ctx, cam, st, ss, h);
      h.drawn = true;
      h.from = cam;  // a drag under way goes on from where the key left the picture
      h.fx = h.x;
      h.fy = h.y;
    }
  }
  closegraph(ctx);
}

namespace {

// Reads the five values of the camera dialog in order. An entry that is not a
// 32-bit number is refused with its line, and its prompt asks for it again;
// the entries before it keep what was read. A comma after a number may stand
// for the blank before the next, as in the "(x,y)" form the dialog shows.
void read_camera(Ctx& ctx, Camera& cam) {
  const char* top_left = "\nEnter Screen's  Top   Left  Corner's (x,y) coordinates ...";
  const char* bottom_right = "\nEnter Screen's Bottom Right Corner's (x,y) coordinates ...";
  const char* step = "\nMove \"\x12\x1d\" by how many Points ? ";
  struct Entry {
    const char* prompt;  // the prompt that asks for this entry
    bool first;          // printed before this entry, not only when it is asked again
    std::int32_t* value;
  };
  const Entry entries[] = {{top_left, true, &cam.startx},
                           {top_left, false, &cam.starty},
                           {bottom_right, true, &cam.endx},
                           {bottom_right, false, &cam.endy},
                           {step, true, &cam.moveby}};
  print(ctx, entries[0].prompt);
  for (std::size_t i = 0; i < std::size(entries);) {
    if (scan_int(ctx, *entries[i].value)) {
      if (++i == std::size(entries)) break;
      scan_comma(ctx);
      if (entries[i].first) print(ctx, entries[i].prompt);
      continue;
    }
    std::string word;
    scan_word(ctx, word);
    discard_input(ctx);
    print(ctx, "\nNot a number from -2147483648 to 2147483647: ");
    print_glyphs(ctx, word);
    print(ctx, entries[i].prompt);
  }
}

}  // namespace

void camera_dialog(Ctx& ctx, Camera& cam, char& ch) {
  print(ctx, "\nCurrent Values are...");
  print(ctx, "\nFrom\t\t\tTo");
  printfmt(ctx, "\n\x02(%ld,%ld)", long{cam.startx}, long{cam.starty});
  printfmt(ctx, "\n\n\n\t\t\t\x02(%ld,%ld)", long{cam.endx}, long{cam.endy});
  printfmt(ctx, "\nMove \"\x12\x1d\" by : %ld", long{cam.moveby});
  print(ctx, "\n\nDo You want to change these settings [ Y / N ] ? ");
  ch = static_cast<char>(getche(ctx));
  if (ch == 'y' || ch == 'Y') {
    read_camera(ctx, cam);
    if (cam.moveby < 0) cam.moveby = wrap_neg(cam.moveby);  // -2147483648 stays as it is
    print(ctx, "\nSettings Changed");
  }
  notify(ctx, "\nPress any Key to return back to Main MENU ...");
}

void camera_reset(Ctx& ctx, Camera& cam) {
  cam = Camera{};
  notify(ctx, "\nCamera Setting Restored...\nPress any key to return back to Main MENU ...");
}

}  // namespace eq
