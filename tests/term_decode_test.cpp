// The terminal's key decoder: byte strings against the key codes they give,
// fed whole and byte by byte, with the timeout that ends a held sequence.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/term/decode.h"

namespace eq {
namespace {

using namespace std::string_literals;
using Keys = std::vector<int>;

// Feeds bytes in pieces of at most step bytes, then lets the wait run out.
Keys run(std::string_view bytes, bool tty, std::size_t step = 0) {
  Decoder d;
  d.tty = tty;
  std::deque<int> q;
  if (step == 0) step = bytes.empty() ? 1 : bytes.size();
  for (std::size_t i = 0; i < bytes.size(); i += step) decode(d, bytes.substr(i, step), q);
  decode_timeout(d, q);
  EXPECT_FALSE(decode_waiting(d));
  return Keys(q.begin(), q.end());
}

struct Case {
  const char* name;
  std::string bytes;
  Keys keys;
  bool tty = true;
};

const Case cases[] = {
    // Keys with a character.
    {"letter", "a", {'a'}},
    {"enter_cr", "\r", {13}},
    {"enter_lf", "\n", {13}},
    {"cr_lf_is_one_enter", "\r\n", {13}},
    {"two_crs", "\r\r", {13, 13}},
    {"two_lfs", "\n\n", {13, 13}},
    {"lf_cr", "\n\r", {13, 13}},
    {"backspace_del", "\x7f", {8}},
    {"backspace_bs", "\b", {8}},
    {"tab", "\t", {9}},
    {"ctrl_at_is_never_a_bare_zero",
     "\0"s
     "H",
     {0, 3, 'H'}},
    {"lone_esc", "\x1b", {27}},
    {"esc_esc", "\x1b\x1b", {27, 27}},
    // Cursor and editing keys, in their CSI and SS3 forms.
    {"up", "\x1b[A", {0, 72}},
    {"down", "\x1b[B", {0, 80}},
    {"right", "\x1b[C", {0, 77}},
    {"left", "\x1b[D", {0, 75}},
    {"up_ss3", "\x1bOA", {0, 72}},
    {"left_ss3", "\x1bOD", {0, 75}},
    {"home_csi_h", "\x1b[H", {0, 71}},
    {"end_csi_f", "\x1b[F", {0, 79}},
    {"home_ss3", "\x1bOH", {0, 71}},
    {"end_ss3", "\x1bOF", {0, 79}},
    {"home_1", "\x1b[1~", {0, 71}},
    {"end_4", "\x1b[4~", {0, 79}},
    {"home_7", "\x1b[7~", {0, 71}},
    {"end_8", "\x1b[8~", {0, 79}},
    {"ins", "\x1b[2~", {0, 82}},
    {"del", "\x1b[3~", {0, 83}},
    {"pgup", "\x1b[5~", {0, 73}},
    {"pgdn", "\x1b[6~", {0, 81}},
    {"ctrl_up_is_up", "\x1b[1;5A", {0, 72}},
    {"shift_del_is_del", "\x1b[3;2~", {0, 83}},
    // Function keys.
    {"f1_ss3", "\x1bOP", {0, 59}},
    {"f4_ss3", "\x1bOS", {0, 62}},
    {"f1_tilde", "\x1b[11~", {0, 59}},
    {"f5", "\x1b[15~", {0, 63}},
    {"f6", "\x1b[17~", {0, 64}},
    {"f10", "\x1b[21~", {0, 68}},
    {"f1_linux", "\x1b[[A", {0, 59}},
    {"f5_linux", "\x1b[[E", {0, 63}},
    {"shift_f1", "\x1b[1;2P", {0, 59}},
    // The keypad in application mode.
    {"keypad_plus", "\x1bOk", {'+'}},
    {"keypad_minus", "\x1bOm", {'-'}},
    {"keypad_enter", "\x1bOM", {13}},
    {"keypad_seven", "\x1bOw", {'7'}},
    // Alt.
    {"alt_n", "\x1bn", {0, 49}},
    {"alt_shift_n", "\x1bN", {0, 49}},
    {"alt_q", "\x1bq", {0, 16}},
    {"alt_m", "\x1bm", {0, 50}},
    {"alt_1",
     "\x1b"
     "1",
     {0, 120}},
    {"alt_9",
     "\x1b"
     "9",
     {0, 128}},
    {"alt_0",
     "\x1b"
     "0",
     {0, 129}},
    {"alt_enter", "\x1b\r", {0, 28}},
    // ESC then a key with no Alt code is ESC and that key.
    {"esc_then_key_without_alt_code", "\x1b!x", {27, '!', 'x'}},
    {"esc_then_blank", "\x1b x", {27, ' ', 'x'}},
    {"esc_then_control_byte", "\x1b\x01", {27, 1}},
    {"esc_then_non_ascii", "\x1b\xc3\xa9x", {27, 0x82, 'x'}},
    {"esc_then_cut_utf8", "\x1b\xc3", {27}},
    // ESC [ and ESC O that no sequence follows are Alt+[ and Alt+O.
    {"alt_bracket_then_esc", "\x1b[\x1b", {0, 26, 27}},
    {"alt_bracket_then_enter", "\x1b[\r", {0, 26, 13}},
    {"alt_o_then_esc", "\x1bO\x1b", {0, 24, 27}},
    // Sequences that are no key are swallowed whole.
    {"paste_start", "\x1b[200~1", {'1'}},
    {"unknown_tilde", "\x1b[99~2", {'2'}},
    {"device_attributes_reply", "\x1b[?62;4c3", {'3'}},
    {"cursor_report", "\x1b[12;40R4", {'4'}},
    {"mouse_report", "\x1b[<0;10;20M5", {'5'}},
    {"intermediate_byte", "\x1b[1 q6", {'6'}},
    {"keypad_five", "\x1b[E7", {'7'}},
    {"ss3_unknown", "\x1bOE8", {'8'}},
    {"kitty_reply",
     "\x1b_Gi=31;OK\x1b\\"
     "9",
     {'9'}},
    {"kitty_reply_bel", "\x1b_Gi=31;OK\a1", {'1'}},
    {"overlong_csi", "\x1b[" + std::string(100, '1') + "~2", {'2'}},
    {"csi_cut_by_enter", "\x1b[1\r", {13}},
    {"csi_cut_by_esc", "\x1b[1\x1b[A", {0, 72}},
    {"linux_unknown", "\x1b[[Z3", {'3'}},
    // Typed UTF-8 that code page 437 has arrives as that byte.
    {"e_acute", "\xc3\xa9", {0x82}},
    {"light_shade", "\xe2\x96\x91", {0xB0}},
    {"nbsp", "\xc2\xa0", {0xFF}},
    {"pi", "\xcf\x80", {0xE3}},
    {"euro_dropped",
     "\xe2\x82\xac"
     "a",
     {'a'}},
    {"emoji_dropped",
     "\xf0\x9f\x98\x80"
     "a",
     {'a'}},
    {"smiley_is_no_control_key",
     "\xe2\x98\xba"
     "a",
     {'a'}},
    {"house_is_no_backspace",
     "\xe2\x8c\x82"
     "a",
     {'a'}},
    {"stray_continuation",
     "\xa9"
     "a",
     {'a'}},
    {"cut_short", "\xc3(", {'('}},
    {"overlong_slash",
     "\xc0\xaf"
     "a",
     {'a'}},
    {"overlong_three",
     "\xe0\x80\xaf"
     "a",
     {'a'}},
    {"surrogate",
     "\xed\xa0\x80"
     "a",
     {'a'}},
    {"beyond_unicode",
     "\xf4\x90\x80\x80"
     "a",
     {'a'}},
    {"invalid_lead",
     "\xff"
     "a",
     {'a'}},
    // A script's ESC means ESC; its CSI and SS3 sequences still decode.
    {"script_esc_letter", "\x1bn", {27, 'n'}, false},
    {"script_esc_digit",
     "\x1b"
     "1",
     {27, '1'},
     false},
    {"script_esc_esc", "\x1b\x1b", {27, 27}, false},
    {"script_up", "\x1b[A", {0, 72}, false},
    {"script_home_ss3", "\x1bOH", {0, 71}, false},
    {"script_esc_underscore", "\x1b_x", {27, '_', 'x'}, false},
    {"script_crlf", "1\r\n2\n", {'1', 13, '2', 13}, false},
};

class DecodeTable : public ::testing::TestWithParam<Case> {};

TEST_P(DecodeTable, GivesTheKeysWholeAndBytewise) {
  const Case& c = GetParam();
  EXPECT_EQ(run(c.bytes, c.tty), c.keys) << "whole";
  EXPECT_EQ(run(c.bytes, c.tty, 1), c.keys) << "byte by byte";
}

INSTANTIATE_TEST_SUITE_P(Keys, DecodeTable, ::testing::ValuesIn(cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Keys typed one after another while nobody reads (a long redraw) arrive in
// one read. Where that leaves no doubt, they give the keys they give when
// typed slowly, each after the wait for more bytes has run out: ESC ESC is two
// ESCs, and an ESC that starts no sequence is the ESC key. (ESC then a key
// with an Alt code, or "[A", stays Alt+key or Up, as a terminal sends those.)
TEST(DecodeQueued, KeysTypedWhileNobodyReadsGiveTheKeysTypedSlowly) {
  const std::vector<std::string> typed[] = {
      {"\x1b", "\x1b"},
      {"\x1b", "\x1b", "\x1b"},
      {"\x1b", " "},
      {"\x1b", "!"},
      {"\x1b", "\x01"},
      {"\x1b", "\x02", "\x1b"},
      {"\x1b", "\xc3\xa9"},
      {"\x1b", "\x1b[A"},
      {"\x1b[A", "\x1b"},
      {"\x1b[A", "\x1b", "\x1b"},
      {"\x1bOk", "\x1b", "\x1b"},
      {"-", "\x1b", "\x1b"},
      {"\x1b", "\x1b", "\x1b[B"},
      {"\x1b[3~", "\x1b", "\x1b"},
  };
  for (const auto& keys : typed) {
    std::string queued;
    Keys slowly;
    for (const std::string& k : keys) {
      queued += k;
      const Keys one = run(k, true);
      slowly.insert(slowly.end(), one.begin(), one.end());
    }
    SCOPED_TRACE(testing::PrintToString(queued));
    EXPECT_EQ(run(queued, true), slowly);
  }
}

// What a held sequence becomes when no more bytes come in time.
TEST(DecodeTimeout, FinishesAHeldSequence) {
  struct Timeout {
    std::string bytes;
    bool tty;
    Keys keys;
  };
  const Timeout cases2[] = {
      {"\x1b", true, {27}},        {"\x1b", false, {27}},    {"\x1b[", true, {0, 26}},  // Alt+[
      {"\x1b[", false, {27, '['}}, {"\x1bO", true, {0, 24}},                            // Alt+O
      {"\x1bO", false, {27, 'O'}}, {"\x1b[1;", true, {}},    {"\x1b[1;", false, {}},
      {"\x1b[[", true, {}},        {"\xc3", true, {}},       {"\xe2\x96", true, {}},
      {"\x1b_Gi=31;OK", true, {}},
  };
  for (const Timeout& c : cases2) {
    Decoder d;
    d.tty = c.tty;
    std::deque<int> q;
    decode(d, c.bytes, q);
    EXPECT_TRUE(q.empty()) << c.bytes;
    EXPECT_TRUE(decode_waiting(d)) << c.bytes;
    decode_timeout(d, q);
    EXPECT_EQ(Keys(q.begin(), q.end()), c.keys) << c.bytes << " tty " << c.tty;
    EXPECT_FALSE(decode_waiting(d));
  }
}

TEST(DecodeTimeout, NothingHeldAfterACompleteKey) {
  Decoder d;
  std::deque<int> q;
  decode(d,
         "\x1b[A"
         "x",
         q);
  EXPECT_FALSE(decode_waiting(d));
  EXPECT_EQ(Keys(q.begin(), q.end()), (Keys{0, 72, 'x'}));
}

TEST(DecodeReplies, KeepsTheTerminalsAnswersForItsQueries) {
  Decoder d;
  std::deque<int> q;
  decode(d, "a\x1b_Gi=31;OK\x1b\\b\x1b[?62;4cc", q);
  EXPECT_EQ(Keys(q.begin(), q.end()), (Keys{'a', 'b', 'c'}));
  ASSERT_EQ(d.replies.size(), 2u);
  EXPECT_EQ(d.replies[0], "\x1b_Gi=31;OK\x1b\\");
  EXPECT_EQ(d.replies[1], "\x1b[?62;4c");
}

// However a stream is cut into reads, it gives the same keys: random streams
// built from pieces of every kind, cut at random places.
TEST(DecodeStream, ReadBoundariesDoNotChangeTheKeys) {
  const std::string pieces[] = {"a",
                                "\r",
                                "\r\n",
                                "\n",
                                "\x7f",
                                "\x1b[A",
                                "\x1b[1;5D",
                                "\x1bOH",
                                "\x1b[15~",
                                "\x1bn",
                                "\x1b\x1b",
                                "\xc3\xa9",
                                "\xe2\x96\x93",
                                "\xf0\x9f\x98\x80",
                                "\x1b[?62;4c",
                                "\x1b_Gi=31;OK\x1b\\",
                                "\x1b[[B",
                                "\xa9",
                                "\x1b[" + std::string(70, '9') + "~",
                                "\x1b[200~",
                                "7"};
  std::mt19937 rng(12345);
  for (int round = 0; round < 300; ++round) {
    std::string s;
    const int n = 1 + static_cast<int>(rng() % 12);
    for (int i = 0; i < n; ++i) s += pieces[rng() % std::size(pieces)];
    for (bool tty : {true, false}) {
      const Keys whole = run(s, tty);
      Decoder d;
      d.tty = tty;
      std::deque<int> q;
      for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = 1 + rng() % 5;
        decode(d, std::string_view(s).substr(i, len), q);
        i += len;
      }
      decode_timeout(d, q);
      ASSERT_EQ(Keys(q.begin(), q.end()), whole) << "round " << round;
    }
  }
}

// No byte of a sequence reaches the program as a key: nothing in the
// printable range comes out of any ESC [ x or ESC [ 1 ; x that maps to no key.
TEST(DecodeStream, UnknownSequencesLeakNoBytes) {
  for (int f = 0x40; f <= 0x7E; ++f) {
    for (const char* lead : {"\x1b[", "\x1b[1;", "\x1b[?", "\x1bO"}) {
      const std::string s = std::string(lead) + static_cast<char>(f);
      const Keys k = run(s, true);
      if (k.empty()) continue;
      ASSERT_TRUE((k.size() == 2 && k[0] == 0) || k.size() == 1) << s;
      if (k.size() == 1) {
        EXPECT_NE(std::string("=*+,-./0123456789\r").find(static_cast<char>(k[0])),
                  std::string::npos)
            << s;
      }
    }
  }
}

}  // namespace
}  // namespace eq
