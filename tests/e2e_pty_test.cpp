// The built eqplot in a pseudo-terminal, driven as a person would drive it:
// keys typed one at a time, each after the screen has asked for it, and the
// store checked byte for byte afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "support/store_files.h"

namespace {

using eqtest::read_bytes;
using eqtest::record_bytes;
using Clock = std::chrono::steady_clock;

// One eqplot run in a pseudo-terminal of 80 x 30 in the folder `dir`.
class Pty {
 public:
  explicit Pty(const std::string& dir) {
    struct winsize ws {};
    ws.ws_row = 30;
    ws.ws_col = 80;
    // Prepared before the fork: the child only changes folder and execs.
    char term[] = "TERM=xterm-256color";
    char lang[] = "LANG=C.UTF-8";
    char* env[] = {term, lang, nullptr};
    char* argv[] = {const_cast<char*>(EQPLOT_BIN), nullptr};
    pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      execve(EQPLOT_BIN, argv, env);
      _exit(127);
    }
  }
  ~Pty() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  bool started() const { return pid_ > 0 && fd_ >= 0; }

  // Reads until text appears in the output after what earlier waits matched.
  bool wait_for(std::string_view text, int ms = 10000) {
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      std::size_t at = out_.find(text, seen_);
      if (at != std::string::npos) {
        seen_ = at + text.size();
        return true;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      if (left.count() <= 0 || !read_some(static_cast<int>(left.count()))) return false;
    }
  }

  void send(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = write(fd_, bytes.data(), bytes.size());
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Waits for the program to end; its exit status, or -1.
  int finish(int ms = 10000) {
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      int st = 0;
      pid_t r = waitpid(pid_, &st, WNOHANG);
      if (r == pid_) {
        reaped_ = true;
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
      }
      read_some(50);  // keep the terminal drained so the program never blocks on output
    }
    return -1;
  }

  const std::string& out() const { return out_; }

 private:
  bool read_some(int ms) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    char buf[4096];
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) return false;  // EIO once the program has gone
    out_.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  bool reaped_ = false;
  std::string out_;
  std::size_t seen_ = 0;
};

// Runs eqplot in dir with standard input from /dev/null; its output and status.
std::pair<int, std::string> run_detached(const std::string& dir) {
  std::string cmd = "cd '" + dir + "' && '" + EQPLOT_BIN + "' </dev/null 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {-1, out};
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  int st = pclose(p);
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

const char* const choice = "Enter Your Choice : ";

TEST(E2ePty, AddListRemoveQuitAsAPersonWould) {
  eqtest::TempDir dir;
  Pty t(dir.path.string());
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_for("M E N U"));
  ASSERT_TRUE(t.wait_for(choice));

  // Choice 1, one answer per line; the blur prompt's shades come out as UTF-8.
  t.send("1");
  ASSERT_TRUE(t.wait_for("Enter Eqn : "));
  t.send("(x)=(y)\r");
  ASSERT_TRUE(t.wait_for("\u2591\u2592\u2593Blurness\u2593\u2592\u2591( Max LHS & RHS Difference"));
  t.send("0.5\r");
  ASSERT_TRUE(t.wait_for("( Enter Code ) ? "));
  t.send("4\r");
  ASSERT_TRUE(t.wait_for("Added Fig"));
  t.send(" ");
  ASSERT_TRUE(t.wait_for(choice));

  // Choice 1 again, with the blur typed ahead on the equation's line and a
  // colour out of range first.
  t.send("1");
  ASSERT_TRUE(t.wait_for("Enter Eqn : "));
  t.send("(y)=(1) 0\r");
  ASSERT_TRUE(t.wait_for("( Enter Code ) ? "));
  t.send("16\r");
  ASSERT_TRUE(t.wait_for("( Enter Code ) ? "));
  t.send("15\r");
  ASSERT_TRUE(t.wait_for("Added Fig"));
  t.send("x");
  ASSERT_TRUE(t.wait_for(choice));

  // While it runs, a second eqplot in the same folder is turned away.
  auto [status, said] = run_detached(dir.path.string());
  EXPECT_EQ(status, 1);
  EXPECT_NE(said.find("in use"), std::string::npos) << said;

  // Choice 2 lists both, one key per record and one at the end.
  t.send("2");
  ASSERT_TRUE(t.wait_for("Eqn : (x)=(y)\tBlur Difference : 0.500000\tColor : Red"));
  t.send(" ");
  ASSERT_TRUE(t.wait_for("Eqn : (y)=(1)\tBlur Difference : 0.000000\tColor : White"));
  t.send(" ");
  ASSERT_TRUE(t.wait_for("Displayed all"));
  t.send(" ");
  ASSERT_TRUE(t.wait_for(choice));

  // Choice 3: Del on the first record, then ESC on the next.
  t.send("3");
  ASSERT_TRUE(t.wait_for("Eqn : (x)=(y)"));
  ASSERT_TRUE(t.wait_for("ESC Key"));
  t.send("\x1b[3~");
  ASSERT_TRUE(t.wait_for("Deleted\t [ OK ]"));
  ASSERT_TRUE(t.wait_for("Eqn : (y)=(1)"));
  ASSERT_TRUE(t.wait_for("ESC Key"));
  t.send("\x1b");
  ASSERT_TRUE(t.wait_for("Listed All EQNs"));
  t.send(" ");
  ASSERT_TRUE(t.wait_for(choice));

  t.send("\x1b");
  EXPECT_EQ(t.finish(), 0);
  EXPECT_EQ(read_bytes(dir.file("eqns.dat")), record_bytes("(y)=(1)", 15, 0.0f));
  EXPECT_FALSE(std::filesystem::exists(dir.file("tempfile.dat")));
}

TEST(E2ePty, TheViewsKeysMoveTheCameraThatChoice5Shows) {
  eqtest::TempDir dir;
  eqtest::write_bytes(dir.file("eqns.dat"), record_bytes("((x*x)+(y*y))=(10000)", 4, 150.0f) +
                                                record_bytes("(y)=(x)", 2, 0.0f));
  Pty t(dir.path.string());
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_for(choice));
  t.send("4");
  if (t.wait_for("Graphics Adapter Not Found", 1500))
    GTEST_SKIP() << "the terminal back end shows no graphics in this pseudo-terminal";
  // Enter, Right, Up, plus, minus, one at a time as a person types them.
  for (const char* key : {"\r", "\x1b[C", "\x1bOA", "+", "-"}) {
    usleep(200 * 1000);
    t.send(key);
  }
  usleep(200 * 1000);
  t.send("\x1b");
  ASSERT_TRUE(t.wait_for(choice, 30000));
  t.send("5");
  ASSERT_TRUE(t.wait_for("(-220,340)"));
  ASSERT_TRUE(t.wait_for("(419,-139)"));
  ASSERT_TRUE(t.wait_for("by : 100"));
  ASSERT_TRUE(t.wait_for("[ Y / N ] ? "));
  t.send("n");
  ASSERT_TRUE(t.wait_for("Main MENU ..."));
  t.send(" ");
  ASSERT_TRUE(t.wait_for(choice));
  t.send("\x1b");
  EXPECT_EQ(t.finish(), 0);
}

}  // namespace
