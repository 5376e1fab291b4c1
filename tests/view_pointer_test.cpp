// The pointer in the figure view: pointer events keep their place among the
// keys and reach the view alone; a drag, the wheel and a pinch move the
// camera by whole world points about the point under the pointer, at one,
// ten and a thousand points a pixel; the picture after them is the one the
// camera draws; and choice 5 shows the camera the pointer left.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "console/graphics.h"
#include "graphics/raster.h"
#include "menu/pointer.h"
#include "menu/report.h"
#include "menu/view.h"
#include "platform/keycodes.h"
#include "platform/queue.h"
#include "platform/term/status_line.h"
#include "support/menu_script.h"
#include "support/pixel_points.h"

namespace {

using eq::Camera;
using eq::Pointer;
using eqtest::pass;
using Kind = eq::Pointer::Kind;

std::string show(const Camera& c) {
  char b[96];
  std::snprintf(b, sizeof b, "(%d, %d, %d, %d)", c.startx, c.starty, c.endx, c.endy);
  return b;
}

bool same_window(const Camera& a, const Camera& b) {
  return a.startx == b.startx && a.starty == b.starty && a.endx == b.endx && a.endy == b.endy;
}

// The default window grown k times each way around its centre.
Camera scaled(std::int32_t k) {
  return Camera{-320 * k, 240 * k, 320 * k - 1, -240 * k + 1, 100};
}

TEST(PointerQueue, EventsKeepTheirPlaceAmongTheKeysAndKeyReadsPassOverThem) {
  std::deque<int> q;
  q.push_back('a');
  eq::push_pointer(q, Pointer{Kind::press, 5, 479, 1});
  q.push_back(0);
  q.push_back(eq::key::left);
  eq::push_pointer(q, Pointer{Kind::move, -1, -1, 1});
  eq::push_pointer(q, Pointer{Kind::pinch, 639, 0, -70000});
  q.push_back(eq::key::esc);
  struct Want {
    int code;
    Kind kind;
    int x, y, amount;
  };
  const Want want[] = {
      {'a', Kind::move, 0, 0, 0},
      {eq::key::pointer, Kind::press, 5, 479, 1},
      {0, Kind::move, 0, 0, 0},
      {eq::key::left, Kind::move, 0, 0, 0},
      {eq::key::pointer, Kind::move, -1, -1, 1},
      {eq::key::pointer, Kind::pinch, 639, 0, -70000},
      {eq::key::esc, Kind::move, 0, 0, 0},
  };
  std::deque<int> keys = q;
  for (const Want& w : want) {
    ASSERT_FALSE(q.empty());
    Pointer p;
    EXPECT_EQ(eq::take_input(q, p), w.code);
    if (w.code != eq::key::pointer) continue;
    EXPECT_EQ(p.kind, w.kind);
    EXPECT_EQ(p.x, w.x);
    EXPECT_EQ(p.y, w.y);
    EXPECT_EQ(p.amount, w.amount);
  }
  EXPECT_TRUE(q.empty());
  std::vector<int> read;
  for (int k = 0; eq::take_key(keys, k);) read.push_back(k);
  EXPECT_EQ(read, (std::vector<int>{'a', 0, eq::key::left, eq::key::esc}));
  EXPECT_TRUE(keys.empty());
}

// The menu, its dialogs and the camera dialog never see a pointer event:
// the same keys with pointer events between all of them print the same
// bytes and leave the same store.
TEST(PointerQueue, TheMenuAndItsDialogsPassOverPointerEvents) {
  const auto script = [](eq::ScriptPlatform& p, bool pointers) {
    const auto noise = [&p, pointers] {
      if (!pointers) return;
      p.pointer(Kind::press, 10, 10, 1);
      p.pointer(Kind::move, 20, 30, 1);
      p.pointer(Kind::wheel, 300, 200, -2);
      p.pointer(Kind::release, -1, -1, 1);
    };
    for (const char* k : {"1", "(x)=(y)\r", "0.5\r", "3\r", "k", "2", "k", "5", "y", "1 2 3 -4 5\r",
                          "k", "7", "k", "3", "\r", "k"}) {
      noise();
      for (const char* b = k; *b; ++b) {
        p.keys(std::string(1, *b));
        noise();
      }
    }
    p.ext(eq::key::del);
    noise();
    p.keys("\x1b");
  };
  eqtest::MenuRun plain, noisy;
  script(plain.plat, false);
  script(noisy.plat, true);
  EXPECT_EQ(plain.run(), 0);
  EXPECT_EQ(noisy.run(), 0);
  EXPECT_EQ(noisy.plat.out, plain.plat.out);
  EXPECT_EQ(noisy.plat.key_reads, plain.plat.key_reads);
  EXPECT_EQ(noisy.plat.pointer_reads, 0);
  EXPECT_EQ(eqtest::read_bytes(noisy.path), eqtest::read_bytes(plain.path));
}

// A drag by (dx, dy) pixels moves the window the other way by the points
// those pixels stand for; its size and step stay.
TEST(PointerCamera, ADragMovesByThePointsOfThePixelsDragged) {
  struct Case {
    Camera from;
    int fx, fy, tx, ty;
    std::int32_t wx, wy;  // how far the window moves, in world points
  };
  const Camera zoomed_in{-220, 165, 219, -164, 100};  // a point spans one or two pixels
  const Case cases[] = {
      {scaled(1), 100, 100, 105, 100, -5, 0},
      {scaled(1), 100, 100, 93, 103, 7, 3},
      {scaled(1), 300, 400, 300, 389, 0, -11},
      {scaled(1), 1, 1, 639, 479, -638, 478},
      {scaled(10), 100, 100, 105, 100, -50, 0},
      {scaled(10), 100, 100, 93, 103, 70, 30},
      {scaled(10), 639, 0, 0, 479, 6390, 4790},
      {scaled(1000), 100, 100, 105, 100, -5000, 0},
      {scaled(1000), 320, 240, 310, 250, 10000, 10000},
      {scaled(1000), 0, 479, 639, 0, -639000, -479000},
      {zoomed_in, 100, 100, 103, 100, -2, 0},
      {zoomed_in, 100, 100, 100, 96, 0, -3},
      {Camera{-5, 5, 4, -4, 1}, 100, 100, 164, 148, -1, 1},  // 64 x 48 pixels a point
      {Camera{-5, 5, 4, -4, 1}, 100, 100, 127, 143, 0, 0},   // still within the point
  };
  for (const Case& k : cases) {
    const Camera got = eq::dragged(k.from, k.fx, k.fy, k.tx, k.ty);
    const Camera want{k.from.startx + k.wx, k.from.starty + k.wy, k.from.endx + k.wx,
                      k.from.endy + k.wy, k.from.moveby};
    EXPECT_TRUE(same_window(got, want) && got.moveby == want.moveby)
        << show(k.from) << " dragged (" << k.fx << "," << k.fy << ")->(" << k.tx << "," << k.ty
        << ") gave " << show(got) << ", not " << show(want);
  }
  // Across the ends of the 32-bit range, as the keys wrap.
  const Camera edge{2147483000, -2147483169, 2147483639, -2147483648, 5};
  const Camera got = eq::dragged(edge, 10, 20, 0, 10);
  EXPECT_TRUE(same_window(got, Camera{2147483010, -2147483179, -2147483647, 2147483638, 5}))
      << show(got);
  // A window that cannot be drawn is not dragged.
  const Camera bad{10, 0, 0, 10, 1};
  EXPECT_TRUE(same_window(eq::dragged(bad, 1, 1, 50, 50), bad));
}

// The world point the window shows at pixel (x, y): for a direction whose
// point spans more than a pixel, the point whose block holds it; else the
// middle one (the left or upper of two) of those that land on it.
struct World {
  std::int32_t x, y;
};
std::uint32_t literal_point(std::uint32_t n, float ratio, int p) {
  const eqtest::OffsetRange r = eqtest::literal_offsets(n, ratio, p);
  if (r.lo > r.hi) return n - 1;
  return static_cast<std::uint32_t>(r.lo + (r.hi - r.lo) / 2);
}
World world_at(const Camera& c, int x, int y) {
  eq::Sized s{};
  EXPECT_EQ(eq::size_window(c.startx, c.starty, c.endx, c.endy, s), eq::Unfit::none);
  return World{static_cast<std::int32_t>(static_cast<std::uint32_t>(c.startx) +
                                         literal_point(s.width, s.ratiox, x)),
               static_cast<std::int32_t>(static_cast<std::uint32_t>(c.starty) -
                                         literal_point(s.height, s.ratioy, y))};
}

// Where the window shows world point w: its pixel, as the walk maps it.
std::pair<std::int64_t, std::int64_t> pixel_at(const Camera& c, World w) {
  eq::Sized s{};
  EXPECT_EQ(eq::size_window(c.startx, c.starty, c.endx, c.endy, s), eq::Unfit::none);
  return {eqtest::literal_pixel(
              static_cast<std::uint32_t>(w.x) - static_cast<std::uint32_t>(c.startx), s.ratiox),
          eqtest::literal_pixel(
              static_cast<std::uint32_t>(c.starty) - static_cast<std::uint32_t>(w.y), s.ratioy)};
}

TEST(PointerCamera, TheWheelAndAPinchZoomAboutThePointUnderThePointer) {
  struct Case {
    const char* name;
    Camera from;
    int x, y;
    bool pinch;
    std::int32_t amount;  // notches, or the pinch's scale in 65536ths
    Camera want;
  };
  const Camera stop{-20, 15, 19, -14, 100};  // 40 x 30 points, 16 pixels a point
  const Case cases[] = {
      {"one notch in", scaled(1), 320, 240, false, 1, {-256, 192, 255, -191, 100}},
      {"one notch out", scaled(1), 320, 240, false, -1, {-400, 300, 399, -299, 100}},
      {"in at the corner", scaled(1), 0, 0, false, 1, {-320, 240, 191, -143, 100}},
      {"two out at the far corner", scaled(1), 639, 479, false, -2, {-680, 510, 319, -239, 100}},
      {"fingers twice as far apart", scaled(1), 160, 120, true, 131072, {-240, 180, 79, -59, 100}},
      {"fingers half as far apart", scaled(1), 160, 120, true, 32768, {-480, 360, 799, -599, 100}},
      // 0.00125 as a float is a little less, so pixel 320 of the new window
      // is offsets 256001 to 256800.
      {"a thousand points a pixel, in",
       scaled(1000),
       320,
       240,
       false,
       1,
       {-255901, 191901, 256098, -192098, 100}},
      {"at the stop", stop, 300, 200, false, 3, stop},
      {"below the stop", {0, 9, 19, 0, 1}, 10, 10, false, 1, {0, 9, 19, 0, 1}},
      {"a pinch that does not move", scaled(1), 1, 1, true, 65536, scaled(1)},
      {"no pinch", scaled(1), 1, 1, true, 0, scaled(1)},
      {"no wheel", scaled(1), 1, 1, false, 0, scaled(1)},
      {"an inverted window", {10, 0, 0, 10, 1}, 1, 1, false, -1, {10, 0, 0, 10, 1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const Camera got =
        k.pinch ? eq::pinched(k.from, k.x, k.y, k.amount) : eq::wheeled(k.from, k.x, k.y, k.amount);
    EXPECT_TRUE(same_window(got, k.want) && got.moveby == k.from.moveby)
        << show(got) << ", not " << show(k.want);
  }
}

// Zooming in from anywhere stops at 40 x 30 points (or the aspect's nearest
// to it), zooming out at 2^31 - 1 points; in between, the pixel under the
// pointer shows the same world point, the aspect stays and the window never
// empties or inverts.
TEST(PointerCamera, ZoomKeepsThePointAndStopsBeforeTheWindowBreaks) {
  std::mt19937 rng(2207);
  for (int i = 0; i < 3000; ++i) {
    const auto pick = [&rng](std::int64_t lo, std::int64_t hi) {
      return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng);
    };
    const std::int64_t w = i % 3 == 0 ? pick(1, 100) : pick(1, 2147483647);
    const std::int64_t h =
        i % 5 == 0 ? pick(1, 100) : std::max<std::int64_t>(1, w * 3 / 4 + pick(-3, 3));
    const auto sx = static_cast<std::uint32_t>(pick(0, 0xFFFFFFFF));
    const auto sy = static_cast<std::uint32_t>(pick(0, 0xFFFFFFFF));
    const Camera from{static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy),
                      static_cast<std::int32_t>(sx + static_cast<std::uint32_t>(w - 1)),
                      static_cast<std::int32_t>(sy - static_cast<std::uint32_t>(h - 1)), 7};
    const int x = static_cast<int>(pick(0, 639)), y = static_cast<int>(pick(0, 479));
    const bool pinch = i % 2 == 0;
    const auto amount = static_cast<std::int32_t>(pinch ? pick(1000, 400000) : pick(-4, 4));
    const Camera got = pinch ? eq::pinched(from, x, y, amount) : eq::wheeled(from, x, y, amount);
    SCOPED_TRACE(show(from) + " at " + std::to_string(x) + "," + std::to_string(y) + " by " +
                 std::to_string(amount) + (pinch ? " pinched" : " notches") + " gave " + show(got));
    eq::Sized s{};
    ASSERT_EQ(eq::size_window(got.startx, got.starty, got.endx, got.endy, s), eq::Unfit::none);
    EXPECT_EQ(got.moveby, 7);
    const bool in = pinch ? amount > 65536 : amount > 0;
    if (same_window(got, from)) {
      // Only a zoom of nothing, or one that is at its stop already.
      if (in) {
        EXPECT_TRUE(amount == 65536 || w * 4 / 5 < 40 || h * 4 / 5 < 30 ||
                    (pinch && (w * 65536 + amount / 2) / amount == w));
      }
      continue;
    }
    if (in) {
      EXPECT_TRUE(s.width >= 40 && s.height >= 30 &&
                  (s.width == 40 || s.height == 30 || (s.width < w && s.height < h)));
    } else {
      EXPECT_TRUE(s.width > w || s.height > h);
    }
    if (s.width > 100 && s.height > 100 && w > 100 && h > 100) {
      const double a0 = static_cast<double>(w) / static_cast<double>(h);
      const double a1 = static_cast<double>(s.width) / static_cast<double>(s.height);
      EXPECT_NEAR(a1 / a0, 1.0, 0.03);
    }
    // The pixel shows the same point, so the point is where the pointer is
    // to within a pixel (or a block, where a point spans several).
    const World p = world_at(from, x, y), q = world_at(got, x, y);
    EXPECT_EQ(q.x, p.x);
    EXPECT_EQ(q.y, p.y);
    const auto [px, py] = pixel_at(got, p);
    EXPECT_LE(px, x);
    EXPECT_LE(py, y);
    EXPECT_GT(px + static_cast<std::int64_t>(std::ceil(s.ratiox)) + 1, x);
    EXPECT_GT(py + static_cast<std::int64_t>(std::ceil(s.ratioy)) + 1, y);
  }
}

// The picture main1 gives for the axes and the figures over cam.
struct Fig {
  const char* eqn;
  float blur;
  std::int16_t color;
};
eq::Screen drawn(const Camera& cam, const std::vector<Fig>& figs) {
  eq::ScriptPlatform p;
  eq::Ctx c(p);
  eq::initgraph(c);
  eq::plot_figure(c, cam.startx, cam.starty, cam.endx, cam.endy, "(y)=(0)", 0.0f, 15);
  eq::plot_figure(c, cam.startx, cam.starty, cam.endx, cam.endy, "(x)=(0)", 0.0f, 15);
  for (const Fig& f : figs)
    eq::plot_figure(c, cam.startx, cam.starty, cam.endx, cam.endy, f.eqn, f.blur, f.color);
  return c.screen;
}

const std::string dialog_end = "\nPress any Key to return back to Main MENU ...";
std::string looked(const char* tl, const char* br, const char* step) {
  return pass("5") + "\nCurrent Values are...\nFrom\t\t\tTo\n\x02" + tl + "\n\n\n\t\t\t\x02" + br +
         "\nMove \"\x12\x1d\" by : " + step +
         "\n\nDo You want to change these settings [ Y / N ] ? n" + dialog_end;
}

class PointerView : public ::testing::Test, protected eqtest::MenuRun {
 protected:
  void SetUp() override {
    eqtest::write_bytes(path, eqtest::record_bytes("((x*x)+(y*y))=(10000)", 4, 150.0f) +
                                  eqtest::record_bytes("(y)=(x)", 2, 0.0f));
  }
  const std::vector<Fig> figs{{"((x*x)+(y*y))=(10000)", 150.0f, 4}, {"(y)=(x)", 0.0f, 2}};
  // Leaves the view and shows the camera through choice 5, refused with n.
  void leave_and_look() {
    plat.keys(
        "\x1b"
        "5nk\x1b");
  }
};

TEST_F(PointerView, ADragRedrawsAsThePointerMovesAndChoice5ShowsTheCamera) {
  plat.keys("4\r");
  plat.pointer(Kind::press, 100, 100, 1);
  plat.pointer(Kind::move, 110, 95, 1);
  plat.pointer(Kind::move, 110, 95, 1);  // no move: no redraw
  plat.pointer(Kind::move, -1, -1, 1);   // off the picture: nothing
  plat.pointer(Kind::move, 130, 80, 1);
  plat.pointer(Kind::release, 130, 80, 1);
  plat.pointer(Kind::move, 200, 200, 0);  // no button: only the readout
  leave_and_look();
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(plat.presents, 4);  // the prompt, Enter, then the two moves that moved it
  EXPECT_TRUE(plat.shown.px == drawn(Camera{-350, 220, 289, -259, 100}, figs).px);
  EXPECT_TRUE(plat.out.ends_with(looked("(-350,220)", "(289,-259)", "100") + pass("\x1b")))
      << plat.out;
}

TEST_F(PointerView, TheWheelAndAPinchDrawTheZoomedCamera) {
  struct Case {
    const char* name;
    bool pinch;
    int x, y;
    std::int32_t amount;
    Camera want;
    const char* tl;
    const char* br;
  };
  const Case cases[] = {
      {"wheel in", false, 320, 240, 1, {-256, 192, 255, -191, 100}, "(-256,192)", "(255,-191)"},
      {"wheel out twice",
       false,
       639,
       479,
       -2,
       {-680, 510, 319, -239, 100},
       "(-680,510)",
       "(319,-239)"},
      {"pinch out", true, 160, 120, 131072, {-240, 180, 79, -59, 100}, "(-240,180)", "(79,-59)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    eqtest::MenuRun m;
    eqtest::write_bytes(m.path, eqtest::record_bytes("((x*x)+(y*y))=(10000)", 4, 150.0f) +
                                    eqtest::record_bytes("(y)=(x)", 2, 0.0f));
    m.plat.keys("4\r");
    m.plat.pointer(k.pinch ? Kind::pinch : Kind::wheel, k.x, k.y, k.amount);
    m.plat.keys(
        "\x1b"
        "5nk\x1b");
    EXPECT_EQ(m.run(), 0);
    EXPECT_EQ(m.plat.presents, 3);
    EXPECT_TRUE(m.plat.shown.px == drawn(k.want, figs).px);
    EXPECT_TRUE(m.plat.out.ends_with(looked(k.tl, k.br, "100") + pass("\x1b")));
  }
}

// Before the first picture the screen holds the prompt, and the pointer has
// nothing to move; the keys then go on as ever.
TEST_F(PointerView, BeforeThePictureThePointerDoesNothing) {
  plat.keys("4");
  plat.pointer(Kind::press, 100, 100, 1);
  plat.pointer(Kind::move, 200, 150, 1);
  plat.pointer(Kind::wheel, 320, 240, 3);
  plat.pointer(Kind::release, 200, 150, 1);
  plat.keys("5");  // not in the map
  leave_and_look();
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(plat.presents, 1);
  EXPECT_EQ(plat.pointer_reads, 4);
  EXPECT_TRUE(plat.out.ends_with(looked("(-320,240)", "(319,-239)", "100") + pass("\x1b")));
}

// A key during a drag moves the camera as ever, and the drag goes on from
// the picture the key left, holding the point now under the pointer.
TEST_F(PointerView, AKeyDuringADragMovesTheCameraAndTheDragGoesOn) {
  plat.keys("4\r");
  plat.pointer(Kind::press, 100, 100, 1);
  plat.pointer(Kind::move, 110, 100, 1);  // right by 10: (-330, ...)
  plat.ext(eq::key::up);                  // up by 100: (-330, 340, ...)
  plat.pointer(Kind::move, 120, 100, 1);  // right by 10 more
  plat.pointer(Kind::release, 120, 100, 1);
  leave_and_look();
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(plat.out.ends_with(looked("(-340,340)", "(299,-139)", "100") + pass("\x1b")))
      << plat.out;
}

// Resting on a pixel tells what lies under it after the camera; off the
// picture the status line is the camera's and the keys' again.
TEST_F(PointerView, TheStatusLineTellsWhatLiesUnderThePointer) {
  plat.keys("4\r");
  plat.pointer(Kind::move, 420, 240, 0);  // (100, 0): on the circle
  plat.pointer(Kind::move, 320, 240, 0);  // (0, 0): on the line, the last figure
  plat.pointer(Kind::move, 330, 220, 0);  // (10, 20): nothing
  plat.pointer(Kind::move, 330, 220, 0);  // the same pixel: no new status
  plat.pointer(Kind::move, -1, -1, 0);
  plat.keys("\x1b\x1b");
  EXPECT_EQ(run(), 0);
  const std::string cam = "(-320,240)-(319,-239) step 100";
  const std::string keys = " \xFA arrows/Home/End/PgUp/PgDn pan \xFA + - zoom \xFA ESC menu";
  const std::vector<std::string> want = {
      cam + keys,
      cam + keys,
      cam + " \xFA x=100 y=0 \xFA ((x*x)+(y*y))=(10000) \xFA |L-R| 0 <= 150",
      cam + " \xFA x=0 y=0 \xFA (y)=(x) \xFA |L-R| 0 <= 0",
      cam + " \xFA x=10 y=20 \xFA (y)=(x) \xFA unlit, least |L-R| 10, blur 0",
      cam + keys,
  };
  EXPECT_EQ(plat.statuses, want);
}

// In an 80-column terminal the readout keeps the camera, the point and how
// close the sides come, and gives way first with its longest piece, a long
// figure text.
TEST(PointerStatus, TheReadoutFitsANarrowTerminal) {
  const eq::Probe r{100, 100, 0, 0, true, 3, 100, 0, 150, false};
  const std::string text = "((((x*x)*x)+((y*y)*y))-((x*y)*(3)))=(40000)";
  const eq::Status s{"(-320,240)-(319,-239) step 100", {}, {}, eq::readout(r, text, 200.0f)};
  EXPECT_EQ(eq::join_status(s), "(-320,240)-(319,-239) step 100 \xFA x=100 y=0 \xFA " + text +
                                    " \xFA |L-R| 150 <= 200");
  EXPECT_EQ(eq::fit_status(s, 79),
            "(-320,240)-(319,-239) step 100 \xFA x=100 y=0 \xFA |L-R| 150 <= 200");
}

}  // namespace
