// A back end with nothing behind it, for running the menu's drawing without
// a user: text is kept, keys are Enter, the speaker is silent, time does not
// pass and the graphics screen is never shown. eqtool render draws with it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace eq {

class SilentPlatform final : public Platform {
 public:
  void clear_text() override {}
  void write_text(std::string_view cp437) override { printed.emplace_back(cp437); }
  // Text from a file or a user is kept through glyphs when it is set, so that
  // whoever reads printed decides how such bytes are shown.
  void write_glyphs(std::string_view cp437) override {
    printed.push_back(glyphs ? glyphs(cp437) : std::string(cp437));
  }
  int read_key() override { return 13; }
  int read_input(Pointer&) override { return 13; }  // no pointer: only Enter
  void sound(unsigned) override {}
  void nosound() override {}
  void delay(unsigned) override {}
  bool open_graphics() override { return true; }
  void close_graphics() override {}
  void present(const Screen&) override {}
  void status(const Status&) override {}
  std::uint64_t now_ms() override { return 0; }

  std::vector<std::string> printed;  // one entry per print
  std::string (*glyphs)(std::string_view) = nullptr;
};

}  // namespace eq
