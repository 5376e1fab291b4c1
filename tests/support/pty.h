// A program in a fresh pseudo-terminal, for the tests that need a real
// terminal: keys are written to it as a person types them and everything the
// program shows is kept, to be waited for and looked at. The test holds the
// terminal's slave side open too, to read its settings at any time. The
// terminal answers no query, as a plain terminal emulator would not.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eqtest {

// How a program is started in the terminal.
struct PtyStart {
  std::string dir;               // the folder it starts in; empty: the test's
  std::vector<std::string> env;  // "NAME=value" entries added to its environment
  // Only TERM=xterm-256color, LANG=C.UTF-8 and env; otherwise the test's own
  // environment without a display or an audio device, and env.
  bool bare_env = false;
  // In a process group of its own under a small stand-in for a shell, as a
  // job runs, so that Ctrl+Z can stop it.
  bool job_control = false;
  std::string display;  // an X display it may open windows on
  int cols = 100, rows = 30;
  int xpixel = 800, ypixel = 600;  // the terminal's size in pixels, 0 when it does not tell
  // The most address space the program may take (RLIMIT_AS), in bytes; 0
  // sets no limit. A program built with AddressSanitizer cannot run under
  // one, so it is not set there.
  unsigned long long max_memory = 0;
};

// eqplot in dir on an 80 x 30 terminal that tells no pixel size, with a bare
// environment and env.
PtyStart eqplot_start(const std::string& dir, const std::vector<std::string>& env = {});

class Pty {
 public:
  // Starts args[0] with the arguments args.
  explicit Pty(const std::vector<std::string>& args, const PtyStart& how = {});
  ~Pty();  // kills the program if it still runs
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  bool started() const { return pid_ > 0 && master_ >= 0; }
  pid_t pid() const { return pid_; }
  int master() const { return master_; }
  // The terminal's settings as the program found them, and as they are now.
  const termios& initial() const { return initial_; }
  termios now() const;

  // Everything the program has written so far.
  const std::string& out() const { return out_; }

  // Reads what the program writes for up to ms milliseconds.
  void pump(int ms);
  // Reads until text appears in the output after what earlier waits matched;
  // false after ms without it.
  bool wait_for(std::string_view text, int ms = 10000);
  // Reads until text appears at or after offset from of the output; false
  // after ms without it. Earlier waits do not count.
  bool wait_from(std::size_t from, std::string_view text, int ms = 5000);
  // Reads until done() holds, checking it before each read; false after ms.
  bool wait_until(const std::function<bool()>& done, int ms = 10000);
  // Reads until the output has been quiet for quiet_ms (5 s at most).
  void settle(int quiet_ms = 300);

  void send(std::string_view bytes);

  // Waits for the program to end (or, with stop, to stop), reading what it
  // writes meanwhile and after; false after ms. status() then tells how.
  bool wait_end(bool stop = false, int ms = 10000);
  int status() const { return status_; }
  // Waits for the program to end: its exit status, or -1 (killed, or still
  // running after ms).
  int finish(int ms = 10000);

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;
  int status_ = 0;
  bool reaped_ = false;
  termios initial_{};
  std::string out_;
  std::size_t seen_ = 0;
};

// The menu's prompt for a choice.
inline constexpr const char* menu_prompt = "Enter Your Choice : ";

// Adds a figure through menu choice 1, typing the answers as given, and waits
// for the menu again; false when a prompt does not come.
bool add_figure(Pty& t, const std::string& eqn, const std::string& blur, const std::string& color);

}  // namespace eqtest
