// The figure view (pan and zoom keys, one full redraw per key), the camera
// dialog and the camera reset. Camera arithmetic wraps in 32 bits.
#include "menu/view.h"

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "console/graphics.h"
#include "eqn/wrap.h"
#include "graphics/raster.h"
#include "menu/menu.h"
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
  return Status{camera_text(cam), {"arrows/Home/End/PgUp/PgDn pan", "+ - zoom", "ESC menu"}, {}};
}

void redraw(Ctx& ctx, const Camera& cam, Store& st, eqns& ss) {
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
  bool clear = true, more = true;
  while (more) {
    recs.clear();
    while (recs.size() < batch && (more = read_record(st, ss))) recs.push_back(ss);
    for (const eqns& r : recs) figs.push_back({r.eqn, r.blur, r.color});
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

void figure_view(Ctx& ctx, Camera& cam, Store& st, eqns& ss, char& ch) {
  if (detect(ctx) == 0) end_program(0);
  show_status(ctx, view_status(cam));
  print(ctx, "\n\n\n\n\n\n\n\n\n\n\n\n\t\t\t\tPress Enter Key to display");
  for (;;) {
    int k = getch(ctx);
    if (k == key::esc) break;                // ESC only as the first code of a key
    if (k == key::extended) k = getch(ctx);  // an extended key counts by its second code
    ch = static_cast<char>(k);
    rewind_store(st);
    if (camera_key(cam, k)) redraw(ctx, cam, st, ss);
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
