// The camera: the view's key map and zoom arithmetic, the camera dialog and
// reset with their exact console text, and the figure view's keys run whole
// through the menu over the script back end.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "console/graphics.h"
#include "graphics/raster.h"
#include "menu/report.h"
#include "menu/view.h"
#include "support/menu_script.h"

namespace {

using eq::Camera;
using eqtest::pass;

bool same(const Camera& a, const Camera& b) {
  return a.startx == b.startx && a.starty == b.starty && a.endx == b.endx && a.endy == b.endy &&
         a.moveby == b.moveby;
}

std::string show(const Camera& c) {
  char b[96];
  std::snprintf(b, sizeof b, "(%d, %d, %d, %d) step %d", c.startx, c.starty, c.endx, c.endy,
                c.moveby);
  return b;
}

TEST(CameraKey, EveryCodeOfTheMapAndSomeOutsideIt) {
  struct Case {
    int code;
    int dx, dy;  // pan in steps
    bool redraw;
  };
  const Case cases[] = {
      {13, 0, 0, true},   {'4', -1, 0, true}, {75, -1, 0, true},  {'6', 1, 0, true},
      {77, 1, 0, true},   {'8', 0, 1, true},  {72, 0, 1, true},   {'2', 0, -1, true},
      {80, 0, -1, true},  {'7', -1, 1, true}, {71, -1, 1, true},  {'9', 1, 1, true},
      {73, 1, 1, true},   {'3', 1, -1, true}, {81, 1, -1, true},  {'1', -1, -1, true},
      {79, -1, -1, true}, {'0', 0, 0, false}, {'5', 0, 0, false}, {27, 0, 0, false},
      {82, 0, 0, false},  {83, 0, 0, false},  {'x', 0, 0, false}, {0, 0, 0, false},
      {10, 0, 0, false},  {'=', 0, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.code);
    Camera cam{10, 20, 30, 40, 7};
    EXPECT_EQ(eq::camera_key(cam, k.code), k.redraw);
    Camera want{10 + 7 * k.dx, 20 + 7 * k.dy, 30 + 7 * k.dx, 40 + 7 * k.dy, 7};
    EXPECT_TRUE(same(cam, want)) << show(cam);
  }
}

TEST(CameraKey, ZoomAndPanArithmetic) {
  struct Case {
    Camera from;
    const char* keys;
    Camera want;
  };
  constexpr std::int32_t max = 2147483647;
  constexpr std::int32_t min = -max - 1;
  const Case cases[] = {
      {{}, "-", {-420, 315, 419, -314, 100}},
      {{}, "+", {-220, 165, 219, -164, 100}},
      {{-320, 240, 319, -239, 1}, "-", {-321, 240, 320, -239, 1}},
      {{-320, 240, 319, -239, 1}, "+", {-319, 239, 318, -238, 1}},
      {{-320, 240, 319, -239, 1}, "-+", {-320, 239, 319, -238, 1}},
      {{-320, 240, 319, -239, 2}, "-+", {-320, 239, 319, -238, 2}},
      {{-320, 240, 319, -239, 3}, "-+", {-320, 239, 319, -238, 3}},
      {{-320, 240, 319, -239, 4}, "-+", {-320, 240, 319, -239, 4}},
      {{-320, 240, 319, -239, 8}, "--++", {-320, 240, 319, -239, 8}},
      {{0, -10, 0, 0, 2}, "-", {-2, -8, 2, -1, 2}},  // toward zero, not down
      {{}, "++++", {80, -60, -81, 61, 100}},
      {{}, "++++----", {-320, 240, 319, -239, 100}},
      {{0, 0, 0, 0, 0}, "-+46821379", {0, 0, 0, 0, 0}},
      {{max, max, max, max, 1}, "9", {min, min, min, min, 1}},
      {{min, min, min, min, 1}, "1", {max, max, max, max, 1}},
      // 7 * max / 4 = 3758096382 (truncated), which wraps to -536870914.
      {{0, max, 0, 0, max}, "-", {-max, -536870914, max, -1610612735, max}},
      {{0, 0, 0, 0, min}, "6", {min, 0, min, 0, min}},
  };
  for (const Case& k : cases) {
    Camera cam = k.from;
    for (const char* p = k.keys; *p; ++p) eq::camera_key(cam, *p);
    EXPECT_TRUE(same(cam, k.want)) << show(k.from) << " " << k.keys << " gave " << show(cam);
  }
}

const std::string dialog_head =
    "\nCurrent Values are..."
    "\nFrom\t\t\tTo";
const std::string dialog_ask = "\n\nDo You want to change these settings [ Y / N ] ? ";
const std::string dialog_end = "\nPress any Key to return back to Main MENU ...";

std::string values(const char* top_left, const char* bottom_right, const char* step) {
  return dialog_head + "\n\x02" + top_left + "\n\n\n\t\t\t\x02" + bottom_right +
         "\nMove \"\x12\x1d\" by : " + step + dialog_ask;
}

const std::string ask_top_left = "\nEnter Screen's  Top   Left  Corner's (x,y) coordinates ...";
const std::string ask_bottom_right = "\nEnter Screen's Bottom Right Corner's (x,y) coordinates ...";
const std::string ask_step = "\nMove \"\x12\x1d\" by how many Points ? ";
const std::string reset_text =
    "\nCamera Setting Restored...\nPress any key to return back to Main MENU ...";

class CameraDialog : public ::testing::Test, protected eqtest::MenuRun {
 protected:
  // Shows the camera once more through the dialog, refused with n.
  void look() { plat.keys("5nk"); }
  std::string looked(const char* tl, const char* br, const char* step) {
    return pass("5") + values(tl, br, step) + "n" + dialog_end;
  }
};

TEST_F(CameraDialog, AnyKeyButYKeepsTheCamera) {
  plat.keys("5nk5\rk5Nk");
  plat.keys("\x1b");
  EXPECT_EQ(run(), 0);
  const std::string v = values("(-320,240)", "(319,-239)", "100");
  EXPECT_EQ(plat.out, pass("5") + v + "n" + dialog_end + pass("5") + v + "\r" + dialog_end +
                          pass("5") + v + "N" + dialog_end + pass("\x1b"));
}

TEST_F(CameraDialog, AcceptedValuesAreKeptAndANegativeStepIsNegated) {
  plat.keys("5y");
  plat.type("-5 7");
  plat.type("");
  plat.type("12 -13 -50");  // the step typed ahead on the corner's line
  plat.keys("k");
  look();
  plat.keys("5Y");
  plat.type("1 2 3 4 -2147483648");
  plat.keys("k");
  look();
  plat.keys("\x1b");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(plat.out, pass("5") + values("(-320,240)", "(319,-239)", "100") + "y" + ask_top_left +
                          "-5 7\n" + ask_bottom_right + "\n12 -13 -50\n" + ask_step +
                          "\nSettings Changed" + dialog_end + looked("(-5,7)", "(12,-13)", "50") +
                          pass("5") + values("(-5,7)", "(12,-13)", "50") + "Y" + ask_top_left +
                          "1 2 3 4 -2147483648\n" + ask_bottom_right + ask_step +
                          "\nSettings Changed" + dialog_end +
                          looked("(1,2)", "(3,4)", "-2147483648") + pass("\x1b"));
}

TEST_F(CameraDialog, ResetRestoresTheStartUpCamera) {
  plat.keys("5y");
  plat.type("1 2 3 4 5");
  plat.keys("k7k");
  look();
  plat.keys("\x1b");
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(plat.out.ends_with(pass("7") + reset_text +
                                 looked("(-320,240)", "(319,-239)", "100") + pass("\x1b")));
}

class FigureView : public CameraDialog {};

TEST_F(FigureView, NoGraphicsEndsTheProgramAfterAKey) {
  plat.graphics_ok = false;
  plat.keys("4k1");  // the 1 is never read
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(plat.out, pass("4") + "\nGraphics Adapter Not Found...\n\tPress any Key to EXIT...");
  EXPECT_EQ(plat.queue.size(), 1u);
}

TEST_F(FigureView, TheCameraIsKeptAcrossOpeningsAndOnlyMapKeysRedraw) {
  plat.keys("4");
  plat.ext(77);  // Right
  plat.keys("05x");
  plat.ext(82);  // Ins
  plat.ext(27);  // an extended 27 is no ESC
  plat.keys("\x1b");
  plat.keys("4");
  plat.keys("8-");
  plat.keys("\x1b");
  look();
  plat.keys("\x1b");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(plat.opens, 2);
  EXPECT_FALSE(plat.graphics_open);
  // From the defaults: right by 100, up by 100, then zoom out.
  EXPECT_TRUE(plat.out.ends_with(looked("(-320,415)", "(519,-214)", "100") + pass("\x1b")))
      << plat.out;
}

TEST_F(FigureView, KeysOutsideTheMapShowOnlyThePrompt) {
  plat.keys("4");
  plat.keys("05x");
  plat.ext(82);
  plat.keys("\x1b\x1b");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(plat.presents, 1);  // the prompt, shown at the first key read
  std::string prompt = "Press Enter Key to display";
  std::string row;
  for (int col = 32; col < 32 + static_cast<int>(prompt.size()); ++col)
    row.push_back(static_cast<char>(plat.shown.text[12 * eq::Screen::cols + col]));
  EXPECT_EQ(row, prompt);
}

// The picture main1 gives for the axes and the figures, drawn directly.
struct Figure {
  const char* eqn;
  float blur;
  std::int16_t color;
};
eq::Screen drawn(const Camera& cam, const std::vector<Figure>& figs) {
  eq::ScriptPlatform p;
  eq::Ctx c(p);
  eq::initgraph(c);
  eq::plot_figure(c, cam.startx, cam.starty, cam.endx, cam.endy, "(y)=(0)", 0.0f, 15);
  eq::plot_figure(c, cam.startx, cam.starty, cam.endx, cam.endy, "(x)=(0)", 0.0f, 15);
  for (const Figure& f : figs)
    eq::plot_figure(c, cam.startx, cam.starty, cam.endx, cam.endy, f.eqn, f.blur, f.color);
  return c.screen;
}

TEST_F(FigureView, ARedrawIsTheAxesThenEveryRecordInOrder) {
  eqtest::write_bytes(path, eqtest::record_bytes("((x*x)+(y*y))=(10000)", 4, 150.0f) +
                                eqtest::record_bytes("(y)=(x)", 2, 0.0f));
  plat.keys("4\r\x1b\x1b");
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(plat.shown.px ==
              drawn(Camera{}, {{"((x*x)+(y*y))=(10000)", 150.0f, 4}, {"(y)=(x)", 0.0f, 2}}).px);
}

// More records than one batch of the redraw, in several colours, so that
// figures of different batches cross; the picture is the one main1 leaves.
TEST_F(FigureView, AStoreOfManyRecordsIsDrawnInFileOrder) {
  std::string bytes;
  std::vector<Figure> figs;
  for (int i = 0; i < 150; ++i) {
    static const char* eqns[] = {"(x)=(y)", "((x+y)%(7))=(0)", "(y)=((x*x)/(50))"};
    const auto color = static_cast<std::int16_t>(i % 16);
    bytes += eqtest::record_bytes(eqns[i % 3], color, static_cast<float>(i % 4));
    figs.push_back({eqns[i % 3], static_cast<float>(i % 4), color});
  }
  eqtest::write_bytes(path, bytes);
  plat.keys("4\r\x1b\x1b");
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(plat.shown.px == drawn(Camera{}, figs).px);
}

// A record that does not compile, in a later batch: the records before it
// are on the screen with its message when the program waits for the key.
TEST_F(FigureView, ASyntaxErrorInALaterBatchShowsTheRecordsBeforeIt) {
  std::string bytes;
  std::vector<Figure> figs;
  for (int i = 0; i < 100; ++i) {
    const char* e = i == 90 ? "(x)=y" : i % 2 ? "(x)=((y*3)%(11))" : "(y)=(x)";
    const auto color = static_cast<std::int16_t>(1 + i % 15);
    bytes += eqtest::record_bytes(e, color, 0.0f);
    if (i < 90) figs.push_back({e, 0.0f, color});
  }
  eqtest::write_bytes(path, bytes);
  plat.keys("4\rk");
  EXPECT_EQ(run(), 0);
  EXPECT_FALSE(plat.graphics_open);

  eq::ScriptPlatform q;
  eq::Ctx d(q);
  eq::initgraph(d);
  eq::plot_figure(d, -320, 240, 319, -239, "(y)=(0)", 0.0f, 15);
  eq::plot_figure(d, -320, 240, 319, -239, "(x)=(0)", 0.0f, 15);
  for (const Figure& f : figs) eq::plot_figure(d, -320, 240, 319, -239, f.eqn, f.blur, f.color);
  q.keys("k");
  EXPECT_THROW(eq::plot_figure(d, -320, 240, 319, -239, "(x)=y", 0.0f, 3), eq::ProgramEnd);
  EXPECT_TRUE(plat.shown.px == q.shown.px);
  EXPECT_TRUE(plat.shown.text == q.shown.text);
}

TEST_F(FigureView, AnEmptyStoreDrawsOnlyTheAxes) {
  plat.keys("4\r\x1b\x1b");
  EXPECT_EQ(run(), 0);
  eq::Screen axes = drawn(Camera{}, {});
  EXPECT_TRUE(plat.shown.px == axes.px);
  EXPECT_EQ(axes.px[240 * eq::Screen::width + 100], 15);  // the x axis is there
}

TEST_F(FigureView, AFigureAddedFromTheMenuShowsAtTheNextRedraw) {
  plat.keys("4\r\x1b");
  plat.keys("1");
  plat.type("(x)=(50) 0 14");
  plat.keys("k4");
  plat.ext(75);  // Left: the camera moves by 100 and the store is read again
  plat.keys("\x1b\x1b");
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(plat.shown.px ==
              drawn(Camera{-420, 240, 219, -239, 100}, {{"(x)=(50)", 0.0f, 14}}).px);
  EXPECT_EQ(plat.presents, 4);  // prompt, axes; prompt, axes with the figure
}

TEST_F(FigureView, AStoredSyntaxErrorEndsTheProgramFromTheView) {
  eqtest::write_bytes(path, eqtest::record_bytes("x=(1)", 4, 0.0f));
  plat.keys("4\rk1");  // Enter draws; k answers the error's key wait; 1 is never read
  EXPECT_EQ(run(), 0);
  EXPECT_FALSE(plat.graphics_open);
  EXPECT_EQ(plat.queue.size(), 1u);
  EXPECT_EQ(plat.clears, 1);  // the menu is not shown again
}

}  // namespace
