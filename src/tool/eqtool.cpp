// eqtool: the command-line companion of eqplot, for scripts. Every write to
// standard output and error is checked: one that fails is told and fails
// the command.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "os/files.h"
#include "os/streams.h"
#include "tool/escape.h"
#include "tool/options.h"
#include "tool/tool.h"

namespace {

constexpr const char* usage =
    "usage: eqtool [--file F] COMMAND [ARGS]\n"
    "  list [--names | --json]   print the stored equations: N, text, blur, colour\n"
    "                            (--names: the colour's name; --json: a JSON array)\n"
    "  add EQN BLUR COLOUR       store an equation; COLOUR 0 to 15 or a name (LtRed)\n"
    "  add -                     store the equations of standard input, all or none: lines\n"
    "                            EQN BLUR COLOUR, JSON objects a line, or list --json's array\n"
    "  edit N EQN BLUR COLOUR    replace the Nth equation in its place\n"
    "  remove N                  remove the Nth equation\n"
    "  clear                     remove all equations\n"
    "  undo                      bring back what the last edit, remove or clear (or the\n"
    "                            menu's choice 3 or 6) changed; a second undo redoes it\n"
    "  eval TEXT [X Y]           value of one side (X Y lines from stdin without a point)\n"
    "  test EQN [X Y] BLUR       1 if the equation holds at the point, else 0\n"
    "  explain EQN [BLUR [COLOUR]]  how the equation is read, pair by pair\n"
    "  render [--camera SX SY EX EY] [--size W H] [--scale K] [--format png|ppm|svg] -o OUT\n"
    "                            draw the figure view into OUT.png, OUT.ppm or OUT.svg\n"
    "                            (- for stdout; --camera=SX,SY,EX,EY too) on a screen of\n"
    "                            W x H (1 to 8192; 640 x 480), each pixel K x K (1 to 8)\n"
    "options (before or after the command):\n"
    "  --file F, --file=F        the store (default: eqns.dat in the current folder)\n"
    "  --wait[=SECONDS]          add, edit, remove, clear, undo: wait for another writer's\n"
    "                            lock (at most SECONDS) instead of refusing at once\n"
    "  -h, --help                this text\n"
    "  --version                 the version\n";

// Whether LeakSanitizer checks the process as it ends (it does so from exit,
// which a process that leaves by _Exit skips).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool leak_checked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool leak_checked = true;
#else
constexpr bool leak_checked = false;
#endif
#else
constexpr bool leak_checked = false;
#endif

int bad_line(const std::string& why) {
  return eq::usage_error(why, usage);
}

int run(int argc, char** argv, std::optional<eq::Pool>& pool) {
  const eq::Options o = eq::parse_options(argc, argv);
  if (!o.error.empty()) return bad_line(o.error);
  if (o.help) return std::fputs(usage, stdout) < 0 ? eq::stdout_failed("eqtool", errno) : 0;
  if (o.version)
    return std::puts("eqtool " EQPLOT_VERSION) < 0 ? eq::stdout_failed("eqtool", errno) : 0;
  const std::string& cmd = o.cmd;
  if (cmd.empty()) {
    std::fputs(usage, stderr);
    return 2;
  }
  if (cmd == "list" || cmd == "add" || cmd == "edit" || cmd == "remove" || cmd == "clear" ||
      cmd == "undo")
    return eq::tool_store(cmd, o.file, o.rest, o.wait);
  if (cmd == "eval" || cmd == "test") return eq::tool_eval(cmd, o.rest);
  if (cmd == "explain") return eq::tool_explain(o.rest);
  if (cmd == "render") return eq::tool_render(o.file, o.rest, pool);
  return bad_line("unknown command '" + eq::escape_text(cmd) + "'");
}

}  // namespace

int main(int argc, char** argv) {
  eq::guard_std_streams();
  eq::ignore_sigpipe();
  eq::ignore_size_limit_signal();
  std::optional<eq::Pool> pool;  // a render's, kept to the end
  const int status = eq::close_std_streams("eqtool", run(argc, argv, pool));
  // A render is done once its picture is written and renamed and the
  // standard streams are closed: the kernel then ends its pool's threads and
  // frees its memory in one go, sooner than joining the threads one by one
  // and freeing each buffer would (its store was only read, and its picture's
  // file is closed, so no stream holds unwritten bytes).
  if (pool && !leak_checked) std::_Exit(status);
  return status;
}
