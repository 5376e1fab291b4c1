// The built eqplot in a pseudo-terminal, for the end-to-end tests: keys are
// written to the terminal as a person types them and everything the program
// shows is kept, to be waited for and looked at. The terminal answers no
// query, as a plain terminal emulator without graphics would not.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eqtest {

class Pty {
 public:
  // Starts eqplot in the folder dir on a cols x rows terminal, with only
  // TERM=xterm-256color, LANG=C.UTF-8 and the entries of env ("NAME=value")
  // in its environment.
  explicit Pty(const std::string& dir, const std::vector<std::string>& env = {}, int cols = 80,
               int rows = 30);
  ~Pty();  // kills the program if it still runs
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  bool started() const { return pid_ > 0 && fd_ >= 0; }
  pid_t pid() const { return pid_; }

  // Reads until text appears in the output after what earlier waits matched;
  // false after ms without it.
  bool wait_for(std::string_view text, int ms = 10000);
  // Reads until done() holds, checking it before each read; false after ms.
  bool wait_until(const std::function<bool()>& done, int ms = 10000);

  void send(std::string_view bytes);

  // Waits for the program to end; its exit status, or -1 (killed, or still
  // running after ms).
  int finish(int ms = 10000);

  // Everything the program has written so far.
  const std::string& out() const { return out_; }

 private:
  bool read_some(int ms);

  pid_t pid_ = -1;
  int fd_ = -1;
  bool reaped_ = false;
  std::string out_;
  std::size_t seen_ = 0;
};

// The menu's prompt for a choice.
inline constexpr const char* menu_prompt = "Enter Your Choice : ";

// Adds a figure through menu choice 1, typing the answers as given, and waits
// for the menu again; false when a prompt does not come.
bool add_figure(Pty& t, const std::string& eqn, const std::string& blur, const std::string& color);

}  // namespace eqtest
