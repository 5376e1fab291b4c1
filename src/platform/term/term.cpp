// Placeholder terminal back end: plain stdio, no graphics.
#include "platform/term/term.h"

#include <cstdio>

#include "graphics/screen.h"

namespace eq {

namespace {

class Term final : public Platform {
 public:
  void clear_text() override { std::fputs("\x1b[H\x1b[2J", stdout); }
  void write_text(std::string_view s) override {
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fflush(stdout);
  }
  int read_key() override {
    int ch = std::getchar();
    if (ch == EOF) throw EndOfInput{};
    return ch == '\n' ? 13 : ch;
  }
  void sound(unsigned) override {}
  void nosound() override {}
  void delay(unsigned) override {}
  bool open_graphics() override { return false; }
  void close_graphics() override {}
  void present(const Screen&) override {}
};

}  // namespace

std::unique_ptr<Platform> open_term() {
  return std::make_unique<Term>();
}

}  // namespace eq
