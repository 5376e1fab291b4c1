// main1 on the 640 x 480 framebuffer: the default mapping and the axes, block
// fills, windows off the axes and across the ends of the 32-bit range, the
// two window errors with their message and beep, colours and syntax errors.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "console/graphics.h"
#include "graphics/pool.h"
#include "graphics/raster.h"
#include "menu/report.h"
#include "platform/script/script.h"
#include "support/ref_raster.h"

namespace eq {
namespace {

struct Window {
  std::int32_t sx, sy, ex, ey;
};
constexpr Window default_window{-320, 240, 319, -239};

struct Raster : ::testing::Test {
  ScriptPlatform p;
  Ctx c{p};
  Pool pool{4};
  RasterCache raster;
  void SetUp() override {
    ASSERT_TRUE(initgraph(c));
    c.pool = &pool;
    c.raster = &raster;
  }
  void draw(const Window& w, const char* eqn, float blur = 0, std::int16_t color = 15) {
    plot_figure(c, w.sx, w.sy, w.ex, w.ey, eqn, blur, color);
  }
  std::uint8_t px(int x, int y) const {
    return c.screen.px[static_cast<std::size_t>(y) * Screen::width + x];
  }
  int lit() const {
    int n = 0;
    for (auto v : c.screen.px) n += v != 0;
    return n;
  }
  // Every lit pixel lies in the rectangle [x0, x1) x [y0, y1), which is full.
  void expect_only_rect(int x0, int x1, int y0, int y1) const {
    EXPECT_EQ(lit(), (x1 - x0) * (y1 - y0));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) ASSERT_NE(px(x, y), 0) << x << "," << y;
  }
  // main1's picture equals the literal walk's from the same start.
  void expect_like_reference(const Window& w, const char* eqn, float blur) {
    Screen ref = c.screen;
    ref_main1(ref, w.sx, w.sy, w.ex, w.ey, ref_holds(eqn, blur), 15);
    draw(w, eqn, blur);
    EXPECT_TRUE(ref.px == c.screen.px) << eqn;
  }
};

TEST_F(Raster, DefaultWindowPutsWorldPointsOneToOneAndNeverOnTheTopOrLeftEdge) {
  struct Case {
    const char* eqn;  // holds at one point of the window only
    int x, y;         // its pixel, or -1 when it is not plotted
  };
  const Case cases[] = {
      {"((x*(1000))+(y))=(7004)", 327, 236},            // (7, 4)
      {"((x*(1000))+(y))=(318761)", 639, 479},          // (319, -239): the bottom right corner
      {"((x*(1000))+(y))=((0-320000))", -1, -1},        // (-320, 0): column 0
      {"((x*(1000))+(y))=(5240)", -1, -1},              // (5, 240): row 0
      {"((x*(1000))+(y))=((0-319000)-(239))", 1, 479},  // (-319, -239)
  };
  for (const Case& k : cases) {
    cleardevice(c);
    draw(default_window, k.eqn);
    if (k.x < 0) {
      EXPECT_EQ(lit(), 0) << k.eqn;
    } else {
      EXPECT_EQ(lit(), 1) << k.eqn;
      EXPECT_EQ(px(k.x, k.y), 15) << k.eqn;
    }
  }
}

TEST_F(Raster, TheAxesOfTheDefaultWindow) {
  draw(default_window, "(y)=(0)");
  expect_only_rect(1, 640, 240, 241);
  cleardevice(c);
  draw(default_window, "(x)=(0)");
  expect_only_rect(320, 321, 1, 480);
}

TEST_F(Raster, BlocksFillFromTheirPointToWhereTheNextPointBegins) {
  const Window blocks16{-20, 15, 19, -14};  // 40 x 30 points: ratios of exactly 16
  draw(blocks16, "(y)=(0)");
  expect_only_rect(1, 640, 240, 256);
  cleardevice(c);
  draw(blocks16, "(x)=(0)");
  expect_only_rect(320, 336, 1, 480);

  const Window w440{-220, 165, 219, -164};  // ratios just above 640 / 440
  cleardevice(c);
  expect_like_reference(w440, "(y)=(0)", 0);
  EXPECT_NE(px(639, 240), 0) << "the last world column's block ends at column 640";
  EXPECT_NE(px(1, 240), 0);
  cleardevice(c);
  expect_like_reference(w440, "((x%(3))+(y%(2)))=(0)", 0);
}

TEST_F(Raster, ASinglePointWindowFillsTheScreenButItsFirstColumnAndRow) {
  const Window one{7, -3, 7, -3};
  draw(one, "(x)=(8)");
  EXPECT_EQ(lit(), 0);
  draw(one, "((x)+(y))=(4)");
  expect_only_rect(1, 640, 1, 480);
}

TEST_F(Raster, AThreePointWideWindowLeavesTheLastColumnBlank) {
  const Window three{0, 0, 2, -479};
  expect_like_reference(three, "(0)=(0)", 0);
  expect_only_rect(1, 639, 1, 480);  // 640/3 rounds down, so the blocks end at 639
}

TEST_F(Raster, AHalfRatioWindowLightsAPixelForAnyOfItsFourPoints) {
  const Window half{-640, 480, 639, -479};
  struct Case {
    const char* eqn;
    int column;  // -1: nothing plotted
  };
  const Case cases[] = {
      {"(x)=(0)", 320},      {"(x)=(1)", 320},     {"(x)=(2)", 321},   {"(x)=((0-640))", -1},
      {"(x)=((0-639))", -1}, {"(x)=((0-638))", 1}, {"(x)=(639)", 639},
  };
  for (const Case& k : cases) {
    cleardevice(c);
    draw(half, k.eqn);
    if (k.column < 0) {
      EXPECT_EQ(lit(), 0) << k.eqn;
    } else {
      expect_only_rect(k.column, k.column + 1, 1, 480);
    }
  }
}

TEST_F(Raster, AWindowRightOfTheOriginHasNoYAxis) {
  const Window right{100, 240, 739, -239};
  draw(right, "(x)=(0)");
  draw(right, "(x)=(100)");
  EXPECT_EQ(lit(), 0);
  draw(right, "(x)=(739)");
  expect_only_rect(639, 640, 1, 480);
}

TEST_F(Raster, WindowsReachingAndCrossingTheEndsOfTheRange) {
  // Right and bottom edges at the ends: the walk stops after them.
  const Window ends{INT32_MAX - 639, INT32_MIN + 479, INT32_MAX, INT32_MIN};
  draw(ends, "(x)=(2147483647)");
  expect_only_rect(639, 640, 1, 480);
  cleardevice(c);
  draw(ends, "(y)=(2147483648)");  // the literal wraps to -2147483648
  expect_only_rect(1, 640, 479, 480);

  // A window panned across 2^31: its width is 640 only through wrap-around,
  // and it is walked through the wrap.
  const Window across{INT32_MAX - 319, INT32_MIN + 239, INT32_MIN + 319, INT32_MAX - 239};
  cleardevice(c);
  draw(across, "(x)=(2147483647)");
  expect_only_rect(319, 320, 1, 480);
  cleardevice(c);
  draw(across, "(x)=(2147483648)");
  expect_only_rect(320, 321, 1, 480);
  cleardevice(c);
  draw(across, "(y)=(2147483648)");  // 239 rows below the top edge
  expect_only_rect(1, 640, 239, 240);
}

TEST_F(Raster, BadWindowsPrintTheirMessageBeepOnceAndDrawNothing) {
  const char* zero = "\tIMAGE Distorted ==> Reset Top Camera's initial position from main MENU";
  const char* inverted = "\nIncorrect Screen TOP LEFT & BOTTOM RIGHT Coordinate's Data...";
  struct Case {
    Window w;
    const char* message;
  };
  const Case cases[] = {
      {{-320, 240, -321, -239}, zero},            // endx = startx - 1
      {{-320, 240, 319, 241}, zero},              // endy = starty + 1
      {{-320, 240, -1000, 241}, zero},            // zero height comes first
      {{INT32_MIN, 240, INT32_MAX, -239}, zero},  // 2^32 points across wrap to 0
      {{-320, 240, -322, -239}, inverted},        // endx = startx - 2
      {{-320, 240, 319, 242}, inverted},          // endy = starty + 2
      {{INT32_MIN, 240, -1, -239}, inverted},     // 2^31 across reads as negative
      {{100, 0, 0, -1}, inverted},
  };
  for (const Case& k : cases) {
    ScriptPlatform q;
    Ctx d{q};
    ASSERT_TRUE(initgraph(d));
    Screen want = d.screen;
    draw_text(want, k.message);
    // The text is never compiled, so its missing brackets are no error here.
    plot_figure(d, k.w.sx, k.w.sy, k.w.ex, k.w.ey, "x", 0, 15);
    EXPECT_TRUE(d.screen.px == want.px) << k.message;
    EXPECT_TRUE(d.screen.text == want.text) << k.message;
    ASSERT_EQ(q.tones.size(), 1u);
    EXPECT_EQ(q.tones[0].start_ms, 500u);
    EXPECT_EQ(q.tones[0].end_ms, 1000u);
    EXPECT_EQ(q.tones[0].hz, 2000u);
    EXPECT_FALSE(q.sounding);
    EXPECT_EQ(q.clock_ms, 1000u);
  }
}

TEST_F(Raster, ColoursUseTheirLowFourBitsAndTheLastFigureWins) {
  draw(default_window, "(y)=(0)", 0, 15);
  draw(default_window, "(x)=(0)", 0, 18);
  draw(default_window, "(x)=(y)", 0, -1);
  draw(default_window, "(x)=((0-y))", 0.5f, 4);
  EXPECT_EQ(px(100, 240), 15);
  EXPECT_EQ(px(320, 100), 2);
  EXPECT_EQ(px(420, 140), 15);  // (100, 100)
  EXPECT_EQ(px(320, 240), 4);   // on all four
  EXPECT_EQ(px(420, 340), 4);   // (100, -100)
}

TEST_F(Raster, AFieldWithoutANulIsReadToItsEndOnly) {
  auto field = std::make_unique<char[]>(201);  // exactly the record's field, for ASan
  std::memset(field.get(), ' ', 201);
  std::memcpy(field.get(), "(y)=(0)", 7);
  draw(default_window, field.get());
  expect_only_rect(1, 640, 240, 241);
}

TEST_F(Raster, SyntaxErrorsEndTheProgramAtTheFirstUsableWindow) {
  struct Case {
    const char* eqn;
    bool graphics_left;  // closegraph before the end
    const char* shown;
  };
  const Case cases[] = {
      {"(x)=y", true, "SYNTAX ERROR : No Brackets Found..."},
      {"x=(((((((((((y)))))))))))", true, "SYNTAX ERROR : No Brackets Found..."},
      {"(((((((((((x)))))))))))=(0)", false, "Sorry It is very Complex (Too Many Brackets...);)"},
  };
  for (const Case& k : cases) {
    ScriptPlatform q;
    Ctx d{q};
    ASSERT_TRUE(initgraph(d));
    q.keys(" ");
    try {
      plot_figure(d, -320, 240, 319, -239, k.eqn, 0, 15);
      ADD_FAILURE() << k.eqn << " was drawn";
    } catch (const ProgramEnd& e) {
      EXPECT_EQ(e.status, 0);
    }
    EXPECT_EQ(q.key_reads, 1) << k.eqn;
    EXPECT_EQ(d.screen.on, !k.graphics_left) << k.eqn;
    EXPECT_EQ(q.graphics_open, !k.graphics_left) << k.eqn;
    const std::string text = std::string(d.screen.text.begin(), d.screen.text.end()) + q.out;
    EXPECT_NE(text.find(k.shown), std::string::npos) << k.eqn;
  }
}

}  // namespace
}  // namespace eq
