// The terminal's mouse reports as the decoder turns them into pointer events
// on the key queue: the SGR form in cells and in pixels, the old X10 form,
// wheels, reports off the picture, malformed and cut-off ones, all in order
// with the keys around them; and the arithmetic that finds the screen pixel
// under a report for each way a picture is placed.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/keycodes.h"
#include "platform/platform.h"
#include "platform/queue.h"
#include "platform/term/decode.h"
#include "platform/term/presentation.h"

namespace eq {
namespace {

using Queue = std::vector<int>;
using Kind = Pointer::Kind;

// A pointer event as the queue holds it.
Queue ev(Kind k, int x, int y, int amount) {
  return {key::pointer, static_cast<int>(k), x, y, amount};
}
Queue operator+(Queue a, const Queue& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Queue keys(std::initializer_list<int> k) {
  return Queue(k);
}

// A block picture of 40 x 15 cells from column 11, row 3 (counted from 1):
// a cell is 16 x 32 screen pixels, and a report names its centre.
const PointerMap cells{10, 2, 40, 15, 1, 1};
// A kitty picture of 1280 x 960 pixels from pixel 80: two pixels a screen pixel.
const PointerMap pixels{80, 0, 1280, 960, 1, 1};

Queue run(const std::string& bytes, const PointerMap& map, std::size_t step, bool mouse = true) {
  Decoder d;
  d.mouse = mouse;
  d.map = map;
  std::deque<int> q;
  for (std::size_t i = 0; i < bytes.size(); i += step) decode(d, bytes.substr(i, step), q);
  decode_timeout(d, q);
  return Queue(q.begin(), q.end());
}

struct Case {
  const char* name;
  std::string bytes;
  const PointerMap* map;
  Queue want;
};

const Case cases[] = {
    // Cell (11, 3) is screen pixel (8, 16); (30, 17) is (312, 464); (50, 17) the last, (632, 464).
    {"press_left", "\x1b[<0;11;3M", &cells, ev(Kind::press, 8, 16, 1)},
    {"release_left", "\x1b[<0;11;3m", &cells, ev(Kind::release, 8, 16, 1)},
    {"press_middle", "\x1b[<1;30;17M", &cells, ev(Kind::press, 312, 464, 2)},
    {"press_right", "\x1b[<2;50;17M", &cells, ev(Kind::press, 632, 464, 3)},
    {"release_right", "\x1b[<2;50;17m", &cells, ev(Kind::release, 632, 464, 3)},
    {"modifiers_do_not_change_the_button", "\x1b[<20;11;3M", &cells, ev(Kind::press, 8, 16, 1)},
    {"drag_left", "\x1b[<32;30;17M", &cells, ev(Kind::move, 312, 464, 1)},
    {"drag_right", "\x1b[<34;30;17M", &cells, ev(Kind::move, 312, 464, 4)},
    {"move_no_button", "\x1b[<35;30;17M", &cells, ev(Kind::move, 312, 464, 0)},
    {"wheel_away", "\x1b[<64;30;17M", &cells, ev(Kind::wheel, 312, 464, 1)},
    {"wheel_toward", "\x1b[<65;30;17M", &cells, ev(Kind::wheel, 312, 464, -1)},
    {"wheel_with_ctrl", "\x1b[<81;30;17M", &cells, ev(Kind::wheel, 312, 464, -1)},
    {"wheel_sideways_dropped", "\x1b[<66;30;17M\x1b[<67;30;17M1", &cells, keys({'1'})},
    {"extra_buttons_dropped", "\x1b[<128;11;3M\x1b[<129;11;3m2", &cells, keys({'2'})},
    // Off the picture: a column left of it, a row above, a column right, a row below.
    {"left_of_the_picture", "\x1b[<35;10;3M", &cells, ev(Kind::move, -1, -1, 0)},
    {"above_the_picture", "\x1b[<35;11;2M", &cells, ev(Kind::move, -1, -1, 0)},
    {"right_of_the_picture", "\x1b[<0;51;3M", &cells, ev(Kind::press, -1, -1, 1)},
    {"below_the_picture", "\x1b[<0;11;18M", &cells, ev(Kind::press, -1, -1, 1)},
    {"huge_position", "\x1b[<0;99999999999;3M", &cells, ev(Kind::press, -1, -1, 1)},
    {"no_picture", "\x1b[<0;11;3M", nullptr, ev(Kind::press, -1, -1, 1)},
    // Pixels: 81 is the picture's first column, 1360 its last.
    {"pixel_first", "\x1b[<0;81;1M", &pixels, ev(Kind::press, 0, 0, 1)},
    {"pixel_last", "\x1b[<0;1360;960M", &pixels, ev(Kind::press, 639, 479, 1)},
    {"pixel_middle", "\x1b[<32;721;481M", &pixels, ev(Kind::move, 320, 240, 1)},
    {"pixel_past", "\x1b[<0;1361;960M", &pixels, ev(Kind::press, -1, -1, 1)},
    {"pixel_before", "\x1b[<0;80;1M", &pixels, ev(Kind::press, -1, -1, 1)},
    // Malformed reports are dropped whole, and the key after each still comes.
    {"two_fields", "\x1b[<0;11Ma", &cells, keys({'a'})},
    {"four_fields", "\x1b[<0;11;3;4Mb", &cells, keys({'b'})},
    {"empty_field", "\x1b[<0;;3Mc", &cells, keys({'c'})},
    {"empty_button", "\x1b[<;11;3Md", &cells, keys({'d'})},
    {"trailing_semicolon", "\x1b[<0;11;3;Me", &cells, keys({'e'})},
    {"second_marker", "\x1b[<0;<11;3Mf", &cells, keys({'f'})},
    {"intermediate_byte", "\x1b[<0;11;3 Mg", &cells, keys({'g'})},
    {"other_final", "\x1b[<0;11;3Nh", &cells, keys({'h'})},
    {"overlong", "\x1b[<" + std::string(80, '1') + ";1;1Mi", &cells, keys({'i'})},
    // Among keys, in the order sent.
    {"among_keys", "a\x1b[<0;11;3Mb\x1b[A\x1b[<32;12;3M\x1b[<0;12;3m\r", &cells,
     keys({'a'}) + ev(Kind::press, 8, 16, 1) + keys({'b', 0, 72}) + ev(Kind::move, 24, 16, 1) +
         ev(Kind::release, 24, 16, 1) + keys({13})},
    {"esc_before_a_report", "\x1b\x1b[<64;11;3M", &cells, keys({27}) + ev(Kind::wheel, 8, 16, 1)},
    // The old form, from a terminal without the SGR one: each byte 32 more.
    {"x10_press", "\x1b[M +#5", &cells, ev(Kind::press, 8, 16, 1) + keys({'5'})},
    {"x10_release", "\x1b[M#+#6", &cells, ev(Kind::release, 8, 16, 0) + keys({'6'})},
    {"x10_drag", "\x1b[M@,#", &cells, ev(Kind::move, 24, 16, 1)},
    {"x10_wheel", "\x1b[Ma+#", &cells, ev(Kind::wheel, 8, 16, -1)},
};

class MouseTable : public ::testing::TestWithParam<Case> {};

TEST_P(MouseTable, GivesThePointerEventsWholeAndBytewise) {
  const Case& c = GetParam();
  const PointerMap none;
  const PointerMap& map = c.map ? *c.map : none;
  EXPECT_EQ(run(c.bytes, map, c.bytes.size()), c.want) << "whole";
  EXPECT_EQ(run(c.bytes, map, 1), c.want) << "byte by byte";
  EXPECT_EQ(run(c.bytes, map, 3), c.want) << "three bytes a read";
}

INSTANTIATE_TEST_SUITE_P(Reports, MouseTable, ::testing::ValuesIn(cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// With the reports off (outside the view, or a late one after it), a report
// is dropped whole and only the keys around it come.
TEST(Mouse, ReportsWhileOffAreDroppedWhole) {
  for (const char* report : {"\x1b[<0;11;3M", "\x1b[<35;30;17M", "\x1b[<64;1;1M", "\x1b[<0;11;3m"})
    EXPECT_EQ(run(std::string("x") + report + "y", cells, 1, false), keys({'x', 'y'})) << report;
}

// A burst of motion read at once is one move, to the last place: one redraw
// for it. Moves with other buttons held, or with anything between them, or
// read apart, stay apart.
TEST(Mouse, MovesReadTogetherAreOne) {
  const std::string m1 = "\x1b[<32;11;3M", m2 = "\x1b[<32;12;3M", m3 = "\x1b[<32;13;3M";
  EXPECT_EQ(run(m1 + m2 + m3, cells, 100), ev(Kind::move, 40, 16, 1));
  EXPECT_EQ(run(m1 + "\x1b[<35;12;3M", cells, 100),
            ev(Kind::move, 8, 16, 1) + ev(Kind::move, 24, 16, 0));
  EXPECT_EQ(run(m1 + "k" + m2, cells, 100),
            ev(Kind::move, 8, 16, 1) + keys({'k'}) + ev(Kind::move, 24, 16, 1));
  EXPECT_EQ(run(m1 + "\x1b[<0;12;3m" + m2, cells, 100),
            ev(Kind::move, 8, 16, 1) + ev(Kind::release, 24, 16, 1) + ev(Kind::move, 24, 16, 1));
  EXPECT_EQ(run(m1 + m2, cells, m1.size()), ev(Kind::move, 8, 16, 1) + ev(Kind::move, 24, 16, 1));

  // A move the reader has taken is never changed afterwards.
  Decoder d;
  d.mouse = true;
  d.map = cells;
  std::deque<int> q;
  decode(d, m1, q);
  Pointer p;
  ASSERT_EQ(take_input(q, p), key::pointer);
  decode(d, m2, q);
  EXPECT_EQ(Queue(q.begin(), q.end()), ev(Kind::move, 24, 16, 1));
}

// A report cut off by the wait for the rest of it: the part held is
// dropped, and so is the rest should it come later; the key after it comes.
TEST(Mouse, AReportCutByTheWaitLeaksNoBytes) {
  for (std::size_t cut = 3; cut < 10; ++cut) {
    const std::string report = "\x1b[<0;11;3M";
    Decoder d;
    d.mouse = true;
    d.map = cells;
    std::deque<int> q;
    decode(d, report.substr(0, cut), q);
    decode_timeout(d, q);
    decode(d, report.substr(cut) + "z", q);
    decode_timeout(d, q);
    EXPECT_EQ(Queue(q.begin(), q.end()), keys({'z'})) << "cut after " << cut;
  }
}

// The terminal's answer to the DECRQM of mode 1016 is kept as a reply, never
// seen as keys.
TEST(Mouse, KeepsTheAnswerToTheModeQuery) {
  Decoder d;
  std::deque<int> q;
  decode(d, "a\x1b[?1016;2$yb", q);
  EXPECT_EQ(Queue(q.begin(), q.end()), keys({'a', 'b'}));
  ASSERT_EQ(d.replies.size(), 1u);
  EXPECT_EQ(d.replies[0], "\x1b[?1016;2$y");
}

// The map for each way a picture is placed under each form of report, seen
// through the pixel a report gives: the picture's corners and just past.
TEST(Mouse, MapsEachPlacementUnderEachFormOfReport) {
  const Area area{100, 30, 1000, 600};  // cells of 10 x 20 pixels
  struct Placed {
    const char* name;
    Spot spot;
    bool pixels;         // reports in pixels
    int u0, v0, x0, y0;  // the report at the picture's top left, counted from 0, and its pixel
    int u1, v1, x1, y1;  // at its bottom right
  };
  const Placed cases2[] = {
      // 640 x 480 pixels from pixel (180, 60), under pixel reports and cell
      // reports (a cell's centre, 5 and 10 pixels into it).
      {"pixels under pixels", {false, 180, 60, 640, 480}, true, 180, 60, 0, 0, 819, 539, 639, 479},
      {"pixels under cells", {false, 180, 60, 640, 480}, false, 18, 3, 5, 10, 81, 26, 635, 470},
      // 64 x 24 cells from cell (18, 2): a cell is 10 x 20 screen pixels.
      {"cells under cells", {true, 18, 2, 64, 24}, false, 18, 2, 5, 10, 81, 25, 635, 470},
      {"cells under pixels", {true, 18, 2, 64, 24}, true, 180, 40, 0, 0, 819, 519, 639, 479},
  };
  for (const Placed& c : cases2) {
    SCOPED_TRACE(c.name);
    const PointerMap m = pointer_map(c.spot, area, c.pixels);
    int x = 0, y = 0;
    map_report(m, c.u0, c.v0, x, y);
    EXPECT_EQ(x, c.x0);
    EXPECT_EQ(y, c.y0);
    map_report(m, c.u1, c.v1, x, y);
    EXPECT_EQ(x, c.x1);
    EXPECT_EQ(y, c.y1);
    map_report(m, c.u0 - 1, c.v0, x, y);
    EXPECT_EQ(x, -1) << "left of it";
    map_report(m, c.u1, c.v1 + 1, x, y);
    EXPECT_EQ(y, -1) << "below it";
  }
  // Without the cell's size, a picture in pixels cannot be found by cells.
  const PointerMap blind = pointer_map({false, 0, 0, 640, 480}, Area{80, 24, 0, 0}, false);
  int x = 0, y = 0;
  map_report(blind, 5, 5, x, y);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -1);
}

}  // namespace
}  // namespace eq
